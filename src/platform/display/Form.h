#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Command.h"
#include "platform/display/Container.h"
#include "platform/display/Transition.h"

namespace vorn {

// A screen of the stand-in: a container with a title and its title area,
// ordered commands, a back command kept apart from them, transitions, and
// show and orientation listeners. Showing makes it the display's current
// form. Forms belong to the dispatch thread.
class Form : public Container {
public:
    using Listener = std::function<void()>;

    Form();

    const std::string& getTitle() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::shared_ptr<Container>& getTitleArea() const { return titleArea_; }

    void addCommand(std::shared_ptr<Command> command);
    // Inserts at the index (the end when it is past the last command).
    void addCommand(std::shared_ptr<Command> command, std::size_t index);
    void removeCommand(const std::shared_ptr<Command>& command);
    // Removes the commands; the back command stays.
    void removeAllCommands() { commands_.clear(); }
    std::size_t getCommandCount() const { return commands_.size(); }
    std::shared_ptr<Command> getCommand(std::size_t index) const { return commands_.at(index); }
    const std::vector<std::shared_ptr<Command>>& commands() const { return commands_; }
    const std::shared_ptr<Command>& getBackCommand() const { return back_; }
    void setBackCommand(std::shared_ptr<Command> command) { back_ = std::move(command); }

    const std::shared_ptr<Transition>& getTransitionInAnimator() const { return in_; }
    void setTransitionInAnimator(std::shared_ptr<Transition> transition) { in_ = std::move(transition); }
    const std::shared_ptr<Transition>& getTransitionOutAnimator() const { return out_; }
    void setTransitionOutAnimator(std::shared_ptr<Transition> transition) { out_ = std::move(transition); }

    bool isScrollableY() const { return scrollableY_; }
    void setScrollableY(bool scrollable) { scrollableY_ = scrollable; }

    void addShowListener(Listener listener) { showListeners_.push_back(std::move(listener)); }
    void addOrientationListener(Listener listener) { orientationListeners_.push_back(std::move(listener)); }
    std::size_t orientationListenerCount() const { return orientationListeners_.size(); }
    void fireOrientationChanged();

    // Makes the form the installed display's current one, then tells the
    // show listeners; `showBack` does the same for a return.
    void show();
    void showBack();

private:
    std::string title_;
    std::shared_ptr<Container> titleArea_;
    std::vector<std::shared_ptr<Command>> commands_;
    std::shared_ptr<Command> back_;
    std::shared_ptr<Transition> in_;
    std::shared_ptr<Transition> out_;
    bool scrollableY_ = true;
    std::vector<Listener> showListeners_;
    std::vector<Listener> orientationListeners_;
};

}  // namespace vorn
