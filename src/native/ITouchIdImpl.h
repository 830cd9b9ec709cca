#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "native/LocalAuthentication.h"
#include "platform/interfaces/ITouchId.h"

namespace vorn {

// The biometric check over the system's evaluation. Not registered on this
// desktop (no evaluation there is bound to a key); kept for a platform that
// has one, and for its rules.
class ITouchIdImpl : public ITouchId {
public:
    // `model` gives the device's model name.
    ITouchIdImpl(std::shared_ptr<LocalAuthentication> system, std::function<std::string()> model);

    bool isSupported() override;
    std::int32_t getStatus() override { return status_->load(); }
    void authenticate(const std::string& reason) override;
    std::int32_t getBiometryType() override;

    // The status for an evaluation's reply: 1 on success, -1, -2 and -3 as
    // they are, every other error -7.
    static std::int32_t statusOf(bool success, std::int32_t errorCode);
    // The type: the one the system reported when known, else Face ID for
    // the Face ID models from system 11.0 on, else Touch ID.
    static std::int32_t biometryTypeOf(std::int32_t reported, std::string_view systemVersion,
                                       std::string_view model);
    // Numeric comparison of dotted versions, part by part (missing parts 0).
    static int compareVersions(std::string_view a, std::string_view b);

private:
    std::shared_ptr<LocalAuthentication> system_;
    std::function<std::string()> model_;
    // Shared with the pending reply, which may come after this object went.
    std::shared_ptr<std::atomic<std::int32_t>> status_ = std::make_shared<std::atomic<std::int32_t>>(0);
    std::atomic<std::int32_t> reportedType_{0};
};

}  // namespace vorn
