/*
 * Checks where the program's texts, web assets and keyboard pictures are read from, in a build
 * tree and in an installed one. The fixture lays out a small build tree in a temporary directory,
 * and cases add an installed tree beside it. Each copy of a file has its own content, so the text
 * read back tells which directory answered. DesktopResources::locate picks the directories from
 * the program's path, and read then answers by name or with nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDirectory.h"
#include "native/DesktopResources.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The parent directories come first because an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed when the statement ends and can be read straight
// away.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::trunc) << text;
}

class DesktopResourcesTest : public ::testing::Test {
protected:
    DesktopResourcesTest() : root(directory.path()) {
        write(root / "build/texts/res.dat", "built texts");
        write(root / "build/web/style.css", "built css");
        write(root / "build/pictures/keyboard/pwd_01.png", "built picture");
    }
    // Must stay declared before root: members are built in declaration order, and root is
    // initialised from directory.path().
    test::TempDirectory directory;
    fs::path root;
};

TEST_F(DesktopResourcesTest, TheTextTableAndTheAssetsComeFromTheirOwnDirectories) {
    const DesktopResources resources(root / "build/texts", root / "build/web");
    EXPECT_EQ(resources.read("/res.dat"), "built texts");
    EXPECT_EQ(resources.read("/style.css"), "built css");
    // A missing file gives no value instead of an empty text. The name tried next would lead from
    // build/web to build/texts/res.dat, which does exist, so its empty answer comes from the
    // refusal and not from a missing file.
    EXPECT_EQ(resources.read("/missing.css"), std::nullopt);
    // Names that would leave a directory are refused, the texts' one too.
    EXPECT_EQ(resources.read("/../texts/res.dat"), std::nullopt);
}

TEST_F(DesktopResourcesTest, AnInstalledProgramUsesItsSharedDirectoryElseTheBuildsOwn) {
    write(root / "usr/share/vorn/res.dat", "installed texts");
    write(root / "usr/share/vorn/web/style.css", "installed css");
    // From usr/bin/vorn the shared directory is usr/share/vorn, with the texts at its top and the
    // assets under web. The program file itself is never created here; only its path matters.
    const auto installed = DesktopResources::locate(root / "usr/bin/vorn", root / "build/texts", root / "build/web");
    EXPECT_EQ(installed.read("/res.dat"), "installed texts");
    EXPECT_EQ(installed.read("/style.css"), "installed css");

    // A build tree's program, and a "bin" without the shared texts.
    for (const fs::path& program : {root / "build/src/native/gtk/vorn", root / "opt/bin/vorn"}) {
        const auto built = DesktopResources::locate(program, root / "build/texts", root / "build/web");
        EXPECT_EQ(built.read("/res.dat"), "built texts") << program;
        EXPECT_EQ(built.read("/style.css"), "built css") << program;
    }
}

// The fault: the keyboards' pictures were looked for among the assets, where
// there are none, and every key of a picture keyboard was drawn empty.
TEST_F(DesktopResourcesTest, TheKeyboardsPicturesComeFromTheirOwnDirectoryBuiltAndInstalled) {
    const auto built = DesktopResources::locate(root / "build/src/native/gtk/vorn", root / "build/texts",
                                                root / "build/web", root / "build/pictures");
    EXPECT_EQ(built.read("keyboard/pwd_01.png"), "built picture");
    EXPECT_EQ(built.read("/style.css"), "built css");
    // Starting in build/pictures this name would reach build/web/style.css, a file the fixture
    // wrote, so here too the empty answer is a refusal.
    EXPECT_EQ(built.read("keyboard/../../web/style.css"), std::nullopt);

    // The shared texts are written along with the picture, because a "bin" without them makes
    // locate fall back to the build's own directories.
    write(root / "usr/share/vorn/res.dat", "installed texts");
    write(root / "usr/share/vorn/keyboard/pwd_01.png", "installed picture");
    const auto installed = DesktopResources::locate(root / "usr/bin/vorn", root / "build/texts", root / "build/web",
                                                    root / "build/pictures");
    EXPECT_EQ(installed.read("keyboard/pwd_01.png"), "installed picture");
}

}  // namespace
}  // namespace vorn
