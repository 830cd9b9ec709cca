#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/forms/FormController.h"
#include "app/forms/StateMachineBase.h"

namespace vorn {

// The screen state machine: pairs each form shown with one controller made
// from a registry by the form's name and drives it through the form's life;
// lets a consumer attached to a form take over its showing or leaving;
// carries a transition object and the conversation data between forms;
// normalises every form's commands (above all its back command) and routes
// back commands through its own back navigation. Dispatch thread only.
class StateMachineCustom : public StateMachineBase {
public:
    // Takes over the showing or the leaving of its form. Exit reasons: 0 back
    // by a back command, 1 any other back, 2 forward.
    class LifeCycleFormConsumer {
    public:
        virtual ~LifeCycleFormConsumer() = default;
        virtual bool consumeShow(Form& form) = 0;
        virtual bool consumeExit(int exitReason, Form& form) = 0;
    };
    using ControllerFactory = std::function<std::shared_ptr<FormController>()>;

    static constexpr int EXIT_BACK_COMMAND = 0;
    static constexpr int EXIT_BACK = 1;
    static constexpr int EXIT_FORWARD = 2;

    StateMachineCustom() = default;

    virtual void registerControllers();
    // A second registration of a name replaces the first.
    virtual void registerController(const std::string& formName, ControllerFactory factory);
    virtual std::shared_ptr<FormController> getController();
    // The current controller as T; ClassCastException for another type.
    template <class T>
    T& getController() {
        if (auto* typed = dynamic_cast<T*>(getController().get())) {
            return *typed;
        }
        throw ClassCastException("The current controller is of another type");
    }
    virtual std::optional<std::vector<std::uint8_t>> fetchImage(const std::string& name);
    virtual void setTransition(std::any transition);

    virtual std::shared_ptr<Form> next(const std::string& formName);
    virtual std::shared_ptr<Form> next(const std::string& formName, int unused);
    virtual std::shared_ptr<Form> next(const std::string& formName, std::any transition);
    virtual std::shared_ptr<Form> next(const std::string& formName, std::any transition, int unused);
    virtual std::shared_ptr<Form> next(const std::string& formName, std::any transition,
                                       std::shared_ptr<LifeCycleFormConsumer> consumer, int unused);
    using UIBuilder::back;
    void back(std::shared_ptr<Component> source) override;
    virtual void back(std::shared_ptr<Component> source, bool byCommand);
    // Back without asking any consumer, to the destination when one is given.
    virtual void forceBack(const std::optional<std::string>& destination);

    void setBackDestination(std::string formName) override;
    std::shared_ptr<Resources> fetchResourceFile() override;
    FormState getFormState(Form& form) override;
    void setFormState(Form& form, FormState& state) override;
    void setBackCommand(Form& form, std::shared_ptr<Command> command) override;
    bool allowBackTo(std::string_view formName) override;
    std::shared_ptr<Form> showForm(std::string_view formName, std::shared_ptr<Command> source) override;
    void exitForm(Form& form) override;
    void beforeShow(Form& form) override;
    void postShow(Form& form) override;
    void initVars(const std::shared_ptr<Resources>& resources) override;
    using StateMachineBase::initVars;

    bool isBackByCommand() const { return backByCommand_; }

protected:
    std::shared_ptr<FormController> getOrCreateController(Form& form);
    std::shared_ptr<FormController> createController(Form& form);
    bool onShowConsumed(const std::shared_ptr<FormController>& controller);
    bool onExitConsumed(int exitReason, const std::shared_ptr<FormController>& controller);
    void handleCommands(Form& form);
    void removeEmptyCommands(Form& form);
    static bool isNonEmpty(const std::shared_ptr<Command>& command);
    void setConsumer(std::shared_ptr<LifeCycleFormConsumer> consumer) { pendingConsumer_ = std::move(consumer); }

private:
    std::shared_ptr<LifeCycleFormConsumer> consumerOf(const std::shared_ptr<FormController>& controller) const;

    std::any transition_;
    bool consuming_ = false;
    std::shared_ptr<LifeCycleFormConsumer> pendingConsumer_;
    std::optional<std::map<std::string, ControllerFactory>> controllerClasses_;
    std::shared_ptr<FormController> currentController_;
    std::shared_ptr<FormController> previousController_;  // alive while its own call may still run
    bool backByCommand_ = false;
};

}  // namespace vorn
