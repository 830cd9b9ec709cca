#include "app/forms/StateMachineCustom.h"

#include "foundation/log/Log.h"
#include "foundation/text/Utf8.h"
#include "platform/display/Display.h"

namespace vorn {
namespace {

constexpr const char* kTag = "StateMachineCustom";
constexpr const char* kOrientationMarker = "StateMachineCustom.orientationListener";

// Characters as the stored titles count them: UTF-16 units.
std::size_t unitLength(const std::string& text) { return Utf8::toUtf16(text, Utf8::Surrogates::Accept).size(); }

}  // namespace

void StateMachineCustom::registerControllers() {}

void StateMachineCustom::registerController(const std::string& formName, ControllerFactory factory) {
    if (!controllerClasses_) {
        controllerClasses_.emplace();
    }
    (*controllerClasses_)[formName] = std::move(factory);
}

void StateMachineCustom::initVars(const std::shared_ptr<Resources>&) {
    if (!controllerClasses_) {
        controllerClasses_.emplace();
        registerControllers();
    }
}

std::shared_ptr<FormController> StateMachineCustom::getController() { return currentController_; }

std::optional<std::vector<std::uint8_t>> StateMachineCustom::fetchImage(const std::string& name) {
    std::shared_ptr<Resources> resources = fetchResourceFile();
    return resources ? resources->getImage(name) : std::nullopt;
}

void StateMachineCustom::setTransition(std::any transition) { transition_ = std::move(transition); }

std::shared_ptr<Form> StateMachineCustom::next(const std::string& formName) { return next(formName, std::any(), nullptr, 2); }

std::shared_ptr<Form> StateMachineCustom::next(const std::string& formName, int unused) {
    return next(formName, std::any(), nullptr, unused);
}

std::shared_ptr<Form> StateMachineCustom::next(const std::string& formName, std::any transition) {
    return next(formName, std::move(transition), nullptr, 2);
}

std::shared_ptr<Form> StateMachineCustom::next(const std::string& formName, std::any transition, int unused) {
    return next(formName, std::move(transition), nullptr, unused);
}

std::shared_ptr<Form> StateMachineCustom::next(const std::string& formName, std::any transition,
                                               std::shared_ptr<LifeCycleFormConsumer> consumer, int) {
    setTransition(std::move(transition));
    setConsumer(std::move(consumer));
    return showForm(formName, nullptr);
}

std::shared_ptr<Form> StateMachineCustom::showForm(std::string_view formName, std::shared_ptr<Command> source) {
    if (onExitConsumed(EXIT_FORWARD, currentController_)) {
        return nullptr;
    }
    return StateMachineBase::showForm(formName, std::move(source));
}

void StateMachineCustom::back(std::shared_ptr<Component> source) {
    if (onExitConsumed(backByCommand_ ? EXIT_BACK_COMMAND : EXIT_BACK, currentController_)) {
        return;
    }
    StateMachineBase::back(std::move(source));
}

void StateMachineCustom::back(std::shared_ptr<Component> source, bool byCommand) {
    backByCommand_ = byCommand;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{backByCommand_};
    back(std::move(source));
}

void StateMachineCustom::forceBack(const std::optional<std::string>& destination) {
    if (destination) {
        setBackDestination(*destination);
    }
    UIBuilder::back(nullptr);
}

void StateMachineCustom::setBackDestination(std::string formName) { StateMachineBase::setBackDestination(std::move(formName)); }

std::shared_ptr<Resources> StateMachineCustom::fetchResourceFile() { return StateMachineBase::fetchResourceFile(); }

void StateMachineCustom::setBackCommand(Form& form, std::shared_ptr<Command> command) {
    auto wrapped = std::make_shared<Command>(command ? command->getCommandName() : std::nullopt,
                                             [this](ActionEvent& event) { back(event.getComponent(), true); });
    StateMachineBase::setBackCommand(form, std::move(wrapped));
}

bool StateMachineCustom::allowBackTo(std::string_view) {
    std::shared_ptr<FormController> controller = getController();
    return !controller || controller->allowBackTo();
}

void StateMachineCustom::exitForm(Form&) {}

std::shared_ptr<FormController> StateMachineCustom::getOrCreateController(Form& form) {
    Log::d(kTag, "Get or create controller: " + (currentController_ ? currentController_->simpleName() : "null") + " " +
                     form.getName().value_or("null"));
    if (currentController_ && currentController_->servedForm() == &form) {
        return currentController_;
    }
    if (currentController_) {
        std::shared_ptr<Form> old = currentController_->getForm();
        Log::d(kTag, "On exit: " + (old ? old->getName().value_or("null") : "null"));
        previousController_ = currentController_;
        currentController_->onExit();
    }
    currentController_ = createController(form);
    return currentController_;
}

std::shared_ptr<FormController> StateMachineCustom::createController(Form& form) {
    std::shared_ptr<FormController> controller;
    const std::string name = form.getName().value_or("");
    ControllerFactory factory;
    if (controllerClasses_) {
        if (auto registered = controllerClasses_->find(name); registered != controllerClasses_->end()) {
            factory = registered->second;
        }
    }
    if (factory) {
        try {
            controller = factory();
        } catch (const std::exception& error) {
            Log::e(kTag, error.what(), error);
        }
    } else {
        Log::d(kTag, "No controller registered for form: " + name);
    }
    if (!controller) {
        // Every later step expects a controller: a neutral one serves the form.
        controller = std::make_shared<FormController>();
    }
    form.putClientProperty(FormController::CONSUMER_KEY,
                           pendingConsumer_ ? std::any(pendingConsumer_) : std::any());
    pendingConsumer_.reset();
    controller->setController(this);
    controller->setForm(std::static_pointer_cast<Form>(form.shared_from_this()));
    return controller;
}

std::shared_ptr<StateMachineCustom::LifeCycleFormConsumer> StateMachineCustom::consumerOf(
    const std::shared_ptr<FormController>& controller) const {
    std::shared_ptr<Form> form = controller->getForm();
    if (!form) {
        return nullptr;
    }
    std::any value = form->getClientProperty(FormController::CONSUMER_KEY);
    if (const auto* consumer = std::any_cast<std::shared_ptr<LifeCycleFormConsumer>>(&value)) {
        return *consumer;
    }
    return nullptr;
}

bool StateMachineCustom::onShowConsumed(const std::shared_ptr<FormController>& controller) {
    Log::d(kTag, "On show consumed");
    if (!controller || consuming_) {
        consuming_ = false;
        return false;
    }
    std::shared_ptr<LifeCycleFormConsumer> consumer = consumerOf(controller);
    consuming_ = true;
    const bool consumed = consumer && consumer->consumeShow(*controller->getForm());
    consuming_ = false;
    return consumed;
}

bool StateMachineCustom::onExitConsumed(int exitReason, const std::shared_ptr<FormController>& controller) {
    if (!controller || consuming_) {
        consuming_ = false;
        return false;
    }
    std::shared_ptr<LifeCycleFormConsumer> consumer = consumerOf(controller);
    consuming_ = true;
    const bool consumed = consumer && consumer->consumeExit(exitReason, *controller->getForm());
    consuming_ = false;
    return consumed;
}

void StateMachineCustom::beforeShow(Form& form) {
    Log::d(kTag, "Before show: " + form.getName().value_or("null"));
    if (transition_.has_value()) {
        getOrCreateController(form)->setFormProperty(FormController::CLIENT_PROP, transition_);
        transition_.reset();
    }
    // One listener per form, however often it is shown.
    if (!form.getClientProperty(kOrientationMarker).has_value()) {
        form.putClientProperty(kOrientationMarker, true);
        form.addOrientationListener([this] {
            if (std::shared_ptr<FormController> controller = getController()) {
                auto display = Display::ref.get();
                controller->orientationChanged(display && display->isPortrait());
            }
        });
    }
    if (!onShowConsumed(getOrCreateController(form))) {
        getController()->beforeShow();
    }
    handleCommands(form);
    StateMachineBase::beforeShow(form);
}

void StateMachineCustom::postShow(Form& form) {
    Log::d(kTag, "After show: " + form.getName().value_or("null"));
    if (std::shared_ptr<FormController> controller = getController()) {
        controller->afterShow();
    }
    StateMachineBase::postShow(form);
}

void StateMachineCustom::handleCommands(Form& form) {
    form.removeAllCommands();
    const bool allowBack = getController()->allowBackFrom();
    const std::shared_ptr<Command>& back = form.getBackCommand();
    if ((!back || !back->isEnabled() || !back->getCommandName() || back->getCommandName()->empty()) && allowBack) {
        setBackCommand(form, std::make_shared<Command>(std::string("back")));
    }
    if (form.getBackCommand() && !allowBack) {
        form.setBackCommand(nullptr);
    }
    if (const std::shared_ptr<Command>& kept = form.getBackCommand();
        kept && kept->getCommandName() && unitLength(*kept->getCommandName()) > 12) {
        kept->setCommandName(std::string("back"));
    }
    removeEmptyCommands(form);
}

void StateMachineCustom::removeEmptyCommands(Form& form) {
    const std::shared_ptr<Command> back = form.getBackCommand();
    std::vector<std::shared_ptr<Command>> kept;
    for (const auto& command : form.commands()) {
        if (isNonEmpty(command)) {
            kept.push_back(command);
        }
    }
    form.removeAllCommands();
    form.setBackCommand(isNonEmpty(back) ? back : nullptr);
    for (auto& command : kept) {
        form.addCommand(std::move(command));
    }
}

bool StateMachineCustom::isNonEmpty(const std::shared_ptr<Command>& command) {
    if (!command || !command->getCommandName()) {
        return false;
    }
    const std::string& name = *command->getCommandName();
    return name.find_first_not_of(" \t\n\r\f\v") != std::string::npos;
}

FormState StateMachineCustom::getFormState(Form& form) {
    FormState state = StateMachineBase::getFormState(form);
    if (std::any data = form.getClientProperty(FormController::CLIENT_PROP); data.has_value()) {
        state.put(FormController::CLIENT_PROP, std::move(data));
    }
    if (std::any consumer = form.getClientProperty(FormController::CONSUMER_KEY); consumer.has_value()) {
        state.put(FormController::CONSUMER_KEY, std::move(consumer));
    }
    if (std::shared_ptr<FormController> controller = getController()) {
        controller->saveFormState(state);
    }
    return state;
}

void StateMachineCustom::setFormState(Form& form, FormState& state) {
    std::any data = state.get(FormController::CLIENT_PROP);
    if (data.has_value()) {
        if (const auto* scope = std::any_cast<std::shared_ptr<Data>>(&data); scope && *scope) {
            (*scope)->cutOf(form.getName().value_or(""));
        }
        form.putClientProperty(FormController::CLIENT_PROP, data);
    }
    std::any consumer = state.get(FormController::CONSUMER_KEY);
    const auto* typed = std::any_cast<std::shared_ptr<LifeCycleFormConsumer>>(&consumer);
    pendingConsumer_ = typed ? *typed : nullptr;
    if (!state.remove(FormController::REFRESH_KEY)) {
        if (std::shared_ptr<FormController> leaving = getController()) {
            leaving->onBack(backByCommand_);
        }
        getOrCreateController(form)->fromBack(backByCommand_);
    }
    getOrCreateController(form)->loadFormState(state);
}

}  // namespace vorn
