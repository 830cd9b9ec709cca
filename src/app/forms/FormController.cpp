/*
 * Gives form controllers their default behaviour and their access to data kept on the form.
 * Conversation values live in a Data object held as a client property of the form, so they belong
 * to the form rather than to the controller. The conversation methods start from
 * getConversationData and change the shared object in place. refreshForm swaps the form for a
 * newly built one through the state machine.
 */
#include "app/forms/FormController.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "app/forms/StateMachineCustom.h"
#include "foundation/log/Log.h"
#include "platform/display/Transition.h"

namespace vorn {

// The lifecycle hooks do nothing here, so a subclass overrides just those it needs and does not
// have to call the base.
void FormController::fromBack(bool) {}
void FormController::beforeShow() {}
void FormController::afterShow() {}
void FormController::onBack(bool) {}
void FormController::onExit() {}

void FormController::orientationChanged(bool portrait) {
    Log::d(simpleName(), std::string("Orientation changed to portrait? ") + (portrait ? "true" : "false"));
}

bool FormController::allowBackTo() { return true; }
bool FormController::allowBackFrom() { return true; }
void FormController::saveFormState(FormState&) {}
void FormController::loadFormState(FormState&) {}

bool FormController::containsFormProperty(const std::string& key) const {
    // A property that holds an empty any counts as absent.
    return form_ && form_->getClientProperty(key).has_value();
}

std::any FormController::getFormProperty(const std::string& key) const {
    return form_ ? form_->getClientProperty(key) : std::any();
}

std::shared_ptr<Data> FormController::getConversationData() const {
    std::any value = getFormProperty(CLIENT_PROP);
    // The pointer form of any_cast yields null for an empty value or another type, so both end as
    // "no data" instead of an exception. The match is exact: the property must hold a
    // std::shared_ptr<Data>.
    if (const auto* data = std::any_cast<std::shared_ptr<Data>>(&value)) {
        return *data;
    }
    return nullptr;
}

std::shared_ptr<Data> FormController::removeConversationData() {
    std::shared_ptr<Data> data = getConversationData();
    // The form lets go of the data, while the returned pointer keeps it alive for the caller.
    setFormProperty(CLIENT_PROP, std::any());
    return data;
}

void FormController::setFormProperty(const std::string& key, std::any value) {
    if (form_) {
        form_->putClientProperty(key, std::move(value));
    }
}

std::any FormController::removeConversationProperty(const std::string& key) {
    std::shared_ptr<Data> data = getConversationData();
    if (!data) {
        return {};
    }
    std::any removed = data->remove(key);
    // isEmpty looks at the enclosing scopes too, so the property is cleared when the whole chain
    // is empty. The next set call then starts a new Data.
    if (data->isEmpty()) {
        setFormProperty(CLIENT_PROP, std::any());
    }
    return removed;
}

void FormController::setConversationProperty(const std::string& key, std::any value) {
    std::shared_ptr<Data> data = getConversationData();
    if (!data) {
        data = std::make_shared<Data>();
        // Stored before the value is set; both pointers share one object, so the set below is seen
        // through the form. Without a form nothing is stored and the value ends with this call.
        setFormProperty(CLIENT_PROP, data);
    }
    data->set(key, std::move(value));
}

void FormController::setConversationProperties(const Data* other) {
    std::shared_ptr<Data> data = getConversationData();
    if (!data) {
        data = std::make_shared<Data>();
        setFormProperty(CLIENT_PROP, data);
    }
    // A null argument adds nothing, but the Data created above stays on the form.
    data->merge(other);
}

std::any FormController::getConversationProperty(const std::string& key) const {
    std::shared_ptr<Data> data = getConversationData();
    return data ? data->get(key) : std::any();
}

bool FormController::containsConversationProperty(const std::string& key) const {
    std::shared_ptr<Data> data = getConversationData();
    return data && data->contains(key);
}

void FormController::setBackDestination(const std::string& formName) {
    if (controller_) {
        controller_->setBackDestination(formName);
    }
}

void FormController::refreshForm() {
    if (!controller_ || !form_) {
        return;
    }
    const std::shared_ptr<FormController> self = shared_from_this();  // the machine replaces this controller
    StateMachineCustom& machine = *controller_;
    const std::shared_ptr<Form> old = form_;
    const std::shared_ptr<Command> back = old->getBackCommand();
    // The cast gives null when the container is not a form, and the throw then comes before the
    // old form has been changed.
    auto fresh = std::dynamic_pointer_cast<Form>(
        machine.createContainer(machine.fetchResourceFile(), old->getName().value_or("")));
    if (!fresh) {
        throw ClassCastException("Not a form: " + old->getName().value_or(""));
    }
    if (back) {
        machine.setBackCommand(*fresh, back);
        // The back command joins the new command list just when the old form listed it too. It
        // goes at the end, and the break keeps it from being added twice.
        for (const auto& command : old->commands()) {
            if (command == back) {
                fresh->addCommand(back, fresh->getCommandCount());
                break;
            }
        }
    }
    FormState state = machine.getFormState(*old);
    struct Marker {};
    // The marker travels with the copied state, so whoever receives that state can tell a refresh
    // from a normal show.
    state.put(REFRESH_KEY, Marker{});
    machine.setFormState(*fresh, state);
    machine.beforeShow(*fresh);
    // Read after beforeShow, so transitions set there are the ones kept. Empty ones stand in
    // during show(), and the new form gets its own back afterwards for later navigation.
    const std::shared_ptr<Transition> in = fresh->getTransitionInAnimator();
    const std::shared_ptr<Transition> out = fresh->getTransitionOutAnimator();
    old->setTransitionInAnimator(Transition::createEmpty());
    old->setTransitionOutAnimator(Transition::createEmpty());
    fresh->setTransitionInAnimator(Transition::createEmpty());
    fresh->setTransitionOutAnimator(Transition::createEmpty());
    fresh->layoutContainer();
    fresh->show();
    machine.postShow(*fresh);
    fresh->setTransitionInAnimator(in);
    fresh->setTransitionOutAnimator(out);
}

std::string FormController::simpleName() const {
    // typeid of *this gives the class of the actual object, so a subclass logs under its own name.
    // For example "vorn::HtmlFormController" becomes "HtmlFormController".
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Copied into a string before the buffer is freed. If demangling fails, the mangled name is
    // used; the free below accepts null.
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    if (const auto colons = name.rfind("::"); colons != std::string::npos) {
        name.erase(0, colons + 2);
    }
    return name;
}

}  // namespace vorn
