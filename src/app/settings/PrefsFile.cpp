#include "app/settings/PrefsFile.h"

#include <exception>

#include "app/settings/Localization.h"
#include "app/settings/NativePrefs.h"
#include "app/launch/VornApplication.h"
#include "env/VornStoreDisc.h"
#include "foundation/log/Log.h"
#include "foundation/records/Serializer.h"
#include "transport/LoginProcessor.h"

namespace vorn {

std::shared_ptr<PrefsFile> PrefsFile::loadSettings() {
    std::shared_ptr<PrefsFile> prefs;
    try {
        const auto disc = VornApplication::getVornDisc();
        const auto text = disc ? disc->readTxtFile(std::string(SETTINGS_FILE)) : std::nullopt;
        if (text) {
            Log::d(TAG, "Load prefs: " + *text);
            prefs = std::make_shared<PrefsFile>(Serializer::deserialize<PrefsFile>(*text));
        }
    } catch (const std::exception& error) {
        Log::e(TAG, "Prefs", error);
        prefs.reset();
    }
    if (!prefs) {
        Log::d(TAG, "Prefs dat file missing.");
        prefs = std::make_shared<PrefsFile>();
        prefs->setAppName(NativePrefs::getAppName());
        prefs->setAppColor(NativePrefs::getAppColor());
        prefs->setVersion(5);
    } else {
        if (const auto name = prefs->getAppName()) {
            NativePrefs::setAppVornName(*name);
        }
        NativePrefs::setAppVornColor(prefs->getAppColor());
    }
    return prefs;
}

void PrefsFile::saveSettings() {
    const std::string text = Serializer::serialize(*this);
    Log::d(TAG, "Save prefs: " + text);
    if (const auto disc = VornApplication::getVornDisc()) {
        (void)disc->secureWriteTxtFile(std::string(SETTINGS_FILE), text);
    }
}

void PrefsFile::setLanguage(std::string language) {
    Prefs::setLanguage(language);
    Localization::getInstance().setCurrentLocale(language);
}

std::string PrefsFile::colorToTheme(std::int32_t /*color*/) { return "Theme"; }

void PrefsFile::onSwitchChanged(bool on) { LoginProcessor::setVornStatus(on); }

}  // namespace vorn
