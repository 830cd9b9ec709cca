/*
 * Describes the application's screens as a tree of named components and runs their life cycle by
 * name. startApp opens the description, applies a theme, builds the first form and shows it. From
 * then on each life-cycle event is matched to a screen root by the form's or container's name and
 * passed to that root's hook, and component actions are matched by root and component name. The
 * hooks are empty here, for subclasses to override. The finders search the current form and then
 * the container being shown, which the before-show methods record for that purpose.
 */
#include "app/forms/StateMachineBase.h"

#include <iostream>

#include "platform/display/Display.h"
#include "platform/display/UIManager.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

using Spec = Resources::ComponentSpec;

// Without children it describes a leaf; nested calls give the tree its shape.
Spec named(std::string type, std::string name, std::vector<Spec> children = {}) {
    Spec spec;
    spec.type = std::move(type);
    spec.name = std::move(name);
    spec.children = std::move(children);
    return spec;
}

// Only forms get a layout here; the other specs keep the default one.
Spec formSpec(std::string name, std::string layout, std::vector<Spec> children) {
    Spec spec = named("Form", std::move(name), std::move(children));
    spec.layout = std::move(layout);
    return spec;
}

// The application's screens. The splash shows its picture in the centre;
// the main form holds, below the web views the main form adds itself, the
// login area, whose only use left is hosting the camera preview.
std::shared_ptr<Resources> describeScreens() {
    // The names are keys, not labels: handleComponentAction compares them and the finders search
    // for them, so renaming a component here alone cuts it off from its action and its finder.
    auto resources = std::make_shared<Resources>();
    resources->addRoot(named("Container", "ImageButtonWithRadio",
                             {named("Container", "RadioContainer", {named("RadioButton", "RadioButton")}),
                              named("Button", "ImageButton")}));
    // ScanPreviewContainer stands next to LoginGroup inside LoginTab, not within it, so the
    // preview can be handled apart from the input and the buttons.
    resources->addRoot(formSpec(
        "HtmlForm", "BoxLayout",
        {named("Container", "LoginMainContainer",
               {named("Container", "CentralOuterContainer",
                      {named("Container", "CentralContainer",
                             {named("Container", "LoginTab",
                                    {named("ComponentGroup", "LoginGroup",
                                           {named("Container", "FakeLogin"),
                                            named("Container", "RealLogin",
                                                  {named("TextArea", "URLInput"),
                                                   named("Container", "Container1", {named("Button", "LoginButton")})}),
                                            named("Container", "ScanButtonContainer",
                                                  {named("Button", "ScanButton")})}),
                                     named("Container", "ScanPreviewContainer")})})})})}));
    // CentralOuterContainer and CentralContainer are also names in "HtmlForm", so what a search
    // for them finds depends on the root it starts from.
    resources->addRoot(formSpec("InitSplash", "BorderLayout",
                                {named("Container", "CentralOuterContainer",
                                       {named("Container", "CentralContainer", {named("Container", "ImageContainer")})})}));
    resources->addRoot(named("Container", "CenterTransparentButtonConatiner",
                             {named("Container", "TransparentOuterContainer", {named("Container", "Container")})}));
    resources->addRoot(named("Container", "ExplanationContainer",
                             {named("SpanLabel", "ExplanationLabel"), named("SpanLabel", "ExplanationLabel2")}));
    // The only theme, so initTheme picks it as the first; MainController::resetBackground asks for
    // it by this name.
    resources->addTheme("Theme", {{"name", "Theme"}});
    return resources;
}

}  // namespace

// Described once, on the first call, and shared by every machine that opens it, so a change made
// to the object shows in all of them.
std::shared_ptr<Resources> StateMachineBase::screenResource() {
    static const std::shared_ptr<Resources> resources = describeScreens();
    return resources;
}

