#pragma once

#include <string>

namespace vorn {

// The three parts of the main menu drawn by someone other than the main
// page: the favourites, the workspace applications and the note shown
// without any. A test's page skeleton holds marked stand-ins for them, so a
// recorded page does not change with the parts' own markup.
class MainMenuParts {
public:
    virtual ~MainMenuParts() = default;
    virtual std::string htmlMainMenuBookmark() = 0;
    virtual std::string htmlMainMenuIcons() = 0;
    virtual std::string htmlMainMenuEmpty() = 0;
};

}  // namespace vorn
