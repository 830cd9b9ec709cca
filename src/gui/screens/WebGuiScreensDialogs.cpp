// WebGuiScreens: the port's dialogs and prompts, handed to DialogDesk and FactorPrompts.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

using webgui_detail::TAG;

// ---- what every group takes of the screens



// ---- the questions and cards (DialogDesk)


















// ---- the prompts of the local factors (FactorPrompts)

std::shared_ptr<VornLocalFactorExchange> WebGuiScreens::invokeLocalFactorTechnologySelector(
    const Text& /*title*/, const Text& /*text*/, const Text& /*detail*/,
    const std::vector<LocalFactorTechnology>& technologies) {
    return prompts_.invokeLocalFactorTechnologySelector(technologies);
}

OptBytes WebGuiScreens::htmlBluetoothSelector() { return prompts_.htmlBluetoothSelector(); }

OptBytes WebGuiScreens::htmlBluetoothConfirm(const Text& expectedDigest, const Text& /*title*/, const Text& /*text*/,
                                             const Text& /*factorName*/) {
    return prompts_.htmlBluetoothConfirm(expectedDigest);
}

void WebGuiScreens::displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) {
    prompts_.displayLockedLf(timeLock);
}

std::int32_t WebGuiScreens::htmlFingerprintTouchId(const Text& title, const Text& text, const Text& /*factorName*/) {
    return prompts_.htmlFingerprintTouchId(title, text);
}

OptBytes WebGuiScreens::htmlNfc(const Text& title, const Text& text, const Text& /*factorName*/) {
    return prompts_.htmlNfc(title, text);
}

}  // namespace vorn
