#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/interfaces/NativeInterface.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// The device's biometric check (Touch ID or Face ID). `authenticate` starts
// the system prompt and returns at once; `getStatus` then answers 0 while the
// prompt is open and the outcome afterwards.
class ITouchId : public NativeInterface {
public:
    static constexpr const char* NAME = "ITouchId";

    static constexpr std::int32_t TOUCH_ID = 1;
    static constexpr std::int32_t FACE_ID = 2;

    static constexpr std::int32_t STATUS_OPEN = 0;
    static constexpr std::int32_t STATUS_AUTHENTICATED = 1;
    static constexpr std::int32_t STATUS_FAILED = -1;
    static constexpr std::int32_t STATUS_CANCELLED = -2;
    static constexpr std::int32_t STATUS_FALLBACK = -3;
    static constexpr std::int32_t STATUS_OTHER_FAILURE = -7;

    // isSupported: whether the device can evaluate the biometric policy now.

    // TOUCH_ID or FACE_ID.
    virtual std::int32_t getBiometryType() = 0;
    virtual void authenticate(const std::string& reason) = 0;
    virtual std::int32_t getStatus() = 0;
    // No text comes back from a check.
    virtual std::optional<std::string> getResult() { return std::nullopt; }

    // How the platform hands out the interface: a new object on every lookup.
    class Lookup {
    public:
        virtual ~Lookup() = default;
        virtual std::shared_ptr<ITouchId> create() = 0;
    };
    // A new interface from the installed lookup, else from the registered
    // native side; none without either.
    static std::shared_ptr<ITouchId> create();
    static Installed<Lookup> ref;
};

}  // namespace vorn
