#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/VornCoreBrowserVariableRecord.h"
#include "core/VornCoreChars.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The stored record of one extension object of an identity.
class VornCoreExtObjectRecord : public Mapable {
public:
    static constexpr std::int64_t NOT_SET = std::numeric_limits<std::int64_t>::min();

    const OptChars& getObjectName() const { return objectName_; }
    void setObjectName(OptChars name) { objectName_ = std::move(name); }
    const std::optional<std::string>& getVuxUrl() const { return vuxUrl_; }
    void setVuxUrl(std::optional<std::string> url) { vuxUrl_ = std::move(url); }
    std::int64_t getLastVuxSyncTimeStamp() const { return lastVuxSyncTimeStamp_; }
    // The largest value stands for "no time stamp" and leaves the field as it
    // is; 0 or less is refused with the unsupported-feature error.
    void setLastVuxSyncTimeStamp(std::int64_t v) {
        lastVuxSyncTimeStamp_ = checkedTimeStamp(v, lastVuxSyncTimeStamp_);
    }
    std::int64_t getLastVornSyncTimeStamp() const { return lastVornSyncTimeStamp_; }
    void setLastVornSyncTimeStamp(std::int64_t v) {
        lastVornSyncTimeStamp_ = checkedTimeStamp(v, lastVornSyncTimeStamp_);
    }
    const OptBytes& getCryptoKey() const { return cryptoKey_; }
    void setCryptoKey(OptBytes v) { cryptoKey_ = std::move(v); }
    std::vector<std::shared_ptr<VornCoreBrowserVariableRecord>>& getEncryptedBrowserVariables() {
        return encryptedBrowserVariables_;
    }
    const OptBytes& getEncryptionPublicKey() const { return encryptionPublicKey_; }
    void setEncryptionPublicKey(OptBytes v) { encryptionPublicKey_ = std::move(v); }

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    static std::int64_t checkedTimeStamp(std::int64_t value, std::int64_t current);

    OptChars objectName_;
    std::optional<std::string> vuxUrl_;
    std::int64_t lastVuxSyncTimeStamp_ = NOT_SET;
    std::int64_t lastVornSyncTimeStamp_ = NOT_SET;
    OptBytes cryptoKey_;
    std::vector<std::shared_ptr<VornCoreBrowserVariableRecord>> encryptedBrowserVariables_;
    OptBytes encryptionPublicKey_;
};

}  // namespace vorn
