#include "platform/display/Form.h"

#include <algorithm>

#include "platform/display/Display.h"

namespace vorn {

Form::Form()
    : Container("Form"),
      titleArea_(std::make_shared<Container>("Container", "TitleArea")),
      in_(Transition::createSlide()),
      out_(Transition::createSlide()) {}

void Form::addCommand(std::shared_ptr<Command> command) { addCommand(std::move(command), commands_.size()); }

void Form::addCommand(std::shared_ptr<Command> command, std::size_t index) {
    index = std::min(index, commands_.size());
    commands_.insert(commands_.begin() + static_cast<std::ptrdiff_t>(index), std::move(command));
}

void Form::removeCommand(const std::shared_ptr<Command>& command) { std::erase(commands_, command); }

void Form::fireOrientationChanged() {
    const std::vector<Listener> listeners = orientationListeners_;  // a listener may add another
    for (const Listener& listener : listeners) {
        listener();
    }
}

void Form::show() {
    if (auto display = Display::ref.get()) {
        display->setCurrent(std::static_pointer_cast<Form>(shared_from_this()));
    }
    const std::vector<Listener> listeners = showListeners_;
    for (const Listener& listener : listeners) {
        listener();
    }
}

void Form::showBack() { show(); }

}  // namespace vorn
