#pragma once

#include <optional>
#include <string>

#include "gui/navigation/WebGuiActionType.h"

namespace vorn {

// The decision for one navigation that a web view asked about: what to do,
// the address to load (OPEN, EMPTY) or open (XOPEN), and for XOPEN the
// address to load once the outside view is closed.
class WebGuiAction {
public:
    const std::optional<WebGuiActionType>& getActionType() const { return actionType_; }
    void setActionType(WebGuiActionType type) { actionType_ = type; }
    const std::string& getUrl() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::optional<std::string>& getXUrl() const { return xUrl_; }
    void setXUrl(std::optional<std::string> url) { xUrl_ = std::move(url); }

private:
    std::optional<WebGuiActionType> actionType_;
    std::string url_;
    std::optional<std::string> xUrl_;
};

}  // namespace vorn
