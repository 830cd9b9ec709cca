#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/display/Style.h"

namespace vorn {

// The toolkit's theme: theme properties and a style per UIID (unselected and
// selected). Nothing is drawn; the values are kept for whoever reads them.
class UIManager {
public:
    using Theme = std::map<std::string, std::string>;

    static UIManager& getInstance();

    void setThemeProps(const Theme& theme);
    void addThemeProps(const Theme& theme);
    Theme getThemeProps() const;

    Style getComponentStyle(const std::string& uiid) const;
    Style getComponentSelectedStyle(const std::string& uiid) const;
    void setComponentStyle(const std::string& uiid, const Style& style);
    void setComponentSelectedStyle(const std::string& uiid, const Style& style);

    // The texts of the user interface's language, by key.
    using Bundle = std::map<std::string, std::string>;
    void setBundle(Bundle bundle);
    Bundle getBundle() const;

private:
    mutable std::mutex mutex_;
    Theme theme_;
    std::map<std::string, Style> unselected_;
    std::map<std::string, Style> selected_;
    Bundle bundle_;
};

}  // namespace vorn
