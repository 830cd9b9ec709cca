#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/Resources.h"
#include "platform/display/UIBuilder.h"

namespace vorn {

// The roots of the screen resource, in the order every dispatcher compares them.
#define VORN_SCREEN_ROOTS(X)           \
    X(ImageButtonWithRadio)            \
    X(HtmlForm)                        \
    X(InitSplash)                      \
    X(CenterTransparentButtonConatiner) \
    X(ExplanationContainer)

// The named components with find operations.
#define VORN_SCREEN_COMPONENTS(X)       \
    X(LoginMainContainer)               \
    X(Container1)                       \
    X(CenterTransparentButtonConatiner) \
    X(RadioContainer)                   \
    X(FakeLogin)                        \
    X(ImageContainer)                   \
    X(LoginButton)                      \
    X(URLInput)                         \
    X(ImageButton)                      \
    X(Container)                        \
    X(CentralOuterContainer)            \
    X(ExplanationLabel)                 \
    X(LoginGroup)                       \
    X(ScanButton)                       \
    X(RealLogin)                        \
    X(LoginTab)                         \
    X(ScanPreviewContainer)             \
    X(RadioButton)                      \
    X(ExplanationLabel2)                \
    X(CentralContainer)                 \
    X(TransparentOuterContainer)        \
    X(ImageButtonWithRadio)             \
    X(ScanButtonContainer)              \
    X(ExplanationContainer)

// The base of the screen state machine over the application's screen
// resource "/theme", which is described here in code: its five roots and
// their named components. It starts the application (component classes,
// resource, theme, first form), offers a pair of find operations per named
// component, and turns the builder's callbacks into one empty hook per root
// and one empty handler per component action. Dispatch thread only.
//
// Subclasses' overrides must be in effect when the application starts, so a
// machine is made and started in one step by `create`.
class StateMachineBase : public UIBuilder {
public:
    enum class Root {
#define VORN_ROOT_ENUM(name) name,
        VORN_SCREEN_ROOTS(VORN_ROOT_ENUM)
#undef VORN_ROOT_ENUM
    };

    // Makes the machine and starts it with `startApp(resources, path, loadTheme)`.
    template <class Machine, class... Args>
    static std::shared_ptr<Machine> create(std::shared_ptr<Resources> resources, const std::string& path,
                                           bool loadTheme, Args&&... args) {
        auto machine = std::make_shared<Machine>(std::forward<Args>(args)...);
        machine->startApp(std::move(resources), path, loadTheme);
        return machine;
    }

    // The code description of the screen resource.
    static std::shared_ptr<Resources> screenResource();
    // The root a name stands for; none for other names and for none.
    static std::optional<Root> rootOf(const std::optional<std::string>& name);

    // Returns the first form shown. A path ending in ".res" is opened as a
    // plain resource with a warning line on standard output. A resource that
    // cannot be opened raises IllegalArgumentException.
    std::shared_ptr<Form> startApp(std::shared_ptr<Resources> resources, const std::string& resourcePath,
                                   bool loadTheme);
    virtual std::string getFirstFormName();
    // The first form's container, built and not shown.
    std::shared_ptr<Container> createWidget(std::shared_ptr<Resources> resources, const std::string& resourcePath,
                                            bool loadTheme);
    virtual void initTheme(const std::shared_ptr<Resources>& resources);
    virtual void initVars();
    virtual void initVars(const std::shared_ptr<Resources>& resources);

    // The builder's callbacks, dispatched to the per-root hooks.
    void exitForm(Form& form) override;
    void beforeShow(Form& form) override;
    void beforeShowContainer(Container& container) override;
    void postShow(Form& form) override;
    void postShowContainer(Container& container) override;
    void onCreateRoot(std::optional<std::string_view> rootName) override;
    FormState getFormState(Form& form) override;
    void setFormState(Form& form, FormState& state) override;
    void handleComponentAction(Component& component, ActionEvent& event) override;

    // find<Name>(root) searches the tree; find<Name>() the current form, then
    // the container being shown.
#define VORN_FIND_DECL(name)                                                  \
    virtual std::shared_ptr<Component> find##name(const std::shared_ptr<Component>& root); \
    virtual std::shared_ptr<Component> find##name();
    VORN_SCREEN_COMPONENTS(VORN_FIND_DECL)
#undef VORN_FIND_DECL

    // The per-root hooks, all empty here.
#define VORN_HOOK_DECL(name)                                  \
    virtual void exit##name(Form& form);                      \
    virtual void before##name(Form& form);                    \
    virtual void beforeContainer##name(Container& container); \
    virtual void post##name(Form& form);                      \
    virtual void postContainer##name(Container& container);   \
    virtual void onCreate##name();                            \
    virtual void getState##name(Form& form, FormState& state); \
    virtual void setState##name(Form& form, FormState& state);
    VORN_SCREEN_ROOTS(VORN_HOOK_DECL)
#undef VORN_HOOK_DECL

    // The component actions, all empty here.
    virtual void onImageButtonWithRadio_ImageButtonAction(Component& component, ActionEvent& event);
    virtual void onImageButtonWithRadio_RadioButtonAction(Component& component, ActionEvent& event);
    virtual void onHtmlForm_URLInputAction(Component& component, ActionEvent& event);
    virtual void onHtmlForm_LoginButtonAction(Component& component, ActionEvent& event);
    virtual void onHtmlForm_ScanButtonAction(Component& component, ActionEvent& event);

    std::shared_ptr<Container> containerBeingShown() const { return containerBeingShown_.lock(); }

protected:
    // The resource behind a path; none for an unknown one.
    virtual std::shared_ptr<Resources> openResource(const std::string& resourcePath);

private:
    std::shared_ptr<Component> findInCurrent(std::string_view name);
    void registerComponentClasses();

    std::weak_ptr<Container> containerBeingShown_;
};

}  // namespace vorn
