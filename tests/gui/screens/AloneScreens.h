// The peers most screen groups are handed (the run pages and the dialog
// desk), built alone over one context, a fake binding and a fake flow, with
// a text table; a blocking dialog is answered from a script.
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
#include "gui/screens/DialogDesk.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenContext.h"
#include "platform/run/Sleeper.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn::test {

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
    }

    RunPages& runPages() { return runPages_; }
    DialogDesk& dialogs() { return dialogs_; }
    std::string res(std::optional<std::string> (VornRes::*getter)() const) const { return context.res(getter); }

    ScreenContext context;
    FakeScreenBinding binding;
    FakeScreenFlow flow;
    // Answered in order; a dialog with none left is cancelled.
    std::deque<Answer> answers;
    // The markup of every blocking dialog, as it was answered.
    std::vector<std::string> asked;

private:
    // Each wait of a blocking dialog answers it.
    class AnsweringSleeper : public Sleeper {
    public:
        explicit AnsweringSleeper(AloneScreens& screens) : screens_(screens) {}
        void sleepMillis(std::int64_t /*millis*/) override { screens_.answerOpenDialog(); }

    private:
        AloneScreens& screens_;
    };
    // What the run pages and the desk still ask of the screens as a whole.
    class Hosts : public RunPages::Host, public DialogDesk::Host {
    public:
        explicit Hosts(AloneScreens& screens) : screens_(screens) {}
        void setScreen(std::optional<VornCommand> screen) override { screens_.flow.setScreen(screen); }
        void cleanButtons() override { screens_.flow.cleanButtons(); }
        bool personalFactorExists() override { return false; }
        std::int32_t setupStep() override { return screens_.flow.setupStep(); }
        void closeOpenDialog(bool answered) override { screens_.dialogs_.closeOpenDialog(answered); }
        void startAlerts() override {}
        void stopAlerts() override {}
        void displayWarning(const DialogDesk::Text& heading, const DialogDesk::Text& message,
                            const DialogDesk::Text& extra) override {
            screens_.dialogs_.displayWarning(heading, message, extra);
        }

    private:
        AloneScreens& screens_;
    };

    void answerOpenDialog() {
        const auto open = dialogs_.getDialog();
        if (!open) {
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

    Hosts hosts_{*this};
    RunPages runPages_{context, binding, hosts_};
    DialogDesk dialogs_{context, binding, hosts_, runPages_};
};

}  // namespace vorn::test
