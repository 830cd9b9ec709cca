// ScreenCore: the screen groups' hosts handed on to the shared context.
#include "gui/screens/ScreenCore.h"

#include "gui/screens/Prefs.h"

namespace vorn {

ScreenCore::ScreenCore() = default;

ScreenCore::~ScreenCore() = default;

VornGuiPrefs ScreenCore::getPrefs() {
    const auto record = getPrefsRecord();
    const Prefs fresh;
    const Prefs& prefs = record ? *record : fresh;
    VornGuiPrefs out;
    out.appName = prefs.getAppName();
    out.realColor = prefs.getRealColor();
    out.securityLevel = prefs.getSecurityLevel();
    return out;
}

std::int32_t ScreenCore::setupStep() {
    const auto prefs = getPrefsRecord();
    return prefs ? prefs->getSetup() : 0;
}

}  // namespace vorn
