#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// The installation's local security limits, as the local-factor manager keeps them.
class VornCoreLocalSecurityProfile {
public:
    virtual ~VornCoreLocalSecurityProfile() = default;
    virtual std::int64_t getValidityTimeId() const = 0;
    virtual std::int64_t getOrangeTimeId() const = 0;
    virtual std::int32_t getValidityCountId() const = 0;
    virtual std::int32_t getOrangeCountId() const = 0;
    virtual std::int32_t getAsymetricKeyLenght() const = 0;
    virtual std::int32_t getRandomStringLenght() const = 0;
    virtual std::int32_t getSymetricKeyLength() const = 0;
    virtual std::optional<std::string> getLocalFactorHashMethod() const = 0;
    virtual std::int32_t getLocalFactorHashMethodRandomLength() const = 0;
    virtual std::int32_t getReplicaKeyLenght() const = 0;
    // The shortest personal factor a new entry accepts.
    virtual std::int32_t getLocalFactorMinPwdLength() const { return 4; }
    // The digest that turns a Bluetooth device's identifier into its help text.
    virtual std::optional<std::string> getLocalFactorBluetoothHelperHashMethod() const {
        return std::string("SHA-256");
    }
};

}  // namespace vorn
