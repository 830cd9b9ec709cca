#include "platform/display/UIBuilder.h"

#include "platform/display/Display.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

std::shared_ptr<Form> currentForm() {
    auto display = Display::ref.get();
    return display ? display->getCurrent() : nullptr;
}

}  // namespace

void UIBuilder::registerCustomComponent(std::string typeName, Factory factory) {
    for (auto& [name, existing] : factories_) {
        if (name == typeName) {
            existing = std::move(factory);
            return;
        }
    }
    factories_.emplace_back(std::move(typeName), std::move(factory));
}

std::vector<std::string> UIBuilder::registeredComponents() const {
    std::vector<std::string> names;
    for (const auto& [name, factory] : factories_) {
        names.push_back(name);
    }
    return names;
}

std::shared_ptr<Component> UIBuilder::build(const Resources::ComponentSpec& spec) const {
    std::shared_ptr<Component> component;
    for (const auto& [name, factory] : factories_) {
        if (name == spec.type) {
            component = factory();
            break;
        }
    }
    if (!component) {
        throw IllegalArgumentException("Unknown component class: " + spec.type);
    }
    component->setName(spec.name);
    if (!spec.uiid.empty()) {
        component->setUIID(spec.uiid);
    }
    component->setText(spec.text);
    if (!spec.children.empty() || !spec.layout.empty()) {
        auto container = std::dynamic_pointer_cast<Container>(component);
        if (!container) {
            throw IllegalArgumentException("Component class holds no children: " + spec.type);
        }
        if (!spec.layout.empty()) {
            container->setLayout(spec.layout);
        }
        for (const Resources::ComponentSpec& child : spec.children) {
            container->addComponent(build(child));
        }
    }
    return component;
}

std::shared_ptr<Container> UIBuilder::createContainer(const std::shared_ptr<Resources>& resources,
                                                      std::string_view name) {
    const Resources::ComponentSpec* spec = resources ? resources->findRoot(name) : nullptr;
    if (spec == nullptr) {
        throw IllegalArgumentException("No such form or container: " + std::string(name));
    }
    auto root = std::dynamic_pointer_cast<Container>(build(*spec));
    if (!root) {
        throw IllegalArgumentException("Not a form or container: " + std::string(name));
    }
    onCreateRoot(name);
    return root;
}

std::shared_ptr<Form> UIBuilder::asForm(const std::shared_ptr<Container>& root, std::string_view name) {
    auto form = std::dynamic_pointer_cast<Form>(root);
    if (!form) {
        throw IllegalArgumentException("Not a form: " + std::string(name));
    }
    return form;
}

std::shared_ptr<Form> UIBuilder::showForm(std::string_view name, std::shared_ptr<Command>) {
    std::shared_ptr<Form> next = asForm(createContainer(fetchResourceFile(), name), name);
    if (std::shared_ptr<Form> current = currentForm()) {
        const bool sameForm = current->getName() == next->getName();
        if (!sameForm && allowBackTo(current->getName().value_or(""))) {
            navigation_.push_back(getFormState(*current));
            setBackCommand(*next, std::make_shared<Command>(current->getTitle()));
        } else if (sameForm && !navigation_.empty()) {
            setBackCommand(*next, std::make_shared<Command>(navigation_.back().text(std::string(FormState::TITLE_KEY))));
        }
        exitForm(*current);
    }
    beforeShow(*next);
    next->show();
    postShow(*next);
    return next;
}

void UIBuilder::back(std::shared_ptr<Component>) {
    if (navigation_.empty()) {
        return;
    }
    if (backDestination_) {
        while (navigation_.size() > 1 && navigation_.back().text(std::string(FormState::NAME_KEY)) != *backDestination_) {
            navigation_.pop_back();
        }
        backDestination_.reset();
    }
    FormState state = std::move(navigation_.back());
    navigation_.pop_back();
    const std::string name = state.text(std::string(FormState::NAME_KEY));
    if (std::shared_ptr<Form> current = currentForm()) {
        exitForm(*current);
    }
    std::shared_ptr<Form> previous = asForm(createContainer(fetchResourceFile(), name), name);
    if (!navigation_.empty()) {
        setBackCommand(*previous, std::make_shared<Command>(navigation_.back().text(std::string(FormState::TITLE_KEY))));
    }
    setFormState(*previous, state);
    beforeShow(*previous);
    previous->showBack();
    postShow(*previous);
}

bool UIBuilder::allowBackTo(std::string_view) { return true; }
void UIBuilder::exitForm(Form&) {}
void UIBuilder::beforeShow(Form&) {}
void UIBuilder::postShow(Form&) {}
void UIBuilder::beforeShowContainer(Container&) {}
void UIBuilder::postShowContainer(Container&) {}
void UIBuilder::onCreateRoot(std::optional<std::string_view>) {}

FormState UIBuilder::getFormState(Form& form) {
    FormState state;
    state.put(std::string(FormState::NAME_KEY), form.getName().value_or(""));
    state.put(std::string(FormState::TITLE_KEY), form.getTitle());
    return state;
}

void UIBuilder::setFormState(Form&, FormState&) {}
void UIBuilder::handleComponentAction(Component&, ActionEvent&) {}

void UIBuilder::fireComponentAction(const std::shared_ptr<Component>& component) {
    ActionEvent event(component, nullptr);
    handleComponentAction(*component, event);
}

std::shared_ptr<Component> UIBuilder::findByName(std::string_view name, const std::shared_ptr<Component>& root) {
    if (!root) {
        return nullptr;
    }
    if (root->getName() && *root->getName() == name) {
        return root;
    }
    if (auto container = std::dynamic_pointer_cast<Container>(root)) {
        for (const auto& child : container->children()) {
            if (auto found = findByName(name, child)) {
                return found;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<Component> UIBuilder::getRootAncestor(const std::shared_ptr<Component>& component) {
    std::shared_ptr<Component> root = component;
    while (root) {
        std::shared_ptr<Container> parent = root->getParent();
        if (!parent) {
            break;
        }
        root = parent;
    }
    return root;
}

std::vector<std::string> UIBuilder::navigationNames() const {
    std::vector<std::string> names;
    for (const FormState& state : navigation_) {
        names.push_back(state.text(std::string(FormState::NAME_KEY)));
    }
    return names;
}

}  // namespace vorn
