#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/messages/parts/LocalParameterType.h"

namespace vorn {

// The local link's answer: part of the format with the request's four values
// (version, server URL, local index, local parameters), all unset at first.
// Nothing in this client creates, fills or reads one beyond these accessors.
class LocalResponseType {
public:
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    void setVuxUrl(std::optional<std::string> value) { vuxUrl_ = std::move(value); }
    void setLocalIndex(std::optional<std::string> value) { localIndex_ = std::move(value); }
    void setLocalParameters(std::optional<std::vector<std::shared_ptr<LocalParameterType>>> value) {
        localParameters_ = std::move(value);
    }

    const std::optional<std::string>& version() const { return version_; }
    const std::optional<std::string>& vuxUrl() const { return vuxUrl_; }
    const std::optional<std::string>& localIndex() const { return localIndex_; }
    const std::optional<std::vector<std::shared_ptr<LocalParameterType>>>& localParameters() const {
        return localParameters_;
    }

private:
    std::optional<std::string> version_;
    std::optional<std::string> vuxUrl_;
    std::optional<std::string> localIndex_;
    std::optional<std::vector<std::shared_ptr<LocalParameterType>>> localParameters_;
};

}  // namespace vorn
