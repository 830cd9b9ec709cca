#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/display/ActionEvent.h"

namespace vorn {

// A command of a form (menu, title or back command): a name that may be
// absent, an enabled flag and an action.
class Command {
public:
    using Action = std::function<void(ActionEvent&)>;

    explicit Command(std::optional<std::string> name, Action action = {})
        : name_(std::move(name)), action_(std::move(action)) {}

    const std::optional<std::string>& getCommandName() const { return name_; }
    void setCommandName(std::optional<std::string> name) { name_ = std::move(name); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void actionPerformed(ActionEvent& event) const {
        if (action_) {
            action_(event);
        }
    }

private:
    std::optional<std::string> name_;
    Action action_;
    bool enabled_ = true;
};

}  // namespace vorn
