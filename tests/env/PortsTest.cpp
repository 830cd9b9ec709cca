#include <gtest/gtest.h>

#include "RecordingGui.h"
#include "env/VornProcessStatus.h"

namespace vorn {
namespace {

TEST(VornProcessStatus, SixConstantsInOrderAndLookupByExactName) {
    const char* names[] = {"Working", "Green", "Orange", "Red", "NA", "KO"};
    const auto all = VornProcessStatus::values();
    ASSERT_EQ(all.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(all[static_cast<std::size_t>(i)].name(), names[i]);
        EXPECT_EQ(all[static_cast<std::size_t>(i)].ordinal(), i);
        EXPECT_EQ(VornProcessStatus::valueOf(names[i]), all[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(VornProcessStatus::valueOf("green"), std::nullopt);
    EXPECT_EQ(VornProcessStatus::valueOf("Unknown"), std::nullopt);
    EXPECT_EQ(VornProcessStatus::valueOf(""), std::nullopt);
}

TEST(VornGuiPort, ARecordingGuiAnswersFromItsScript) {
    test::RecordingGui gui;
    gui.answers = {0};
    VornGuiPort& port = gui;
    EXPECT_EQ(port.verifyDialog(std::string("q"), std::string("h")), 0);
    EXPECT_EQ(port.verifyDialog(std::string("q"), std::string("h")), 1);
    EXPECT_EQ(gui.calls(), (std::vector<std::string>{"verifyDialog(q|h)", "verifyDialog(q|h)"}));
}

}  // namespace
}  // namespace vorn
