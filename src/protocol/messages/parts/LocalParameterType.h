#pragma once

#include <optional>
#include <string>

namespace vorn {

// A named text parameter of a launch request, a run's input and result, and a
// local-link request. It has no XML form.
class LocalParameterType {
public:
    const std::optional<std::string>& getParameterName() const { return parameterName_; }
    void setParameterName(std::optional<std::string> value) { parameterName_ = std::move(value); }
    const std::optional<std::string>& getParameterValue() const { return parameterValue_; }
    void setParameterValue(std::optional<std::string> value) { parameterValue_ = std::move(value); }

private:
    std::optional<std::string> parameterName_;
    std::optional<std::string> parameterValue_;
};

}  // namespace vorn
