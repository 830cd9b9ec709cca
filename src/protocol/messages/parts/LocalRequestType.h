#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/messages/parts/LocalParameterType.h"

namespace vorn {

// The link data that one installation hands to the transport's local channel;
// a plain value that never leaves the client.
class LocalRequestType {
public:
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    void setVuxUrl(std::optional<std::string> value) { vuxUrl_ = std::move(value); }
    void setLocalIndex(std::optional<std::string> value) { localIndex_ = std::move(value); }
    // Appends in call order; a null parameter is kept like any other.
    void addLocalParameters(std::shared_ptr<LocalParameterType> parameter);

    const std::optional<std::string>& version() const { return version_; }
    const std::optional<std::string>& vuxUrl() const { return vuxUrl_; }
    const std::optional<std::string>& localIndex() const { return localIndex_; }
    // Unset until the first parameter is added.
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
