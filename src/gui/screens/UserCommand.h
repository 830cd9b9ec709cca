#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gui/pages/HtmlButton.h"
#include "gui/screens/ScreenHost.h"
#include "gui/screens/VornCommand.h"

namespace vorn {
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
    // What the user command takes of the other screens.
    class Host : public virtual ScreenHost {
    public:
        // The user command (the screens' hook, which defaults to this class's own).
        virtual std::shared_ptr<ServerCommand> getUserCommand() = 0;
        // The content view: its page's icon, a load, a reload.
        virtual std::optional<std::string> getBrowserIcon() = 0;
        virtual void loadPage(const std::string& url) = 0;
        virtual void browserReload() = 0;
        // A capture starts.
        virtual void editControls() = 0;
    };

    // The selector is read and changed under the screens' GUI lock.
    UserCommand(Host& host, ProviderValues& values, std::recursive_mutex& guiMutex)
        : host_(host), values_(values), guiMutex_(guiMutex) {}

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
    Host& host_;
    ProviderValues& values_;
    std::recursive_mutex& guiMutex_;
    std::optional<std::string> ubcIdSelector_;  // guarded by guiMutex_
};

}  // namespace vorn
