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
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"

namespace vorn {
class CodeScreens;
class DialogDesk;
class LoginProcessor;
class ProviderValues;
class ServerCommand;
class SettingsScreens;
class Tab;
class TabStrip;
class TopBar;
class UserCommand;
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
    // A button or a typed text is answered under the screens' GUI lock; the
    // answer goes to the dialog desk (a key and a typed code to the code
    // screens), the address bar's text to the top bar, the tab commands to
    // the tab strip.
    ControlAddresses(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, DialogDesk& dialogs,
                     CodeScreens& codes, TopBar& topBar, TabStrip& tabs, UserCommand& userCommand,
                     SettingsScreens& settings, ProviderValues& values)
        : context_(context),
          binding_(binding),
          flow_(flow),
          dialogs_(dialogs),
          codes_(codes),
          topBar_(topBar),
          tabs_(tabs),
          userCommand_(userCommand),
          settings_(settings),
          values_(values) {}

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
    ScreenFlow& flow_;
    DialogDesk& dialogs_;
    CodeScreens& codes_;
    TopBar& topBar_;
    TabStrip& tabs_;
    UserCommand& userCommand_;
    SettingsScreens& settings_;
    ProviderValues& values_;
};

}  // namespace vorn
