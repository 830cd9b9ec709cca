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
    class Host {
    public:
        virtual ~Host() = default;
        // The command list, read first while there is none.
        virtual std::shared_ptr<ServerCommands> getServerCommands() = 0;
        // The identity store for a screens' change of the local tables, which
        // another program on the store's folder may change too: from before the
        // tables are read to the change's last write. None when that program
        // kept the store past its bounded wait; the user has been told.
        // It may wait: for a background task only.
        virtual std::unique_ptr<VornCoreStoreEnv::Hold> holdStore() = 0;
        // Shows the screen, in its mode.
        virtual void setScreen(std::optional<VornCommand> screen) = 0;
        // A renewal of the button registries, unless a dialog is open.
        virtual void cleanButtons() = 0;
        // The text answer of the open dialog.
        virtual std::optional<std::string> getAnswerStr() const = 0;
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
    UserCommand(ScreenContext& context, ScreenBinding& binding, Host& host, ProviderValues& values)
        : context_(context), binding_(binding), host_(host), values_(values) {}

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
    Host& host_;
    ProviderValues& values_;
    std::optional<std::string> ubcIdSelector_;  // guarded by context_.guiMutex()
};

}  // namespace vorn
