#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/forms/AppFormController.h"
#include "app/forms/MainController.h"

namespace vorn {

// A controller that writes every hook into the trace as "<label>#<n> <hook>",
// n counting the controllers made for that label. Its back command and back
// rule can be set before it is made.
class TraceController : public AppFormController, public MainController::LoginButtonHandler {
public:
    struct BackSetup {
        bool replace = false;
        std::shared_ptr<Command> back;
        bool allowBackFrom = true;
    };

    TraceController(Trace& trace, std::string label, int number, BackSetup setup)
        : trace_(trace), id_(std::move(label) + "#" + std::to_string(number)), setup_(std::move(setup)) {}

    void fromBack(bool byCommand) override { add(std::string("fromBack(") + (byCommand ? "true" : "false") + ")"); }
    void beforeShow() override {
        add("beforeShow");
        if (setup_.replace) {
            getForm()->setBackCommand(setup_.back);
        }
    }
    void afterShow() override { add("afterShow"); }
    void onBack(bool byCommand) override { add(std::string("onBack(") + (byCommand ? "true" : "false") + ")"); }
    void onExit() override { add("onExit"); }
    void saveFormState(FormState&) override { add("saveFormState"); }
    void loadFormState(FormState&) override { add("loadFormState"); }
    bool allowBackFrom() override { return setup_.allowBackFrom; }
    void loginButtonCmd() override { add("loginButtonCmd"); }

private:
    void add(const std::string& hook) { trace_.add(id_ + " " + hook); }
    Trace& trace_;
    std::string id_;
    BackSetup setup_;
};

// The main controller with tracing controllers for both forms.
class TraceMachine : public MainController {
public:
    static Trace* trace;
    static TraceController::BackSetup nextSetup;

    void registerControllers() override {
        registerController("InitSplash", [this] { return make("splash"); });
        registerController("HtmlForm", [this] { return make("main"); });
    }
    using StateMachineCustom::removeEmptyCommands;

private:
    std::shared_ptr<FormController> make(const std::string& label) {
        int& count = label == "splash" ? splashes_ : mains_;
        return std::make_shared<TraceController>(*trace, label, ++count, std::exchange(nextSetup, {}));
    }
    int splashes_ = 0;
    int mains_ = 0;
};

}  // namespace vorn
