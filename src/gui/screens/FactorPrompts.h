#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "env/DeviceInfo.h"
#include "gui/pages/HtmlButton.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"

namespace vorn {
class DialogDesk;
class VornLocalFactorExchange;
class VornLocalFactorTimeLock;

// The prompts of the local factors: the comfort-factor technology selector,
// the Bluetooth screens, the locked factor's countdown, the biometric check
// and the NFC tag. Each is a blocking dialog of the dialog desk; the group
// owns no state of its own (the devices and the readers are the binding's).
class FactorPrompts {
public:
    using Text = std::optional<std::string>;

    // The prompts' own markup is built under the screens' GUI lock.
    FactorPrompts(ScreenContext& context, ScreenBinding& binding, DialogDesk& dialogs)
        : context_(context), binding_(binding), dialogs_(dialogs) {}

    // ---- comfort factors: the technology selector and the Bluetooth screens
    std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorTechnologySelector(
        const std::vector<LocalFactorTechnology>& technologies);
    // The pause of the selector's wait loop.
    static constexpr std::int32_t SELECTOR_POLL_MILLIS = 300;
    // The identifier of the device the user picks from those found meanwhile.
    OptBytes htmlBluetoothSelector();
    // The identifier of the first device found whose digest is `expectedDigest`.
    OptBytes htmlBluetoothConfirm(const Text& expectedDigest);
    // The devices found so far, each an icon and a name entry (ids by list place).
    std::string htmlRenderBtList();

    // ---- locked factor, biometric check, NFC
    void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock);
    std::optional<std::string> lockedLfDialog(const VornLocalFactorTimeLock& timeLock);
    // 1 passed, -1 failed, -2 cancelled (by the user or the system), -7 no
    // biometric check available (none installed: no screen is shown).
    std::int32_t htmlFingerprintTouchId(const Text& title, const Text& text);
    OptBytes htmlNfc(const Text& title, const Text& text);

private:
    ScreenContext& context_;
    ScreenBinding& binding_;
    DialogDesk& dialogs_;
};

}  // namespace vorn
