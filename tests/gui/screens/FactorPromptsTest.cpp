#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestGui.h"
#include "platform/run/Sleeper.h"
#include "AloneScreens.h"
#include "env/VornUserWorkflowHtml.h"
#include "gui/screens/FactorPrompts.h"

namespace vorn {
namespace {

// Never reached in a passing run: no test waits on time.
constexpr auto WATCHDOG = std::chrono::seconds(20);

class YieldingSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
};

// The screens with an NFC reader that waits until a tag is held to it or the
// reading is cancelled, as the device's reader does.
class NfcGui : public test::TestGui {
public:
    NfcGui() { dialogs().setDialogSleeper(std::make_shared<YieldingSleeper>()); }
    ~NfcGui() override {
        hold(std::nullopt);  // a reader still waiting gives up
        close();
    }
    OptBytes verifyNfc() override {
        std::unique_lock lock(mutex_);
        ++reads_;
        changed_.wait(lock, [this] { return held_; });
        return tag_;
    }
    void cancelVerifyNfc() override {
        {
            std::lock_guard lock(mutex_);
            ++cancels_;
        }
        hold(std::nullopt);
    }
    // A tag read (or none: the reading ends empty).
    void hold(OptBytes tag) {
        {
            std::lock_guard lock(mutex_);
            if (held_) {
                return;
            }
            tag_ = std::move(tag);
            held_ = true;
        }
        changed_.notify_all();
    }
    int reads() {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    int cancels() {
        std::lock_guard lock(mutex_);
        return cancels_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    OptBytes tag_;
    int reads_ = 0;
    int cancels_ = 0;
};

TEST(FactorPromptsTest, TheNfcPromptGivesTheTagReadAndItsCancelStopsTheReader) {
    struct Row {
        const char* name;
        bool userCancels;
        OptBytes tag;
        OptBytes given;
        int cancels;
    };
    const std::vector<Row> rows = {
        {"a tag is held to the reader", false, Bytes{0x04, 0xA2, 0x19}, Bytes{0x04, 0xA2, 0x19}, 0},
        {"the user cancels", true, std::nullopt, std::nullopt, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        NfcGui gui;
        gui.setScreen(VornCommand::SETTINGS);
        const int before = gui.refreshes();
        auto given = std::async(std::launch::async, [&] {
            return gui.prompts().htmlNfc(std::string("Your card"), std::string("Hold it to the phone"));
        });
        gui.waitForRefreshAfter(before);
        ASSERT_TRUE(gui.dialogs().getDialog());
        EXPECT_NE(gui.dialogs().getDialog()->find("Hold it to the phone"), std::string::npos);
        EXPECT_EQ(gui.context().getScreenType(), VornCommand::AUTH);
        if (row.userCancels) {
            gui.processControlUrl("http://vorndirective?button=0");
        } else {
            gui.hold(row.tag);
        }
        ASSERT_EQ(given.wait_for(WATCHDOG), std::future_status::ready);
        EXPECT_EQ(given.get(), row.given);
        EXPECT_EQ(gui.reads(), 1);  // one reading per prompt
        EXPECT_EQ(gui.cancels(), row.cancels);
        EXPECT_EQ(gui.dialogs().getDialog(), std::nullopt);
        EXPECT_EQ(gui.context().getScreenType(), VornCommand::SETTINGS);
    }
}

// The prompts alone, over the dialog desk built alone: the devices are the
// binding's.
TEST(FactorPromptsAlone, TheNfcPromptGivesTheBindingsTagAndShowsAsADialog) {
    test::AloneScreens screens;
    screens.answering = false;
    FactorPrompts prompts(screens.context, screens.binding, screens.dialogs());
    screens.binding.nfcTag = Bytes{0x04, 0x2a};
    EXPECT_EQ(prompts.htmlNfc(std::string("Tag"), std::string("Hold it")), screens.binding.nfcTag);
    EXPECT_EQ(screens.binding.nfcCancels, 0);
    ASSERT_FALSE(screens.binding.modes.empty());
    EXPECT_EQ(screens.binding.modes.front(), DisplayMode::AUTH);  // shown as the desk's dialog
    EXPECT_EQ(screens.dialogs().getDialog(), std::nullopt);         // closed once read
}

TEST(FactorPromptsAlone, TheBluetoothListShowsTheBindingsDevicesAsSelections) {
    test::AloneScreens screens;
    FactorPrompts prompts(screens.context, screens.binding, screens.dialogs());
    screens.binding.btList = {std::make_shared<DeviceInfo>(std::string("Desk <phone>"), Bytes{1}, std::nullopt, 0),
                              std::make_shared<DeviceInfo>(std::string("Headset"), Bytes{2}, std::nullopt, 1)};
    const std::string list = prompts.htmlRenderBtList();
    EXPECT_NE(list.find("Desk &lt;phone&gt;"), std::string::npos) << list;
    EXPECT_EQ(list.find("Desk <phone>"), std::string::npos);
    EXPECT_NE(list.find("Headset"), std::string::npos);
    for (const std::int32_t place : {0, 1}) {
        const auto button = screens.context.getPinButton(place);
        ASSERT_NE(button, nullptr) << place;
        EXPECT_EQ(button->getValue(), screens.binding.btList[static_cast<std::size_t>(place)]->getUuid());
    }
    EXPECT_EQ(screens.context.getPinButton(2), nullptr);
}

// A device the binding has seen lately answers the confirmation at once: no
// listening, no dialog. Any other is looked for among the devices found.
TEST(FactorPromptsAlone, ADeviceSeenLatelyAnswersTheConfirmationWithoutListening) {
    test::AloneScreens screens;
    screens.answering = false;  // a dialog ends by its own poll
    FactorPrompts prompts(screens.context, screens.binding, screens.dialogs());
    const Bytes mine{4, 2};
    screens.binding.seenDigest = VornUserWorkflowHtml::doHexDigest(mine);
    screens.binding.seenDevice = mine;
    EXPECT_EQ(prompts.htmlBluetoothConfirm(VornUserWorkflowHtml::doHexDigest(mine)), mine);
    EXPECT_EQ(screens.binding.btLookups, 1);
    EXPECT_EQ(screens.binding.btStarts, 0);
    EXPECT_TRUE(screens.binding.modes.empty());  // no screen shown

    const Bytes other{7};
    screens.binding.btList = {std::make_shared<DeviceInfo>(std::string("Other"), other, std::nullopt, 0)};
    EXPECT_EQ(prompts.htmlBluetoothConfirm(VornUserWorkflowHtml::doHexDigest(other)), other);
    EXPECT_EQ(screens.binding.btLookups, 2);
    EXPECT_EQ(screens.binding.btStarts, 1);
    EXPECT_EQ(screens.binding.btStops, 1);
    EXPECT_EQ(screens.dialogs().getDialog(), std::nullopt);
}

}  // namespace
}  // namespace vorn
