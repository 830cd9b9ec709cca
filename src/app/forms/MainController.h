#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/forms/StateMachineCustom.h"
#include "app/forms/UICallback.h"

namespace vorn {

// The application's screen state machine, one per process: it names the two
// forms and their controllers, styles the theme, resumes and stops the
// screens with the application, keeps the listeners that hear about a
// resume, and offers the application's UI callback. Dispatch thread only,
// except `getUiCallback` and `getInstance`.
class MainController : public StateMachineCustom {
public:
    class ActionListener {
    public:
        virtual ~ActionListener() = default;
        virtual void onResume() = 0;
    };
    // What the login button of the main form calls on the main form's controller.
    class LoginButtonHandler {
    public:
        virtual ~LoginButtonHandler() = default;
        virtual void loginButtonCmd() = 0;
    };

    static constexpr const char* TAG = "MainController";

    // Makes the machine over the resource, shows the first form, then logs
    // and becomes the instance (absent while the first form is shown).
    template <class Machine = MainController>
    static std::shared_ptr<Machine> create(const std::string& resourcePath) {
        auto machine = StateMachineBase::create<Machine>(nullptr, resourcePath, true);
        machine->becomeInstance();
        return machine;
    }
    static std::shared_ptr<MainController> getInstance();
    // Forgets the instance (the application's end, and tests).
    static void clearInstance();

    void initVars(const std::shared_ptr<Resources>& resources) override;
    using StateMachineCustom::initVars;
    void registerControllers() override;
    std::string getFirstFormName() override;
    void beforeShow(Form& form) override;
    std::shared_ptr<FormController> getController() override;
    using StateMachineCustom::getController;
    std::shared_ptr<Component> findScanButton(const std::shared_ptr<Component>& root) override;
    std::shared_ptr<Component> findCentralContainer(const std::shared_ptr<Component>& root) override;
    using StateMachineBase::findCentralContainer;
    using StateMachineBase::findScanButton;
    void onHtmlForm_LoginButtonAction(Component& component, ActionEvent& event) override;

    // On every start after the first: the main form is shown again after the
    // current event and the listeners hear of it. Ignored while the start-up
    // wiring runs (the first form is still on screen): the splash moves on
    // by itself.
    virtual void onResume();
    virtual void onStop();
    void willRotateToInterfaceOrientation();
    void didRotateFromInterfaceOrientation();

    static UICallback& getUiCallback();
    // A listener is kept once, however often it is added.
    static void addActionListener(ActionListener* listener);
    static void removeActionListener(ActionListener* listener);
    static std::size_t listenerCount();

protected:
    void resetBackground(const std::shared_ptr<Resources>& resources, bool full);
    // The theme of the application's colour, when the settings name one.
    virtual std::optional<std::string> colorThemeName() const;
    void printInfo() const;

private:
    void becomeInstance();
};

}  // namespace vorn
