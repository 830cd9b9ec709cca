#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/ActionEvent.h"
#include "platform/display/Command.h"
#include "platform/display/Container.h"
#include "platform/display/Form.h"
#include "platform/display/FormState.h"
#include "platform/display/Resources.h"

namespace vorn {

// The GUI builder of the stand-in: makes forms and containers from a screen
// resource by the registered component classes, shows forms forwards and
// backwards, and keeps a navigation stack of the states of the forms it can
// return to. Subclasses hook into every step through the virtual operations.
// Runs on the dispatch thread.
//
// A forward move to another copy of the form on screen replaces that form:
// nothing is stacked, and the copy keeps the way back of the form it
// replaces, so showing the same form again and again never grows the stack.
class UIBuilder : public std::enable_shared_from_this<UIBuilder> {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;

    UIBuilder() = default;
    virtual ~UIBuilder() = default;
    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    void registerCustomComponent(std::string typeName, Factory factory);
    std::vector<std::string> registeredComponents() const;

    void setResourceFilePath(std::string path) { resourcePath_ = std::move(path); }
    const std::string& getResourceFilePath() const { return resourcePath_; }
    void setResourceFile(std::shared_ptr<Resources> resources) { resources_ = std::move(resources); }
    virtual std::shared_ptr<Resources> fetchResourceFile() { return resources_; }

    // A new instance of the named root; IllegalArgumentException for a root
    // or component class the resource or the registry does not know.
    std::shared_ptr<Container> createContainer(const std::shared_ptr<Resources>& resources, std::string_view name);

    // Shows the named form; returns it.
    virtual std::shared_ptr<Form> showForm(std::string_view name, std::shared_ptr<Command> source);
    // Returns to the last stacked form (or the back destination); nothing
    // when the stack is empty.
    virtual void back(std::shared_ptr<Component> source);
    void back() { back(nullptr); }
    virtual void setBackDestination(std::string formName) { backDestination_ = std::move(formName); }
    virtual void setBackCommand(Form& form, std::shared_ptr<Command> command) { form.setBackCommand(std::move(command)); }
    // Whether the form being left may be returned to.
    virtual bool allowBackTo(std::string_view formName);

    virtual void exitForm(Form& form);
    virtual void beforeShow(Form& form);
    virtual void postShow(Form& form);
    virtual void beforeShowContainer(Container& container);
    virtual void postShowContainer(Container& container);
    virtual void onCreateRoot(std::optional<std::string_view> rootName);
    // The builder's own state of the form: its name and title.
    virtual FormState getFormState(Form& form);
    // The builder's own restoring (no component values are kept here).
    virtual void setFormState(Form& form, FormState& state);
    virtual void handleComponentAction(Component& component, ActionEvent& event);

    // What a tap on the component does: the builder's component action.
    void fireComponentAction(const std::shared_ptr<Component>& component);

    // The first component of the tree, in pre-order, with that name.
    static std::shared_ptr<Component> findByName(std::string_view name, const std::shared_ptr<Component>& root);
    // The topmost ancestor of the component (itself when it has no parent).
    static std::shared_ptr<Component> getRootAncestor(const std::shared_ptr<Component>& component);

    std::size_t navigationDepth() const { return navigation_.size(); }
    std::vector<std::string> navigationNames() const;

private:
    std::shared_ptr<Component> build(const Resources::ComponentSpec& spec) const;
    static std::shared_ptr<Form> asForm(const std::shared_ptr<Container>& root, std::string_view name);

    std::vector<std::pair<std::string, Factory>> factories_;
    std::string resourcePath_;
    std::shared_ptr<Resources> resources_;
    std::vector<FormState> navigation_;
    std::optional<std::string> backDestination_;
};

}  // namespace vorn
