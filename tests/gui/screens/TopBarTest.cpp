#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScreenGui.h"
#include "gui/screens/TopBar.h"
#include "gui/tabs/TabControl.h"

namespace vorn {
namespace {

using test::ScreenGui;

// The address bar's typed text is the top bar's; the tabs clear it through
// their host on every change of the tab set, and the caret's place stays.
TEST(AddressBarTest, EveryChangeOfTheTabSetClearsTheTypedTextOnly) {
    struct Row {
        const char* name;
        std::function<void(ScreenGui&)> change;
    };
    const Row rows[] = {
        {"a new tab", [](ScreenGui& gui) { gui.addTab(); }},
        {"a new tab with a page", [](ScreenGui& gui) { gui.tabStrip().addTab(std::string("https://mail.example/")); }},
        {"a shadow tab", [](ScreenGui& gui) { gui.tabStrip().addShadowTab("https://mail.example/"); }},
        {"a selected tab", [](ScreenGui& gui) { gui.selectTab("0"); }},
        {"a closed tab", [](ScreenGui& gui) { gui.closeTab("0"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScreenGui gui;
        gui.tabStrip().addTab(std::string("https://shop.example/"));
        gui.setSearchText("typed words");
        gui.setSearchPosition(5);
        ASSERT_EQ(gui.topBar().getSearchText(), "typed words");
        ASSERT_NE(gui.topBar().htmlTopBar().find("value='typed words'"), std::string::npos);

        row.change(gui);
        EXPECT_EQ(gui.topBar().getSearchText(), "");
        EXPECT_EQ(gui.topBar().getSearchText(), "");
        EXPECT_EQ(gui.topBar().getSearchPosition(), 5);
        EXPECT_EQ(gui.topBar().htmlTopBar().find("typed words"), std::string::npos);
    }
}

}  // namespace
}  // namespace vorn
