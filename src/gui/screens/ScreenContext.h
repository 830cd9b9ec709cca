#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/VornLocalTablesPort.h"
#include "env/VornProviderRecord.h"
#include "env/VornScreenPort.h"
#include "env/VornServiceRecord.h"
#include "gui/commands/ServerCommand.h"
#include "gui/commands/ServerCommands.h"
#include "gui/pages/HtmlButton.h"
#include "gui/screens/BackgroundTasks.h"
#include "gui/screens/VornCommand.h"
#include "gui/screens/WebAssets.h"
#include "gui/views/DisplayMode.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class ScreenBinding;
class VornRes;

// What every screen group shares: the GUI lock, the screen state (the shown
// and the last screen, its display mode, the names a process's display
// records, the provider and service the commands act on), the button
// registries, the text table and the markup kit, the addresses of the
// catalogue, the help pages and the web search, the web assets, the local
// tables and the workflow given at start-up, the main status, the command
// list and the background tasks.
class ScreenContext {
public:
    ScreenContext();
    // Runs the tasks still waiting and joins the threads before any state goes.
    ~ScreenContext();
    ScreenContext(const ScreenContext&) = delete;
    ScreenContext& operator=(const ScreenContext&) = delete;

    std::recursive_mutex& guiMutex() const { return guiMutex_; }

    // ---- the text table and the markup kit
    void setVornRes(std::shared_ptr<VornRes> res);
    std::shared_ptr<VornRes> getVornRes() const;
    // A text of the table, escaped for markup ("" without a table).
    std::string res(std::optional<std::string> (VornRes::*getter)() const) const;
    // The address the pages' calls go to.
    static std::string getVornDirective() { return "http://vorndirective"; }
    // " onclick='callVorn(\"<directive>?command=NAME\"); return true;' "
    static std::string htmlCall(VornCommand command);
    // The same with "event.stopPropagation(); " first and "&VALUE=" and the
    // value (URL-encoded) after the name.
    static std::string htmlCall(VornCommand command, std::string_view value);
    // " href='https://load?" + the address + "' "; an address that is not
    // http(s) (or a host without scheme) gives an empty target.
    static std::string htmlHref(std::string_view url);
    static std::string htmlImage(const Bytes& png, std::string_view css);
    // A text that is not Base64 (or none) gives an empty image.
    static std::string htmlImage(const std::optional<std::string>& base64, std::string_view css);
    // The sprite's icon of that name as inline markup.
    static std::string spriteIcon(std::string_view name);
    // An outside text for markup; none stays none.
    static std::optional<std::string> escaped(const std::optional<std::string>& text);
    // A text of the table as it stands ("" without a table or text).
    static std::string resText(const std::shared_ptr<VornRes>& res,
                               std::optional<std::string> (VornRes::*get)() const);
    // The tag of the screens' log lines.
    static constexpr std::string_view LOG_TAG = "WebGuiPrototype";

    // ---- screen state
    VornCommand getScreenType() const { return screenType_.load(); }
    // Changes the shown screen and nothing else.
    void setScreenType(VornCommand screen) { screenType_.store(screen.id()); }
    VornCommand getLastScreen() const { return lastScreen_.load(); }
    void setLastScreen(VornCommand screen) { lastScreen_.store(screen.id()); }
    // The mode is the screens' own, changed here; the binding only shows it.
    // setDisplayMode keeps the mode (logs "setDisplayMode, displayMode=" and
    // the name, tag "WebGui"), then has the binding show it; hideBrowser has
    // the binding hide the browser (its log line first), then keeps DEFAULT
    // the same way.
    DisplayMode getDisplayMode() const { return displayMode_.load(); }
    void setDisplayMode(ScreenBinding& binding, DisplayMode mode);
    void hideBrowser(ScreenBinding& binding);
    // The name and the provider's name the display of a process records.
    std::optional<std::string> getDisplayName() const;
    void setDisplayName(std::optional<std::string> name);
    std::optional<std::string> getProviderName() const;
    void setProviderName(std::optional<std::string> name);
    // The provider and service the provider and service commands act on.
    std::shared_ptr<VornProviderRecord> getCurrentProvider() const;
    void setCurrentProvider(std::shared_ptr<VornProviderRecord> provider);
    std::shared_ptr<VornServiceRecord> getCurrentService() const;
    void setCurrentService(std::shared_ptr<VornServiceRecord> service);

