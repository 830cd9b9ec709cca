#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/VornCoreChars.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/objects/BrowserVariableVerificationLevel.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The stored form of a browser variable: the value encrypted, with its key material.
class VornCoreBrowserVariableRecord : public Mapable {
public:
    static constexpr std::int64_t NO_KEY_ID = std::numeric_limits<std::int64_t>::min();

    const std::optional<std::string>& getVariableName() const { return variableName_; }
    void setVariableName(std::optional<std::string> v) { variableName_ = std::move(v); }
    const OptChars& getVariableScope() const { return variableScope_; }
    void setVariableScope(OptChars v) { variableScope_ = std::move(v); }
    BrowserVariableVerificationLevel getVerificationLevel() const { return verificationLevel_; }
    void setVerificationLevel(BrowserVariableVerificationLevel v) { verificationLevel_ = v; }
    const OptBytes& getVariableEncryptedValue() const { return variableEncryptedValue_; }
    void setVariableEncryptedValue(OptBytes v) { variableEncryptedValue_ = std::move(v); }
    const OptBytes& getKey() const { return key_; }
    void setKey(OptBytes v) { key_ = std::move(v); }
    std::int64_t getKeyId() const { return keyId_; }
    void setKeyId(std::int64_t v) { keyId_ = v; }

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    std::optional<std::string> variableName_;
    OptChars variableScope_;
    BrowserVariableVerificationLevel verificationLevel_ = BrowserVariableVerificationLevel::UNKNOWN;
    OptBytes variableEncryptedValue_;
    OptBytes key_;
    std::int64_t keyId_ = NO_KEY_ID;
};

}  // namespace vorn
