#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gui/pages/HtmlButton.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"

namespace vorn {
class DialogDesk;
class ProviderValues;
class ServerCommand;
class ServerCommands;
class ServerMethod;
class VornLocalTablesPort;

// The user's own auto-login command: the first command of type USER or
// USER_TEST, its capture dialog and its changes. It owns the element
// selector of the capture under way.
class UserCommand {
public:
    // The selector is read and changed under the screens' GUI lock; the
    // capture dialog's buttons read the dialog desk's text answer.
    UserCommand(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, DialogDesk& dialogs,
                ProviderValues& values)
        : context_(context), binding_(binding), flow_(flow), dialogs_(dialogs), values_(values) {}

    // The first command of type USER or USER_TEST in the list.
    std::shared_ptr<ServerCommand> getUserCommand();
    void saveUserCommand(const std::string& action, const std::optional<std::string>& element);
    void saveUserCommand(const std::string& action, const std::optional<std::string>& element,
                         const std::optional<std::string>& attribute);
    // "login", "password" and "button" capture slots 0, 1, 2; other actions change nothing.
    void editMethod(ServerMethod& method, const std::string& action, const std::optional<std::string>& element,
                    const std::optional<std::string>& attribute);
    // The capture dialog: the slots of the user's command and its buttons.
    std::string htmlUBCDialog();
    // The element selector of the user command being captured.
    std::optional<std::string> getUbcIdSelector() const;
    void setUbcIdSelector(std::optional<std::string> selector);

private:
    ScreenContext& context_;
    ScreenBinding& binding_;
    ScreenFlow& flow_;
    DialogDesk& dialogs_;
    ProviderValues& values_;
    std::optional<std::string> ubcIdSelector_;  // guarded by context_.guiMutex()
};

}  // namespace vorn
