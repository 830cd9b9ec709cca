// The peers most screen groups are handed (the run pages, the dialog desk,
// the tab strip with one tab control and the top bar), built alone over one context, a fake binding and a fake flow, with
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
#include "gui/screens/TabStrip.h"
#include "gui/screens/TopBar.h"
#include "gui/tabs/TabControl.h"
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
        tabStrip_.setTabControl(tabs);
    }

    RunPages& runPages() { return runPages_; }
    DialogDesk& dialogs() { return dialogs_; }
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
    class Hosts : public RunPages::Host, public DialogDesk::Host, public TabStrip::Host, public TopBar::Host {
    public:
        explicit Hosts(AloneScreens& screens) : screens_(screens) {}
        void setScreen(std::optional<VornCommand> screen) override { screens_.flow.setScreen(screen); }
        void cleanButtons() override { screens_.flow.cleanButtons(); }
        bool personalFactorExists() override { return false; }
        std::int32_t setupStep() override { return screens_.flow.setupStep(); }
        void closeOpenDialog(bool answered) override { screens_.dialogs_.closeOpenDialog(answered); }
        void startAlerts() override {}
        void stopAlerts() override {}
        std::optional<std::string> getDialog() const override { return screens_.dialogs_.getDialog(); }
        std::string finishHeading() override { return std::string(); }
        std::optional<std::string> keyboardHeading() override { return std::nullopt; }
        void setSearchText(std::string text) override { screens_.topBar_.setSearchText(std::move(text)); }
        void loadPage(const std::string& url) override { screens_.flow.loadPage(url); }
        std::shared_ptr<Tab> selectTab(const std::string& index) override {
            return screens_.tabStrip_.selectTab(index);
        }
        bool isFilteredUrl(const std::optional<std::string>& /*url*/) override { return false; }
        std::shared_ptr<ServerMethod> getPreAauth(const std::optional<std::string>& /*url*/) override {
            return nullptr;
        }
        std::string beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& /*method*/,
                                 const std::string& /*tab*/) override {
            return url;
        }
        std::shared_ptr<ServerCommands> getServerCommands() override { return screens_.flow.getServerCommands(); }
        bool isRunFailed() const override { return screens_.runPages_.isRunFailed(); }
        VornCommand getRunOrigin() const override { return screens_.runPages_.getRunOrigin(); }
        bool canGoForward() override { return false; }
        std::string htmlTabs(const std::optional<std::string>& /*title*/, bool /*clickable*/) override {
            return std::string();
        }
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
    TopBar topBar_{context, binding, hosts_};
    TabStrip tabStrip_{context, binding, hosts_};
};

}  // namespace vorn::test
