#pragma once

#include <optional>
#include <string>

namespace vorn {

// One page in a tab's back and forward list. Unconfirmed while the page was
// only asked for, confirmed once the content view reported it loaded.
class BrowserHistory {
public:
    const std::optional<std::string>& getUrl() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
    const std::optional<std::string>& getTitle() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<std::string>& getIcon() const { return icon_; }
    void setIcon(std::optional<std::string> icon) { icon_ = std::move(icon); }
    bool isConfimred() const { return confirmed_; }
    void setConfimred(bool confirmed) { confirmed_ = confirmed; }

    // The address, "null" when there is none.
    std::string toString() const { return url_.value_or("null"); }

private:
    std::optional<std::string> url_;
    std::optional<std::string> title_;
    std::optional<std::string> icon_;
    bool confirmed_ = true;
};

}  // namespace vorn
