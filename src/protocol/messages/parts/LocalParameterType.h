#pragma once

#include <optional>
#include <string>

#include "foundation/bytes/SecretValue.h"

namespace vorn {

// A named text parameter of a launch request, a run's input and result, and a
// local-link request. It has no XML form. Its value may be a secret (the
// local link's): each copy wipes its own when it goes.
class LocalParameterType {
public:
    const std::optional<std::string>& getParameterName() const { return parameterName_; }
    void setParameterName(std::optional<std::string> value) { parameterName_ = std::move(value); }
    const std::optional<std::string>& getParameterValue() const { return parameterValue_.get(); }
    void setParameterValue(std::optional<std::string> value) { parameterValue_ = std::move(value); }
    void wipeValue() noexcept { parameterValue_.wipe(); }

private:
    std::optional<std::string> parameterName_;
    SecretValue<std::optional<std::string>> parameterValue_;
};

}  // namespace vorn
