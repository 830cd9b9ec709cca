#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorn {

// The system's biometric evaluation, as the biometric check needs it. A
// desktop has none that binds its verdict to a key, so nothing here
// implements it outside tests.
class LocalAuthentication {
public:
    static constexpr std::int32_t BIOMETRY_NONE = 0;
    static constexpr std::int32_t BIOMETRY_TOUCH_ID = 1;
    static constexpr std::int32_t BIOMETRY_FACE_ID = 2;

    // Success, or the system's error code.
    using Reply = std::function<void(bool success, std::int32_t errorCode)>;

    virtual ~LocalAuthentication() = default;
    // "8.0", "11.0.1", ...
    virtual std::string systemVersion() = 0;
    virtual bool canEvaluateBiometrics() = 0;
    virtual std::int32_t biometryType() = 0;
    // Shows the prompt and returns; the reply comes later on another thread.
    virtual void evaluateBiometrics(const std::string& reason, Reply reply) = 0;
};

}  // namespace vorn
