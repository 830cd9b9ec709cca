// The screens with their tasks run inline, their dialogs answered from a
// script, the identity store's variables in memory and the content view's
// page, certificate and scripts recorded: the fixture of the provider values
// and the user command.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestGui.h"
#include "core/ports/VornCoreSystemIO.h"
#include "foundation/records/MappingUtils.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/tabs/TabControl.h"
#include "platform/run/Sleeper.h"

namespace vorn::test {

class ValuesClock : public VornCoreSystemIO {
public:
    std::int64_t getUtcCurrentTimeMillis() override { return millis; }
    std::int64_t millis = 5'000'000;
};

class ValuesGui : public test::TestGui {
public:
    ValuesGui() : tabs(std::make_shared<TabControl>(this)), commands_(std::make_shared<ServerCommands>()) {
        tabStrip().setTabControl(tabs);
        setServerCommands(commands_);
        previousClock_ = VornCoreSystemIO::ref.get();
        VornCoreSystemIO::ref.set(clock);
        dialogs().setDialogSleeper(std::make_shared<DeskAnswers>(*this));
    }
    ~ValuesGui() override {
        close();
        VornCoreSystemIO::ref.set(previousClock_);
    }

    void invokeLater(std::function<void()> task) override {
        if (deferTasks) {
            deferred_.push_back(std::move(task));
        } else {
            task();
        }
    }
    void runTasks() {
        auto tasks = std::move(deferred_);
        deferred_.clear();
        for (auto& task : tasks) {
            task();
        }
    }
    bool deferTasks = false;
    void readServerCommands() override {}
    std::optional<std::string> getContentUrl() override { return contentUrl; }
    void executeSrcipt(const std::string& script) override { scripts.push_back(script); }
    OptBytes getBrowserCertificate() override { return pageCertificate; }
    void clearContentCache() override { ++cacheClears; }
    void errorBlockingDialog(const Text& message) override {
        errors.push_back(message.value_or("<none>"));
        screenDuringError = context().getScreenType();
    }
    std::int32_t verifyDialog(const Text& text, const Text&) override {
        questions.push_back(text.value_or(""));
        return consent ? 1 : 0;
    }
    std::optional<std::string> getText(const Text& header, const Text& text, const Text& value) override {
        return getText(header, text, value, false);
    }
    std::optional<std::string> getText(const Text&, const Text& text, const Text&, bool) {
        prompts.push_back(text.value_or(""));
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool hasBrowserVars(const std::string& spid, const std::string& name) override {
        asked.push_back(spid + "/" + name);
        return store.contains(spid + "/" + name);
    }
    std::optional<std::vector<VornCoreBrowserVariable>> readStoredValues(const std::string& spid,
                                                                         const std::string& name) override {
        ++reads;
        if (failRead) {
            return std::nullopt;
        }
        const auto found = store.find(spid + "/" + name);
        if (found == store.end()) {
            return std::vector<VornCoreBrowserVariable>();
        }
        VornCoreBrowserVariable variable;
        variable.setVariableName(name);
        variable.setVariableValue(found->second);
        return std::vector<VornCoreBrowserVariable>{variable};
    }
    VornReturnCode writeStoredValues(const std::vector<VornCoreBrowserVariable>& variables) override {
        written = variables;
        for (const auto& variable : variables) {
            store[MappingUtils::asString(variable.getVariableScope()).value_or("") + "/" +
                  variable.getVariableName().value_or("")] = variable.getVariableValue().value_or("");
        }
        return writeCode;
    }

    std::shared_ptr<ServerCommand> add(const std::string& name, std::vector<ServerMethod> methods,
                                       ControlType type = ControlType::BROWSER) {
        auto command = std::make_shared<ServerCommand>();
        command->setName(name);
        command->setDisplayName("Shown " + name);
        command->setSpid(std::string("sp"));
        command->setType(type);
        ServerMethods list;
        list.getList() = std::move(methods);
        command->setMethods(std::move(list));
        commands_->insertOrUpdate(command);
        return command;
    }
    ServerCommands& commandList() { return *commands_; }

    std::shared_ptr<ValuesClock> clock = std::make_shared<ValuesClock>();
    std::shared_ptr<TabControl> tabs;
    std::optional<std::string> contentUrl;
    OptBytes pageCertificate;
    std::vector<std::string> scripts;
    std::vector<std::string> errors;
    std::optional<VornCommand> screenDuringError;
    std::vector<std::string> questions;
    std::vector<std::string> prompts;
    std::vector<std::string> asked;
    std::deque<std::optional<std::string>> answers;
    std::map<std::string, std::string> store;
    std::vector<VornCoreBrowserVariable> written;
    VornReturnCode writeCode = VornReturnCode::VORN_RC_OK;
    bool consent = true;
    bool failRead = false;
    int cacheClears = 0;
    int reads = 0;

private:
    // What a group asks the dialog desk itself is answered and recorded as
    // the overrides above do: a text dialog from `answers`, a yes-or-no
    // question by `consent`, a card is closed and counted with the errors.
    class DeskAnswers : public Sleeper {
    public:
        explicit DeskAnswers(ValuesGui& gui) : gui_(gui) {}
        void sleepMillis(std::int64_t /*millis*/) override { gui_.answerDesk(); }

    private:
        ValuesGui& gui_;
    };
    void answerDesk() {
        const auto open = dialogs().getDialog();
        if (!open) {
            return;
        }
        if (open->find("vorn-text-input") != std::string::npos) {
            prompts.push_back(*open);
            if (answers.empty()) {
                dialogs().closeOpenDialog(false);
                return;
            }
            dialogs().setAnswer(1);
            dialogs().setAnswerStr(answers.front());
            answers.pop_front();
        } else if (context().getButton(0) && context().getButton(1)) {
            questions.push_back(*open);
            dialogs().setAnswer(consent ? 1 : 0);
        } else {
            errors.push_back("card " + *open);
            screenDuringError = context().getScreenType();
        }
        dialogs().closeOpenDialog(true);
    }

    std::shared_ptr<ServerCommands> commands_;
    std::shared_ptr<VornCoreSystemIO> previousClock_;
    std::vector<std::function<void()>> deferred_;
};

}  // namespace vorn::test