std::optional<StateMachineBase::Root> StateMachineBase::rootOf(const std::optional<std::string>& name) {
    if (!name) {
        return std::nullopt;
    }
// For a list entry X this becomes a comparison with "X" that returns Root::X. The same list
// produces the cases of the dispatchers and the empty hooks below, so a root added to it takes
// part in all of them. A name outside the list gives none, and the dispatchers then call no hook.
#define VORN_ROOT_MATCH(root) \
    if (*name == #root) return Root::root;
    VORN_SCREEN_ROOTS(VORN_ROOT_MATCH)
#undef VORN_ROOT_MATCH
    return std::nullopt;
}

std::shared_ptr<Resources> StateMachineBase::openResource(const std::string& resourcePath) {
    // A view into the caller's string, so cutting the suffix copies nothing. "/theme.res" loses
    // four characters and becomes "/theme", which matches; "/theme" matches as it is, and other
    // paths give null.
    std::string_view path = resourcePath;
    if (path.ends_with(".res")) {
        path.remove_suffix(4);
    }
    return path == "/theme" ? screenResource() : nullptr;
}

// Every type named in describeScreens needs a factory here. ComponentGroup and SpanLabel are
// containers too, but carry their own type name, by which handleComponentAction tells them from a
// plain "Container".
void StateMachineBase::registerComponentClasses() {
    registerCustomComponent("Container", [] { return std::make_shared<vorn::Container>("Container"); });
    registerCustomComponent("ComponentGroup", [] { return std::make_shared<vorn::Container>("ComponentGroup"); });
    registerCustomComponent("Button", [] { return std::make_shared<Component>("Button"); });
    registerCustomComponent("Form", [] { return std::make_shared<Form>(); });
    registerCustomComponent("TextArea", [] { return std::make_shared<Component>("TextArea"); });
    registerCustomComponent("RadioButton", [] { return std::make_shared<Component>("RadioButton"); });
    registerCustomComponent("SpanLabel", [] { return std::make_shared<vorn::Container>("SpanLabel"); });
}

// Called with no resources and loadTheme set, it opens the path, applies the theme and shows the
// form through showForm. With loadTheme unset and no resources it takes the second half, which
// applies no theme and builds and shows the form itself.
std::shared_ptr<Form> StateMachineBase::startApp(std::shared_ptr<Resources> resources, const std::string& resourcePath,
                                                 bool loadTheme) {
    initVars();
    registerComponentClasses();
    if (loadTheme) {
        if (!resources) {
            // Only a warning: openResource drops the suffix, so the start goes on.
            if (resourcePath.ends_with(".res")) {
                std::cout << "Warning: you should construct the state machine without the .res extension to allow "
                             "theme overlays\n";
            }
            resources = openResource(resourcePath);
        }
        if (!resources) {
            throw IllegalArgumentException("Screen resource not found: " + resourcePath);
        }
        initTheme(resources);
    }
    if (resources) {
        setResourceFilePath(resourcePath);
        setResourceFile(resources);
        // Runs before the form is built, so theme changes a subclass makes here, as MainController
        // does, are in place for the first form.
        initVars(resources);
        return showForm(getFirstFormName(), nullptr);
    }
    resources = openResource(resourcePath);
    setResourceFilePath(resourcePath);
    setResourceFile(resources);
    // The cast gives null both when nothing was built and when the root is a container but not a
    // form.
    auto form = std::dynamic_pointer_cast<Form>(createContainer(resources, getFirstFormName()));
    if (!form) {
        throw IllegalArgumentException("The first form is no form: " + getFirstFormName());
    }
    initVars(fetchResourceFile());
    // This path does not use showForm, so the hooks are called by hand; beforeShow has to come
    // before show and postShow after it.
    beforeShow(*form);
    form->show();
    postShow(*form);
    return form;
}

std::string StateMachineBase::getFirstFormName() { return "InitSplash"; }

// Builds the splash tree and returns it without showing it. The root name is fixed, so overriding
// getFirstFormName has no effect here, and the initVars that takes resources is not called.
std::shared_ptr<Container> StateMachineBase::createWidget(std::shared_ptr<Resources> resources,
                                                          const std::string& resourcePath, bool loadTheme) {
    initVars();
    registerComponentClasses();
    if (loadTheme) {
        if (!resources) {
            resources = openResource(resourcePath);
        }
        initTheme(resources);
    }
    return createContainer(resources ? resources : openResource(resourcePath), "InitSplash");
}

void StateMachineBase::initTheme(const std::shared_ptr<Resources>& resources) {
    if (!resources) {
        return;
    }
    const std::vector<std::string> themes = resources->getThemeResourceNames();
    // Takes the first theme in the resource's own order; with no theme listed the manager is left
    // as it was.
    if (!themes.empty()) {
        UIManager::getInstance().setThemeProps(resources->getTheme(themes.front()));
    }
}

// startApp calls this one before the component classes are registered, and the one below once the
// resource file is set.
void StateMachineBase::initVars() {}
void StateMachineBase::initVars(const std::shared_ptr<Resources>&) {}

// The break belongs to the macro, so one root's case cannot fall through into the next.
#define VORN_DISPATCH_CASE(root, call) \
    case Root::root:                   \
        call;                          \
        break;

void StateMachineBase::exitForm(Form& form) {
    if (auto root = rootOf(form.getName())) {
        switch (*root) {
// An entry X becomes a case that calls exitX(form); the other dispatchers build their calls the
// same way from their own prefix.
#define VORN_CASE(name) VORN_DISPATCH_CASE(name, exit##name(form))
            VORN_SCREEN_ROOTS(VORN_CASE)
#undef VORN_CASE
        }
        containerBeingShown_.reset();
    }
}

void StateMachineBase::beforeShow(Form& form) {
    // Recorded before the hook runs, because the form is not yet the display's current one and the
    // finders would otherwise miss its components. The reference is weak and does not keep the
    // form alive. shared_from_this throws unless a shared_ptr already owns the form.
    containerBeingShown_ = std::static_pointer_cast<vorn::Container>(form.shared_from_this());
    if (auto root = rootOf(form.getName())) {
        switch (*root) {
#define VORN_CASE(name) VORN_DISPATCH_CASE(name, before##name(form))
            VORN_SCREEN_ROOTS(VORN_CASE)
#undef VORN_CASE
        }
        // Cleared only after a listed root's hook; for another form the reference stays until a
        // later dispatch clears it or replaces it.
        containerBeingShown_.reset();
    }
}

// The counterpart of beforeShow for a container that is not a form, with its own set of hooks.
void StateMachineBase::beforeShowContainer(vorn::Container& container) {
    containerBeingShown_ = std::static_pointer_cast<vorn::Container>(container.shared_from_this());
    if (auto root = rootOf(container.getName())) {
        switch (*root) {
#define VORN_CASE(name) VORN_DISPATCH_CASE(name, beforeContainer##name(container))
            VORN_SCREEN_ROOTS(VORN_CASE)
#undef VORN_CASE
        }
        containerBeingShown_.reset();
    }
}

// Records nothing, unlike beforeShow: once the form is on screen, the finders reach it through the
// display.
void StateMachineBase::postShow(Form& form) {
    if (auto root = rootOf(form.getName())) {
        switch (*root) {
#define VORN_CASE(name) VORN_DISPATCH_CASE(name, post##name(form))
            VORN_SCREEN_ROOTS(VORN_CASE)
#undef VORN_CASE
        }
        containerBeingShown_.reset();
    }
}

void StateMachineBase::postShowContainer(vorn::Container& container) {
    if (auto root = rootOf(container.getName())) {
        switch (*root) {
#define VORN_CASE(name) VORN_DISPATCH_CASE(name, postContainer##name(container))
            VORN_SCREEN_ROOTS(VORN_CASE)
#undef VORN_CASE
        }
        containerBeingShown_.reset();
    }
}

void StateMachineBase::onCreateRoot(std::optional<std::string_view> rootName) {
    // rootOf takes an optional string, so the view is copied into one; an absent name stays absent
    // and matches no root.
    if (auto root = rootOf(rootName ? std::optional<std::string>(*rootName) : std::nullopt)) {
        switch (*root) {
#define VORN_CASE(name) VORN_DISPATCH_CASE(name, onCreate##name())
            VORN_SCREEN_ROOTS(VORN_CASE)
#undef VORN_CASE
        }
        containerBeingShown_.reset();
    }
}

FormState StateMachineBase::getFormState(Form& form) {
    // The base collects its state first; the hook gets the same object by reference and can add to
    // it or replace entries.
    FormState state = UIBuilder::getFormState(form);
    if (auto root = rootOf(form.getName())) {
        switch (*root) {
#define VORN_CASE(name) VORN_DISPATCH_CASE(name, getState##name(form, state))
            VORN_SCREEN_ROOTS(VORN_CASE)
#undef VORN_CASE
        }
        containerBeingShown_.reset();
    }
    return state;
}

void StateMachineBase::setFormState(Form& form, FormState& state) {
    // The base restores first, so what a hook sets afterwards has the last word.
    UIBuilder::setFormState(form, state);
    if (auto root = rootOf(form.getName())) {
        switch (*root) {
#define VORN_CASE(name) VORN_DISPATCH_CASE(name, setState##name(form, state))
            VORN_SCREEN_ROOTS(VORN_CASE)
#undef VORN_CASE
        }
        containerBeingShown_.reset();
    }
}

#undef VORN_DISPATCH_CASE

void StateMachineBase::handleComponentAction(Component& component, ActionEvent& event) {
    std::shared_ptr<Component> source = component.shared_from_this();
    std::shared_ptr<Component> root = getRootAncestor(source);
    // The names of the outermost ancestor and of the source together choose the hook; a component
    // that is its own root has no such pair.
    if (!root || root == source) {
        return;  // a component outside any root
    }
    if (std::shared_ptr<vorn::Container> parent = source->getParent()) {
        // A part inside a composite acts for the whole: if its lead parent is, say, a SpanLabel,
        // the action is reported as coming from the SpanLabel. A lead parent of the plain type
        // "Container" does not count, and the part itself stays the source.
        std::shared_ptr<vorn::Container> lead = parent->getLeadParent();
        if (lead && lead->typeName() != "Container") {
            source = lead;
        }
    }
    const std::optional<std::string>& rootName = root->getName();
    const std::optional<std::string>& name = source->getName();
    if (!rootName || !name) {
        return;
    }
    // The same component name under another root would not match. "LoginButton" under "HtmlForm"
    // reaches onHtmlForm_LoginButtonAction, which MainController passes to the main form's
    // controller; pairs not listed here are ignored.
    if (*rootName == "ImageButtonWithRadio") {
        if (*name == "ImageButton") {
            onImageButtonWithRadio_ImageButtonAction(*source, event);
        } else if (*name == "RadioButton") {
            onImageButtonWithRadio_RadioButtonAction(*source, event);
        }
    } else if (*rootName == "HtmlForm") {
        if (*name == "URLInput") {
            onHtmlForm_URLInputAction(*source, event);
        } else if (*name == "LoginButton") {
            onHtmlForm_LoginButtonAction(*source, event);
        } else if (*name == "ScanButton") {
            onHtmlForm_ScanButtonAction(*source, event);
        }
    }
}

std::shared_ptr<Component> StateMachineBase::findInCurrent(std::string_view name) {
    std::shared_ptr<Component> found;
    if (auto display = Display::ref.get()) {
        // The current form comes first, and during beforeShow that is still the previous one. For
        // a name both forms have, such as CentralContainer, use the finder that takes a root.
        found = findByName(name, display->getCurrent());
    }
    if (!found) {
        if (std::shared_ptr<vorn::Container> shown = containerBeingShown_.lock()) {
            found = findByName(name, shown);
        }
    }
    return found;
}

#define VORN_FIND_DEF(name)                                                                         \
    std::shared_ptr<Component> StateMachineBase::find##name(const std::shared_ptr<Component>& root) { \
        return findByName(#name, root);                                                             \
    }                                                                                               \
    std::shared_ptr<Component> StateMachineBase::find##name() { return findInCurrent(#name); }
// Each listed name gives two finders, one searching a given root and one going through
// findInCurrent. The name is also the text searched for, so it has to be spelled exactly as in
// describeScreens.
VORN_SCREEN_COMPONENTS(VORN_FIND_DEF)
#undef VORN_FIND_DEF

#define VORN_HOOK_DEF(name)                                              \
    void StateMachineBase::exit##name(Form&) {}                          \
    void StateMachineBase::before##name(Form&) {}                        \
    void StateMachineBase::beforeContainer##name(vorn::Container&) {}    \
    void StateMachineBase::post##name(Form&) {}                          \
    void StateMachineBase::postContainer##name(vorn::Container&) {}      \
    void StateMachineBase::onCreate##name() {}                           \
    void StateMachineBase::getState##name(Form&, FormState&) {}          \
    void StateMachineBase::setState##name(Form&, FormState&) {}
VORN_SCREEN_ROOTS(VORN_HOOK_DEF)
#undef VORN_HOOK_DEF

void StateMachineBase::onImageButtonWithRadio_ImageButtonAction(Component&, ActionEvent&) {}
// The empty bodies let a subclass override only the actions it handles; an action nobody overrides
// has no effect.
void StateMachineBase::onImageButtonWithRadio_RadioButtonAction(Component&, ActionEvent&) {}
void StateMachineBase::onHtmlForm_URLInputAction(Component&, ActionEvent&) {}
void StateMachineBase::onHtmlForm_LoginButtonAction(Component&, ActionEvent&) {}
void StateMachineBase::onHtmlForm_ScanButtonAction(Component&, ActionEvent&) {}

}  // namespace vorn