    // ---- buttons (guarded by the GUI lock)
    std::shared_ptr<HtmlButton> addButton(std::string text, std::int32_t answer, HtmlButton::Action action,
                                          std::optional<std::string> css);
    std::shared_ptr<HtmlButton> addMenuButton(std::string text, std::int32_t answer, HtmlButton::Action action,
                                              std::optional<std::string> css);
    std::shared_ptr<HtmlButton> addPinButton(std::int32_t answer, std::optional<std::string> id, OptBytes value,
                                             ButtonType type);
    std::shared_ptr<HtmlButton> getButton(std::int32_t answer) const;
    std::shared_ptr<HtmlButton> getPinButton(std::int32_t answer) const;
    std::string createCancelButton(std::string text, HtmlButton::Action action);
    std::string createBackButton(std::string text, HtmlButton::Action action);
    std::string renderPinButtons();
    // Empties the page-button registry (not the keys) of the open dialog.
    void clearPageButtons();
    // A renewal of the registries: the buttons of the page on the screen
    // stay findable for presses until the new registry's page is built.
    void renewButtons();
    void buttonsBuilt();
    void clearPinButtons();
    // The pressed page button (a key with `pin`): the registry's, else,
    // during a renewal, the shown page's.
    std::shared_ptr<HtmlButton> pressedButton(std::int32_t answer, bool pin) const;
    // A button made by a group joins the registry as it is.
    void keepButton(std::shared_ptr<HtmlButton> button);

    // ---- addresses
    // "https://" + the catalogue host + "/workspace/find?name=".
    std::string getCatalogAddress() const;
    void setCatalogHost(std::string host);
    // The help and licence pages of the settings: the help host + "/support",
    // resp. + "/licences.html", without scheme.
    std::string getSupportAddress() const;
    std::string getLicencesAddress() const;
    void setSupportHost(std::string host);
    // The web search for a typed text: this address + the text URL-encoded.
    std::string getWebSearchPrefix() const;
    void setWebSearchPrefix(std::string prefix);

    // ---- web assets: the files the pages load
    WebAssets& assets() { return assets_; }
    const WebAssets& assets() const { return assets_; }

    // ---- the local tables and the workflow, given at start-up
    std::shared_ptr<VornLocalTablesPort> getPersistence1() const;
    void setPersistence(std::shared_ptr<VornLocalTablesPort> tables);
    // The workflow given (a binding may find one of its own without).
    std::shared_ptr<VornScreenPort> givenWorkflow() const;
    void setUserWorkflow(std::shared_ptr<VornScreenPort> workflow);

    std::optional<std::string> getMainStatus() const;
    void setMainStatus(const std::optional<std::string>& status);

    // ---- the command list as it stands, and its replacement
    std::shared_ptr<ServerCommands> currentServerCommands() const;
    void setServerCommands(std::shared_ptr<ServerCommands> commands);
    // The command of the KSON text; none (and one log line) when it cannot
    // be read.
    static std::shared_ptr<ServerCommand> parseCommand(const std::optional<std::string>& text);
    // Keeps the local service of a BROWSER, INDIVIDUAL, USER or USER_TEST
    // command in step with it: a disabled command deletes the service; else
    // it is created (visible) or updated with the command's display name,
    // name, address, icon (when not empty) and the scope, marked deleted for
    // a user's own commands, and stored. True when a service was created.
    bool updateProviderFromBrowserControl(const ServerCommand& command, const std::optional<std::string>& scope);

    // ---- background tasks
    // A pool thread runs the task under the name "Thread N"; returns at once.
    // With the pool's queue full the task is refused (and dropped).
    void startTask(std::function<void()> task) { tasks_.start(std::move(task)); }
    // Joins the background threads; later tasks are dropped.
    void shutdown() { tasks_.shutdown(); }
    const BackgroundTasks& backgroundTasks() const { return tasks_; }

private:
    void keepDisplayMode(DisplayMode mode);

    mutable std::recursive_mutex guiMutex_;
    std::atomic<VornCommandId> screenType_{VornCommandId::MAIN};
    std::atomic<VornCommandId> lastScreen_{VornCommandId::MAIN};
    std::atomic<DisplayModeId> displayMode_{DisplayModeId::DEFAULT};

    // Guarded by guiMutex_.
    std::vector<std::shared_ptr<HtmlButton>> buttons_;
    std::vector<std::shared_ptr<HtmlButton>> pinButtons_;
    std::vector<std::shared_ptr<HtmlButton>> shownButtons_;
    std::vector<std::shared_ptr<HtmlButton>> shownPinButtons_;
    bool renewing_ = false;
    std::optional<std::string> displayName_;
    std::optional<std::string> providerName_;
    std::shared_ptr<VornProviderRecord> currentProvider_;
    std::shared_ptr<VornServiceRecord> currentService_;
    std::string catalogHost_ = "catalog.invalid";
    std::string supportHost_ = "help.invalid";
    std::string webSearchPrefix_ = "https://www.google.com/search?q=";
    std::shared_ptr<VornRes> vornRes_;

    // Guarded by stateMutex_.
    mutable std::mutex stateMutex_;
    std::shared_ptr<VornLocalTablesPort> persistence_;
    std::shared_ptr<VornScreenPort> workflow_;
    std::optional<std::string> mainStatus_;
    std::shared_ptr<ServerCommands> serverCommands_;

    // Set once at start-up, before the object is shared.
    WebAssets assets_{[this] { return getCatalogAddress(); }};
    // Last, so that its threads are joined before the state they reach goes.
    BackgroundTasks tasks_;
};

}  // namespace vorn
