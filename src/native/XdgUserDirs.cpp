/*
 * Finds the user's pictures folder from the desktop's configuration file. The environment gives
 * the home and configuration folders, each line of the file is then parsed for the wanted name,
 * and the result is compared with the home folder before it is returned. The environment is passed
 * in as a function, so the lookup can run on values other than the process's own.
 */
#include "native/XdgUserDirs.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace vorn {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of a line NAME="value", with "$HOME" at its start and the
// escapes \" \\ \$ and \` read.
std::optional<std::string> valueOf(std::string_view line, std::string_view name, const std::string& home) {
    line = trimmed(line);
    if (line.substr(0, name.size()) != name) {
        return std::nullopt;
    }
    line = trimmed(line.substr(name.size()));
    // The name test above is only a prefix test; this turns away longer names such as
    // XDG_PICTURES_DIR2.
    if (line.empty() || line.front() != '=') {
        return std::nullopt;
    }
    line = trimmed(line.substr(1));
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') {
        return std::nullopt;
    }
    line = line.substr(1, line.size() - 2);
    std::string value;
    // With home /home/u, "$HOME/My \"Pics\"" starts as /home/u, and the loop below appends /My
    // "Pics".
    if (line.substr(0, 5) == "$HOME") {
        value = home;
        line.remove_prefix(5);
    } else if (line.empty() || line.front() != '/') {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
        }
        value.push_back(line[i]);
    }
    if (value.empty() || value.front() != '/') {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::string> XdgUserDirs::picturesDir() {
    return picturesDir([](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}

std::optional<std::string> XdgUserDirs::picturesDir(const Environment& environment) {
    const auto home = environment("HOME");
    if (!home || home->empty() || home->front() != '/') {
        return std::nullopt;
    }
    auto config = environment("XDG_CONFIG_HOME");
    // An unset, empty or relative setting falls back to the default folder.
    if (!config || config->empty() || config->front() != '/') {
        config = *home + "/.config";
    }
    std::ifstream in(*config + "/user-dirs.dirs");
    std::string line;
    std::optional<std::string> found;
    while (in && std::getline(in, line)) {
        if (auto value = valueOf(line, "XDG_PICTURES_DIR", *home)) {
            found = std::move(value);  // the last line counts, as for the shell
        }
    }
    if (!found) {
        // Also reached when the file is missing or no line in it parses.
        return *home + "/Pictures";
    }
    // A folder set to the home folder itself is switched off.
    std::string folder = *found;
    std::string base = *home;
    // "/home/u/" and "/home/u" must compare equal; the size test keeps a lone "/" from becoming
    // empty.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    if (folder == base) {
        return std::nullopt;
    }
    return found;
}

}  // namespace vorn
