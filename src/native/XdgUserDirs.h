#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vorn {

// The user's well-known folders as the desktop names them: the line
// XDG_PICTURES_DIR="$HOME/..." of "user-dirs.dirs" in the configuration
// folder ($XDG_CONFIG_HOME, else ~/.config); without one, ~/Pictures.
// Only "$HOME/..." and absolute paths are taken, as the desktop writes them;
// a folder set to the home folder itself means none.
class XdgUserDirs {
public:
    // Looks a variable of the environment up; none when unset.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    XdgUserDirs() = delete;

    // None without a home folder.
    static std::optional<std::string> picturesDir();
    static std::optional<std::string> picturesDir(const Environment& environment);
};

}  // namespace vorn
