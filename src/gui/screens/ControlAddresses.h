#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "gui/navigation/DirectiveUrl.h"
#include "gui/navigation/WebGuiAction.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"

namespace vorn {
class LoginProcessor;
class ProviderValues;
class ServerCommand;
class SettingsScreens;
class Tab;
class VornProviderRecord;
class VornServiceRecord;

// The control view's addresses: the directives of the program's own page
// (a command, a key, a selection, a button, a typed text, an address or a
// search typed in), launch URLs and load links, and the commands of the
// settings and the login operations they start. It keeps no state of its
// own: what a command changes is the screens', the settings' or the
// provider values'.
class ControlAddresses {
public:
    // What the control addresses take of the other screens.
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
        // The same without the wait, for a change made on the window's thread:
        // none at once while the other program holds the store, and the user is
        // told from a background task, so that the window waits for nothing.
        virtual std::unique_ptr<VornCoreStoreEnv::Hold> holdStoreAtOnce() = 0;
        // Shows the screen, in its mode.
        virtual void setScreen(std::optional<VornCommand> screen) = 0;
        // The open dialog.
        virtual std::optional<std::string> getDialog() const = 0;
        // The address bar and the main page's search.
        virtual void setSearchText(std::string text) = 0;
        virtual void setSearchPosition(std::int32_t position) = 0;
        virtual std::optional<std::string> findUrl(const std::string& text) = 0;
        virtual void displayLoading() = 0;
        // The answers of the open dialog.
        virtual void stopAlerts() = 0;
        virtual void setPin(std::int32_t answer) = 0;
        virtual void processSelection(std::int32_t answer) = 0;
        virtual void processButton(std::int32_t answer) = 0;
        virtual void setAnswer(std::int32_t answer) = 0;
        virtual void setAnswerStr(std::optional<std::string> text) = 0;
        // The scan and the code typed in its place.
        virtual void startScan() = 0;
        virtual void stopScan() = 0;
        virtual void enterCode() = 0;
        // The tabs and the content view.
        virtual std::shared_ptr<Tab> addTab() = 0;
        virtual std::shared_ptr<Tab> selectTab(const std::string& index) = 0;
        virtual std::shared_ptr<Tab> closeTab(const std::string& index) = 0;
        virtual void browserBack() = 0;
        virtual void browserForward() = 0;
        virtual void browserReload() = 0;
        virtual void browserBookmark() = 0;
        virtual void stopBrowserActions() = 0;
        virtual void loadPage(const std::string& url) = 0;
        // The user's own command and its capture.
        virtual std::shared_ptr<ServerCommand> getUserCommand() = 0;
        virtual void editControls() = 0;
        // The workflow's login processor.
        virtual std::shared_ptr<LoginProcessor> getLoginProcessor() const = 0;
        // The hooks a binding or a test overrides; their defaults are this class's own.
        virtual void processCommand(const DirectiveUrl& directive, WebGuiAction& action) = 0;
        virtual void runLocalFactorTask(VornCommand command) = 0;
        virtual bool allowComfortFactorChange(bool add) = 0;
    };

    // A button or a typed text is answered under the screens' GUI lock.
    ControlAddresses(ScreenContext& context, ScreenBinding& binding, Host& host, SettingsScreens& settings,
                     ProviderValues& values)
        : context_(context), binding_(binding), host_(host), settings_(settings), values_(values) {}

    // The decision for an address the control view is about to load.
    WebGuiAction processControlUrl(const std::string& url);
    // A typed text ("openurl", from either view): a launch URL when it is
    // one (KELMAR), an address when it holds a dot, else a web search for
    // it; none shows the main page again.
    WebGuiAction openTyped(const std::string& typed);
    // The command branch: the search position reset, the scanner stopped
    // unless the command is SCAN, then the command. Every command that names
    // a screen shows it (REFRESH); an unknown one does nothing (NTD, one log line).
    void processCommand(const DirectiveUrl& directive, WebGuiAction& action);
    // The background work of the login commands (CHANGE_PF, ADD_CF,
    // REMOVE_CF, RECOVER_VORN, RECOVER_PF); nothing without a login processor.
    void runLocalFactorTask(VornCommand command);
    // Whether the login processor allows adding (removing) a comfort factor.
    bool allowComfortFactorChange(bool add);
    // No external view here: one log line.
    static void openExternalPage(const std::string& url);

private:
    // Launch URLs, load links, outside views, and addresses that are no directive.
    WebGuiAction dispatchOther(const std::string& url, WebGuiAction action);
    bool parseNumber(const DirectiveUrl& directive, std::string_view name, std::int32_t& number);

    ScreenContext& context_;
    ScreenBinding& binding_;
    Host& host_;
    SettingsScreens& settings_;
    ProviderValues& values_;
};

}  // namespace vorn
