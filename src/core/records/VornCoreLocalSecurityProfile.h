#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// The installation's fixed local security parameters, as the local-factor
// manager keeps them; this base answers the installation's defaults, which the
// local-factor layer's profile extends.
class VornCoreLocalSecurityProfile {
public:
    virtual ~VornCoreLocalSecurityProfile() = default;
    // The security parameters of the client's own side of a negotiation.
    virtual std::int64_t getValidityTimeId() const { return 94608000; }
    virtual std::int64_t getOrangeTimeId() const { return 31536000; }
    virtual std::int32_t getValidityCountId() const { return 2147483647; }
    virtual std::int32_t getOrangeCountId() const { return 20; }
    virtual std::int32_t getAsymetricKeyLenght() const { return 1024; }
    virtual std::int32_t getRandomStringLenght() const { return 24; }
    virtual std::int32_t getSymetricKeyLength() const { return 128; }
    virtual std::optional<std::string> getLocalFactorHashMethod() const { return std::string("SHA-256"); }
    virtual std::int32_t getLocalFactorHashMethodRandomLength() const { return 20; }
    virtual std::int32_t getReplicaKeyLenght() const { return 5; }
    // The protection of references kept on the device (hardware check).
    virtual std::string getAuthVectorLocalEncryptionHmacAlgorithm() const { return "HmacSHA256"; }
    virtual std::string getAuthVectorLocalHwEncryptionAlgorithm() const { return "AES/CBC/PKCS5Padding"; }
    // The protection of a factor's reference value for a provider.
    virtual std::string getAuthVectorLocalEncryptionAlgorithm() const { return "AES/CBC/NoPadding"; }
    virtual std::int32_t getAuthVectorLocalEncryptionKeyLength() const { return 128; }
    virtual std::string getLocalFactorCoding() const { return "UTF-8"; }
    // The shortest personal factor a new entry accepts.
    virtual std::int32_t getLocalFactorMinPwdLength() const { return 4; }
    // The digest that turns a Bluetooth device's identifier into its help text.
    virtual std::optional<std::string> getLocalFactorBluetoothHelperHashMethod() const {
        return std::string("SHA-256");
    }
    // The length in bytes of a new shared secret and of the internal keys of local factors.
    virtual std::int32_t getLfInternalPrimaryKeyLength() const { return 32; }
    // The cipher of keys and values that the extension objects keep on the device.
    virtual std::string getLocalEncryptionAlgorithm() const { return "AES/CBC/PKCS5Padding"; }
};

}  // namespace vorn
