#pragma once

#include <memory>

namespace vorn {

class Command;
class Component;

// What a command's action or a component's action receives: the component
// it came from (may be none) and the command (may be none).
class ActionEvent {
public:
    ActionEvent(std::shared_ptr<Component> source, std::shared_ptr<Command> command)
        : source_(std::move(source)), command_(std::move(command)) {}
    const std::shared_ptr<Component>& getComponent() const { return source_; }
    const std::shared_ptr<Command>& getCommand() const { return command_; }
    void consume() { consumed_ = true; }
    bool isConsumed() const { return consumed_; }

private:
    std::shared_ptr<Component> source_;
    std::shared_ptr<Command> command_;
    bool consumed_ = false;
};

}  // namespace vorn
