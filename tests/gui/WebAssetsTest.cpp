#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestGui.h"

namespace vorn {
namespace {

std::optional<std::string> asset(const std::string& name) {
    std::ifstream in(std::string(VORN_WEB_ASSETS_DIR) + "/" + name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(WebAssetsTest, TheThirteenAssetsAreThereInTheirFormats) {
    struct Row {
        const char* name;
        std::string magic;  // how the file begins
    };
    const std::vector<Row> rows = {
        {"style.css", "/*"},
        {"style2.css", "/*"},
        {"style_ios.css", "/*"},
        {"jquery.js", ""},
        {"vorn.js", "/*"},
        {"poppins_medium.ttf", std::string("\x00\x01\x00\x00", 4)},
        {"poppins_semibold.ttf", std::string("\x00\x01\x00\x00", 4)},
        {"poppins_bold.ttf", std::string("\x00\x01\x00\x00", 4)},
        {"poppins_italic.ttf", std::string("\x00\x01\x00\x00", 4)},
        {"bcg_home_0.jpg", "\xFF\xD8\xFF"},
        {"bcg_home_in.jpg", "\xFF\xD8\xFF"},
        {"bcg_home_2.png", "\x89PNG\r\n\x1A\n"},
        {"sprite.svg", "<svg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto bytes = asset(row.name);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_GT(bytes->size(), 100u);
        EXPECT_EQ(bytes->substr(0, row.magic.size()), row.magic);
    }
    const auto jpeg = asset("bcg_home_0.jpg");
    EXPECT_EQ(jpeg->substr(jpeg->size() - 2), "\xFF\xD9");
    EXPECT_NE(asset("jquery.js")->find("jQuery"), std::string::npos);
}

TEST(WebAssetsTest, TheSpriteHasEveryIconThePagesUse) {
    const auto sprite = asset("sprite.svg");
    ASSERT_TRUE(sprite.has_value());
    for (const char* icon : {"chevron-left", "chevron-right", "refresh", "close", "plus-squared", "dots", "cube",
                             "plus", "star", "star-full", "settings", "trash", "checkmark-circle",
                             "exclamation-circle", "qr-code", "mobile-devices", "switch", "question-mark-comment",
                             "search-loupe"}) {
        SCOPED_TRACE(icon);
        EXPECT_NE(sprite->find("<symbol id=\"icon-" + std::string(icon) + "\""), std::string::npos);
    }
}

TEST(WebAssetsTest, TheScriptHasEveryFunctionTheMarkupCallsAndTheCatalogueToken) {
    const auto script = asset("vorn.js");
    ASSERT_TRUE(script.has_value());
    for (const char* function : {"callVorn", "sendText", "checkWorkspace", "confirmWorkspace", "changePin",
                                 "openSearch", "openPage", "clearSearch", "bookmark", "showStarredAll",
                                 "hideStarredAll", "toggleStarredConfig", "showSettings", "fixFocus", "fixBlur"}) {
        SCOPED_TRACE(function);
        EXPECT_NE(script->find("window." + std::string(function) + " = function"), std::string::npos);
    }
    // Outside text goes into the page as text only.
    EXPECT_EQ(script->find("document.write"), std::string::npos);
    EXPECT_EQ(script->find("eval("), std::string::npos);
    test::TestGui gui;
    gui.context().setCatalogHost("catalog.example");
    gui.context().assets().setFileJs(*script);
    EXPECT_EQ(gui.context().assets().getFileJs()->find("CATALOG_ADDRESS"), std::string::npos);
    EXPECT_NE(gui.context().assets().getFileJs()->find("'https://catalog.example/workspace/find?name='"), std::string::npos);
}

TEST(WebAssetsTest, TheStyleSheetsUseTheNamesTheSchemeServes) {
    const auto css = asset("style.css");
    ASSERT_TRUE(css.has_value());
    for (const char* name : {"poppins_medium.ttf", "poppins_semibold.ttf", "poppins_bold.ttf", "poppins_italic.ttf",
                             "bcg-home.jpg", "bcg-home-in.jpg", "bcg-home-2.png"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(css->find(std::string("url('") + name + "')"), std::string::npos);
    }
}

// The family a TrueType file names itself (name 1), from its Windows or Mac
// record; empty when the file holds none.
std::string familyOf(const std::string& font) {
    const auto u16 = [&](std::size_t at) {
        return at + 2 <= font.size() ? static_cast<unsigned>(static_cast<unsigned char>(font[at])) << 8 |
                                           static_cast<unsigned char>(font[at + 1])
                                     : 0U;
    };
    const auto u32 = [&](std::size_t at) { return static_cast<std::size_t>(u16(at)) << 16 | u16(at + 2); };
    for (std::size_t table = 0; table < u16(4); ++table) {
        const std::size_t entry = 12 + 16 * table;
        if (font.compare(entry, 4, "name") != 0) {
            continue;
        }
        const std::size_t start = u32(entry + 8);
        const std::size_t strings = start + u16(start + 4);
        for (std::size_t record = 0; record < u16(start + 2); ++record) {
            const std::size_t at = start + 6 + 12 * record;
            const unsigned platform = u16(at);
            if (u16(at + 6) != 1 || (platform != 1 && platform != 3)) {
                continue;
            }
            const std::size_t length = u16(at + 8);
            const std::size_t offset = strings + u16(at + 10);
            // Windows names are UTF-16BE; the family names here are ASCII.
            const std::size_t step = platform == 3 ? 2 : 1;
            std::string name;
            for (std::size_t i = step - 1; i < length && offset + i < font.size(); i += step) {
                name += font[offset + i];
            }
            return name;
        }
    }
    return {};
}

// Each face is taken from the system where the face it is a copy of is
// installed, and from its copy elsewhere: the name it asks for first must
// be the copy's own family, or the screens would look different on machines
// that have it.
TEST(WebAssetsTest, EachFaceAsksForTheInstalledFamilyItsCopyIs) {
    const auto css = asset("style.css");
    ASSERT_TRUE(css.has_value());
    std::size_t faces = 0;
    for (std::size_t at = css->find("@font-face"); at != std::string::npos; at = css->find("@font-face", at + 1)) {
        const std::string rule = css->substr(at, css->find('}', at) - at);
        SCOPED_TRACE(rule);
        ++faces;
        const std::size_t local = rule.find("src: local('");
        const std::size_t url = rule.find("url('");
        ASSERT_NE(local, std::string::npos);
        ASSERT_NE(url, std::string::npos);
        EXPECT_LT(local, url);
        const std::size_t nameAt = local + std::string("src: local('").size();
        const std::string family = rule.substr(nameAt, rule.find('\'', nameAt) - nameAt);
        const std::size_t fileAt = url + std::string("url('").size();
        const auto copy = asset(rule.substr(fileAt, rule.find('\'', fileAt) - fileAt));
        ASSERT_TRUE(copy.has_value());
        EXPECT_EQ(familyOf(*copy), family);
    }
    EXPECT_EQ(faces, 4U);
}

}  // namespace
}  // namespace vorn
