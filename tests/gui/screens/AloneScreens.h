#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeScreenBinding.h"
#include "FakeScreenFlow.h"
#include "foundation/lang/VornRes.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/TopBar.h"
#include "gui/tabs/TabControl.h"
#include "platform/run/Sleeper.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn::test {

// The peers most screen groups are handed (the run pages, the dialog desk,
// the code screens, the tab strip with one tab control and the top bar),
// built alone over one context, a fake binding and a fake flow, with a text
// table: no screens' levels above them. A blocking dialog is answered from a
// script.
class AloneScreens {
public:
    // A scripted answer: the number, and the text of a text dialog.
    struct Answer {
        std::int32_t answer = 1;
        std::optional<std::string> text;
    };

    AloneScreens() {
        context.setVornRes(
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        dialogs_.setDialogSleeper(std::make_shared<AnsweringSleeper>(*this));
        tabStrip_.setTabControl(tabs);
    }

    RunPages& runPages() { return runPages_; }
    DialogDesk& dialogs() { return dialogs_; }
    CodeScreens& codes() { return codes_; }
    TabStrip& tabStrip() { return tabStrip_; }
    TopBar& topBar() { return topBar_; }
    std::string res(std::optional<std::string> (VornRes::*getter)() const) const { return context.res(getter); }

    ScreenContext context;
    FakeScreenBinding binding;
    FakeScreenFlow flow;
    std::shared_ptr<TabControl> tabs = std::make_shared<TabControl>(nullptr);
    // Answered in order; a dialog with none left is cancelled.
    std::deque<Answer> answers;
    // The markup of every blocking dialog, as it was answered.
    std::vector<std::string> asked;
    // Without, a wait only passes: a dialog ends by its own poll.
    bool answering = true;

private:
    // Each wait of a blocking dialog answers it.
    class AnsweringSleeper : public Sleeper {
    public:
        explicit AnsweringSleeper(AloneScreens& screens) : screens_(screens) {}
        void sleepMillis(std::int64_t /*millis*/) override { screens_.answerOpenDialog(); }

    private:
        AloneScreens& screens_;
    };
    void answerOpenDialog() {
        const auto open = dialogs_.getDialog();
        if (!answering || !open) {
            return;
        }
        asked.push_back(*open);
        if (answers.empty()) {
            dialogs_.closeOpenDialog(false);
            return;
        }
        const Answer next = answers.front();
        answers.pop_front();
        dialogs_.setAnswer(next.answer);
        dialogs_.setAnswerStr(next.text);
        dialogs_.closeOpenDialog(true);
    }

    RunPages runPages_{context, binding, flow};
    DialogDesk dialogs_{context, binding, flow, runPages_};
    CodeScreens codes_{context, binding, flow, dialogs_};
    TabStrip tabStrip_{context, binding, flow, dialogs_, runPages_, codes_};
    TopBar topBar_{context, binding, flow, runPages_, tabStrip_};
};

}  // namespace vorn::test
