#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/records/VornCoreLocalSecurityProfile.h"

namespace vorn {

// The fixed cryptographic and policy parameters of everything the client
// does locally with local factors and local keys. Not stored and not
// negotiated: every user makes its own instance with these defaults; the two
// setters change only that instance.
class VornLocalSecurityProfile : public VornCoreLocalSecurityProfile {
public:
    std::int32_t getLfInternalPrimaryKeyLength() const override { return 32; }
    std::string getAuthVectorLocalEncryptionAlgorithm() const override { return "AES/CBC/NoPadding"; }
    std::string getAuthVectorLocalHwEncryptionAlgorithm() const override { return "AES/CBC/PKCS5Padding"; }
    std::int32_t getAuthVectorLocalEncryptionKeyLength() const override { return 128; }
    std::string getAuthVectorLocalEncryptionHmacAlgorithm() const override { return "HmacSHA256"; }
    std::string getLfSecretSyncEncryptionAlgorithm() const;
    std::string getLfOldSecretSyncEncryptionAlgorithm() const { return "AES/CBC/PKCS5Padding"; }
    std::string getLfSecretSyncHmacAlgorithm() const { return "HmacSHA256"; }
    std::optional<std::string> getLocalFactorHashMethod() const override { return std::string("SHA-256"); }
    std::int32_t getLocalFactorHashMethodRandomLength() const override { return 20; }
    std::optional<std::string> getLocalFactorBluetoothHelperHashMethod() const override {
        return std::string("SHA-256");
    }
    std::string getLocalFactorCoding() const override { return "UTF-8"; }
    std::int32_t getLocalFactorMinPwdLength() const override { return minPwdLength_; }
    void setLocalFactorMinPwdLength(std::int32_t length) { minPwdLength_ = length; }
    void setLocalFactorPwdRepeatDisabled(std::int32_t limit) { pwdRepeatDisabled_ = limit; }
    std::string getLocalEncryptionAlgorithm() const override { return "AES/CBC/PKCS5Padding"; }
    std::int64_t getValidityTimeId() const override { return 94608000; }
    std::int64_t getOrangeTimeId() const override { return 31536000; }
    std::int32_t getValidityCountId() const override { return 2147483647; }
    std::int32_t getOrangeCountId() const override { return 20; }
    std::int32_t getAsymetricKeyLenght() const override { return 1024; }
    std::int32_t getRandomStringLenght() const override { return 24; }
    std::int32_t getSymetricKeyLength() const override { return 128; }
    std::int32_t getReplicaKeyLenght() const override { return 5; }
    std::int64_t getCacheBluetoothInterval() const { return 60000; }

private:
    std::int32_t minPwdLength_ = 4;
    // Kept for the entry dialogs; nothing reads it back.
    std::int32_t pwdRepeatDisabled_ = 2;
};

}  // namespace vorn
