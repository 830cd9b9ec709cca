#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "app/forms/Data.h"
#include "platform/display/Form.h"
#include "platform/display/FormState.h"
#include "vocabulary/errors/ClassCastException.h"

namespace vorn {

class StateMachineCustom;

// The base of every form controller: the state machine and the form it
// serves, empty lifecycle hooks, the back rules, form properties and the
// conversation data (a `Data` under the form's client property
// "^^CLIENT_PROP"). Controllers are made by the state machine and live on
// the dispatch thread.
class FormController : public std::enable_shared_from_this<FormController> {
public:
    static constexpr const char* CLIENT_PROP = "^^CLIENT_PROP";
    static constexpr const char* CONSUMER_KEY = "^^consumerKey";
    static constexpr const char* REFRESH_KEY = "^^refreshKey";

    FormController() = default;
    virtual ~FormController() = default;
    FormController(const FormController&) = delete;
    FormController& operator=(const FormController&) = delete;

    virtual void setController(StateMachineCustom* controller) { controller_ = controller; }
    virtual void setForm(std::shared_ptr<Form> form) { form_ = std::move(form); }
    virtual std::shared_ptr<Form> getForm() const { return form_; }
    // The form served, for the machine's test whether it is still this one's.
    const Form* servedForm() const { return form_.get(); }

    virtual void fromBack(bool byCommand);
    virtual void beforeShow();
    virtual void afterShow();
    virtual void onBack(bool byCommand);
    virtual void onExit();
    // Logs, under the controller class's name, the new orientation.
    virtual void orientationChanged(bool portrait);
    virtual bool allowBackTo();
    virtual bool allowBackFrom();
    virtual void saveFormState(FormState& state);
    virtual void loadFormState(FormState& state);

    virtual bool containsFormProperty(const std::string& key) const;
    // Empty when the form has no such property.
    virtual std::any getFormProperty(const std::string& key) const;
    virtual std::shared_ptr<Data> getConversationData() const;
    virtual std::shared_ptr<Data> removeConversationData();
    virtual void setFormProperty(const std::string& key, std::any value);
    virtual std::any removeConversationProperty(const std::string& key);
    virtual void setConversationProperty(const std::string& key, std::any value);
    virtual void setConversationProperties(const Data* data);
    virtual std::any getConversationProperty(const std::string& key) const;
    virtual bool containsConversationProperty(const std::string& key) const;
    virtual void setBackDestination(const std::string& formName);
    // Rebuilds the form in place: a new copy with the same back command and
    // state, shown at once without animation.
    virtual void refreshForm();

    // The form property as T: a default T when absent, ClassCastException
    // when it holds another type.
    template <class T>
    T getFormProperty(const std::string& key) const {
        std::any value = getFormProperty(key);
        if (!value.has_value()) {
            return T{};
        }
        if (const T* typed = std::any_cast<T>(&value)) {
            return *typed;
        }
        throw ClassCastException("Form property " + key + " is of another type");
    }
    // The conversation property as T; none when absent or of another type.
    template <class T>
    std::optional<T> getConversationProperty(const std::string& key) const {
        std::any value = getConversationProperty(key);
        if (const T* typed = std::any_cast<T>(&value)) {
            return *typed;
        }
        return std::nullopt;
    }
    // The state machine as T; ClassCastException for another type.
    template <class T>
    T& ctrl() const {
        if (auto* typed = dynamic_cast<T*>(controller_)) {
            return *typed;
        }
        throw ClassCastException("The state machine is of another type");
    }

    // The simple name of the controller's own class.
    std::string simpleName() const;

protected:
    StateMachineCustom* machine() const { return controller_; }

private:
    StateMachineCustom* controller_ = nullptr;
    std::shared_ptr<Form> form_;
};

}  // namespace vorn
