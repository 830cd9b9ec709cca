/*
 * Checks how the pictures folder is derived from the HOME and XDG_CONFIG_HOME variables and the
 * user-dirs.dirs file. Variables come from an injected function instead of the process
 * environment, and the files are written in temporary folders, so the real user's settings play no
 * part.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "native/XdgUserDirs.h"

namespace vorn {
namespace {

XdgUserDirs::Environment environment(std::map<std::string, std::string> values) {
    // The map is captured by value because the returned function outlives the parameter. An absent
    // name gives nullopt, which differs from a variable set to an empty text.
    return [values](const std::string& name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

TEST(XdgUserDirsTest, ThePicturesLineOfTheUsersFoldersFile) {
    struct Row {
        const char* name;
        std::string file;  // "" for no file
        std::optional<std::string> folder;
    };
    // An entry that is missing, commented out or relative falls back to Pictures under HOME, while
    // "$HOME/" alone yields no folder at all.
    const std::vector<Row> rows = {
        {"no file", "", "/home/ann/Pictures"},
        {"home-relative", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ann/Bilder"},
        {"absolute", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/data/photos\"\n", "/data/photos"},
        {"spaces and escapes", "  XDG_PICTURES_DIR = \"$HOME/My \\\"Photos\\\"\"\n", "/home/ann/My \"Photos\""},
        {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Old\"\n", "/home/ann/Pictures"},
        {"relative value ignored", "XDG_PICTURES_DIR=\"Photos\"\n", "/home/ann/Pictures"},
        {"the last line counts", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/ann/B"},
        {"switched off", "XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row keeps an earlier row's file from reaching the "no file" case.
        test::TempDirectory config;
        if (!row.file.empty()) {
            std::ofstream(config.sub("user-dirs.dirs")) << row.file;
        }
        EXPECT_EQ(XdgUserDirs::picturesDir(environment({{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", config.path()}})),
                  row.folder);
    }
}

TEST(XdgUserDirsTest, TheConfigurationFolderDefaultsToDotConfigAndNoHomeGivesNone) {
    test::TempDirectory home;
    std::filesystem::create_directories(home.sub(".config"));
    std::ofstream(home.sub(".config/user-dirs.dirs")) << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    // XDG_CONFIG_HOME is unset here; getting Fotos instead of the default Pictures proves that the
    // file under .config was read.
    EXPECT_EQ(XdgUserDirs::picturesDir(environment({{"HOME", home.path()}})), home.path() + "/Fotos");
    EXPECT_EQ(XdgUserDirs::picturesDir(environment({})), std::nullopt);
    EXPECT_EQ(XdgUserDirs::picturesDir(environment({{"HOME", "relative"}})), std::nullopt);
}

}  // namespace
}  // namespace vorn
