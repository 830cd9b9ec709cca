/*
 * Runs biometric checks through a LocalAuthentication and works out which kind of sensor is
 * present. A call to isSupported refreshes reportedType_, which getBiometryType prefers over a
 * guess from version and model, so the guess decides until isSupported has stored a type. The
 * outcome of authenticate arrives through a callback, is reduced by statusOf to a known code and
 * lands in status_.
 */
#include "native/ITouchIdImpl.h"

#include <charconv>

#include "native/KeychainUtil.h"

namespace vorn {
namespace {

// The next dotted part of `text` from `at`, 0 when there is none.
long nextPart(std::string_view text, std::size_t& at) {
    // After the last part the position lies one past the end of the text, so further calls keep
    // returning 0.
    if (at >= text.size()) {
        return 0;
    }
    const std::size_t dot = std::min(text.find('.', at), text.size());
    long value = 0;
    // Only leading digits count and value stays 0 without them: "1b" reads as 1 and "b" as 0.
    std::from_chars(text.data() + at, text.data() + dot, value);
    at = dot + 1;
    return value;
}

}  // namespace

ITouchIdImpl::ITouchIdImpl(std::shared_ptr<LocalAuthentication> system, std::function<std::string()> model)
    : system_(std::move(system)), model_(std::move(model)) {}

int ITouchIdImpl::compareVersions(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    // Runs until both texts are used up, with the shorter one padded by zeros. "11.0" against
    // "11.0.1" compares 11 with 11, 0 with 0, then 0 with 1 and gives -1; "8" equals "8.0", and
    // "10.0" is above "9.3" because parts compare as numbers.
    while (i < a.size() || j < b.size()) {
        const long x = nextPart(a, i);
        const long y = nextPart(b, j);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

std::int32_t ITouchIdImpl::statusOf(bool success, std::int32_t errorCode) {
    if (success) {
        return STATUS_AUTHENTICATED;
    }
    // Three failure codes pass through unchanged, and the rest collapse into one, so callers
    // handle a fixed set.
    switch (errorCode) {
        case STATUS_FAILED:
        case STATUS_CANCELLED:
        case STATUS_FALLBACK:
            return errorCode;
        default:
            return STATUS_OTHER_FAILURE;
    }
}

std::int32_t ITouchIdImpl::biometryTypeOf(std::int32_t reported, std::string_view systemVersion,
                                          std::string_view model) {
    if (reported > 0) {
        return reported;
    }
    // With no reported type, the model name must match one of these exactly and the version be at
    // least 11.0. Everything else, an empty model included, counts as TOUCH_ID.
    if (compareVersions(systemVersion, "11.0") >= 0 &&
        (model == "iPhone X" || model == "iPhone XR" || model == "iPhone XS" || model == "iPhone XS MAX")) {
        return FACE_ID;
    }
    return TOUCH_ID;
}

bool ITouchIdImpl::isSupported() {
    // Cleared first, so that an early return does not leave the type found by a previous call.
    reportedType_ = 0;
    if (!system_ || compareVersions(system_->systemVersion(), "8.0") < 0) {
        return false;
    }
    if (!system_->canEvaluateBiometrics()) {
        KeychainUtil::dumpMessage("Can not evaluate Touch ID/Face ID");
        return false;
    }
    // Below 11.0.1 the system is not asked for the type. The stored value stays 0, and
    // getBiometryType falls back on the model, as it does for an "iPhone X" on 11.0.
    if (compareVersions(system_->systemVersion(), "11.0.1") >= 0) {
        const std::int32_t type = system_->biometryType();
        if (type == LocalAuthentication::BIOMETRY_FACE_ID) {
            reportedType_ = FACE_ID;
            KeychainUtil::dumpMessage("FaceId support");
        } else if (type == LocalAuthentication::BIOMETRY_TOUCH_ID) {
            reportedType_ = TOUCH_ID;
            KeychainUtil::dumpMessage("TouchId support");
        } else {
            KeychainUtil::dumpMessage("No Biometric support");
        }
    } else {
        KeychainUtil::dumpMessage("Fallback on earlier versions");
    }
    return true;
}

void ITouchIdImpl::authenticate(const std::string& reason) {
    if (!system_) {
        *status_ = STATUS_OTHER_FAILURE;
        return;
    }
    // The callback captures its own copy of status_ and not this object, so a late answer does not
    // depend on the object still existing.
    system_->evaluateBiometrics(reason, [status_ = status_](bool success, std::int32_t errorCode) {
        const std::int32_t status = statusOf(success, errorCode);
        *status_ = status;
        switch (status) {
            case STATUS_AUTHENTICATED:
                KeychainUtil::dumpMessage("User is authenticated successfully");
                // Returns instead of breaking, because the message after the switch is meant for
                // failures.
                return;
            case STATUS_FAILED:
                KeychainUtil::dumpMessage("Authentication Failed");
                break;
            case STATUS_CANCELLED:
                KeychainUtil::dumpMessage("User pressed Cancel button");
                break;
            case STATUS_FALLBACK:
                KeychainUtil::dumpMessage("User pressed \"Enter Password\"");
                break;
            default:
                KeychainUtil::dumpMessage("Touch ID is not configured");
                break;
        }
        KeychainUtil::dumpMessage("Authentication Fails");
    });
}

std::int32_t ITouchIdImpl::getBiometryType() {
    const std::string model = model_ ? model_() : std::string();
    // Without a system the version is empty and compares like 0, which rules out the guess of
    // FACE_ID.
    return biometryTypeOf(reportedType_.load(), system_ ? system_->systemVersion() : std::string(), model);
}

}  // namespace vorn
