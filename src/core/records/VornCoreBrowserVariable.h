#pragma once

#include <optional>
#include <string>

#include "core/VornCoreChars.h"
#include "vocabulary/objects/BrowserVariableVerificationLevel.h"

namespace vorn {

// The plain form of a browser variable, as screens and the browser-control object exchange it.
class VornCoreBrowserVariable {
public:
    const std::optional<std::string>& getVariableName() const { return variableName_; }
    void setVariableName(std::optional<std::string> v) { variableName_ = std::move(v); }
    const OptChars& getVariableScope() const { return variableScope_; }
    void setVariableScope(OptChars v) { variableScope_ = std::move(v); }
    const std::optional<std::string>& getVariableValue() const { return variableValue_; }
    void setVariableValue(std::optional<std::string> v) { variableValue_ = std::move(v); }
    BrowserVariableVerificationLevel getVerificationLevel() const { return verificationLevel_; }
    void setVerificationLevel(BrowserVariableVerificationLevel v) { verificationLevel_ = v; }

private:
    std::optional<std::string> variableName_;
    OptChars variableScope_;
    std::optional<std::string> variableValue_;
    BrowserVariableVerificationLevel verificationLevel_ = BrowserVariableVerificationLevel::UNKNOWN;
};

}  // namespace vorn
