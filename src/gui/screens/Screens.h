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

#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreBrowserVariable.h"
#include "env/DeviceInfo.h"
#include "env/VornGuiPort.h"
#include "env/VornProcessStatus.h"
#include "env/VornProviderRecord.h"
#include "env/VornScreenPort.h"
#include "gui/commands/ServerCommand.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethod.h"
#include "gui/navigation/DirectiveUrl.h"
#include "gui/navigation/WebGuiAction.h"
#include "gui/screens/BackgroundTasks.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/ContentAddresses.h"
#include "gui/screens/ControlAddresses.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/DialogTicket.h"
#include "gui/screens/FactorPrompts.h"
#include "gui/screens/MainPage.h"
#include "gui/screens/Prefs.h"
#include "gui/screens/ProviderValues.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/SettingsScreens.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/TopBar.h"
#include "gui/screens/UserCommand.h"
#include "gui/screens/VornCommand.h"
#include "gui/tabs/TabControl.h"
#include "gui/views/DisplayMode.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {
class LoginProcessor;
class Sleeper;
}

namespace vorn {

// The HTML user interface: the screens the workflow (through its GUI port),
// the main form and the navigation handlers reach. It owns the shared state
// (ScreenContext) and the twelve screen groups, hands each port call to the
// group that owns it, and is the ScreenFlow the groups ask for the steps
// that reach across them. The view hooks are the ScreenBinding given to the
// constructor (the web binding or a test double), which the groups share.
// The page of the current screen is rebuilt on every request.
//
// One GUI lock (guiMutex) covers rendering, the button registries, the open
// dialog and its answer, so a dialog's buttons and markup appear together
// and a render never clears the registry of an open dialog. Background
// tasks (invokeLater) run on the context's pool, joined in the destructor;
// the binding joins them first (context().shutdown()) when it closes, as a
// task may reach the binding.
class Screens : public VornGuiPort, protected ScreenFlow {
public:
    // The binding is only kept here: it may not be built yet (a test double
    // derived from both passes itself).
    explicit Screens(ScreenBinding& binding);
    ~Screens() override;
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    // ---- contract
    virtual void init();
    virtual std::string renderScreen();
    // The address goes into the current tab's history and the browser shows.
    void loadPage(const std::string& url) override;
    virtual void readServerCommands();
    void browserControlsWithdrawn(const OptChars& spId) override;
    void enforceHomeVux(const OptChars& /*providerId*/, const Text& /*url*/) override {}

    // ---- the workflow and its store
    // The view hooks: what the groups ask of the views goes there.
    ScreenBinding& binding() const { return binding_; }
    // The workflow's store; without one the tables are nobody else's.
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStore() override;
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStoreAtOnce() override;
    // The settings record's name, colour and level (a new record's without one).
    VornGuiPrefs getPrefs() override;
    // The record's set-up step (0 without a record).
    std::int32_t setupStep() override;

    // ---- screen state and the views' mode
    // No screen (a command text that names none) changes nothing.
    void setScreen(std::optional<VornCommand> screen) override;
    // The second value is not kept.
    void setMainStatus(const Text& status, const Text& detail = std::nullopt) override;
    // The binding draws the shown page again.
    void refreshResources() override { binding_.refreshResources(); }

    // The address with "https://" in front unless it begins with "http";
    // none without an address ("" gives "https://").
    static std::optional<std::string> homeLink(std::optional<std::string> address);

    virtual WebGuiAction processControlUrl(const std::string& url);
    // A content page may use only its own few directives (MAIN, SCAN,
    // "openurl", "search"), none while a dialog is open; every answer or
    // other directive from a content page, and the control scheme, is refused
    // (NTD). Launch URLs count at the start or after the last "?INNER_URI=".
    virtual WebGuiAction processContentUrl(const std::string& url);
    virtual bool processReturnUrl(const std::string& url);

    // The command list, read first while there is none.
    std::shared_ptr<ServerCommands> getServerCommands() override;
    // A run changed the browser controls: reads the commands again; the
    // arguments are not used.
    void updateBrowserControl(const OptChars& spId, const Text& value, const Text& url) override;
    // Keeps the local service of a BROWSER, INDIVIDUAL, USER or USER_TEST
    // command in step with it: a disabled command deletes the service; else
    // it is created (visible) or updated with the command's display name,
    // name, address, icon (when not empty) and the scope, marked deleted for
    // a user's own commands, and stored. True when a service was created.
    bool updateProviderFromBrowserControl(const ServerCommand& command, const std::optional<std::string>& scope);

    // False under a server method of type UPLOAD (DOWNLOAD) for the page.
    virtual bool canUpload(const std::optional<std::string>& url);
    virtual bool canDownload(const std::optional<std::string>& url);
    // The pattern (RE2) matches somewhere in the text; a pattern that does
    // not compile matches nothing.
    virtual bool checkRegex(const std::string& pattern, const std::string& text);

    // The state the screen groups share.
    ScreenContext& context() { return context_; }
    const ScreenContext& context() const { return context_; }

    // ---- the dialogs (DialogDesk) and the pages around a run (RunPages)
    // Closes the open dialog (cancelled), renews both registries, re-renders.
    void cleanup() override;
    // Clears the names a process's display records, then the open dialog (cleanup).
    virtual void resetNames();
    DialogDesk& dialogs() { return dialogs_; }
    void displayWarning(const Text& heading, const Text& message, const Text& extra) override;
    void displayRunFailure(const Text& heading, const Text& message) override;
    void displayOneTimePassword(const Text& title, const Text& loginName, const Text& password) override;
    void errorBlockingDialog(const Text& message) override;
    std::int32_t verifyHtmlDialog(const Text& html) override;
    std::int32_t verifyDialog(const Text& text, const Text& title) override;
    std::int32_t verifyDialog(const Text& text, const Text& title, const Text& firstText,
                              const Text& secondText) override;
    std::int32_t verifyIcon(const Text& text, const OptBytes& iconData) override;
    std::int32_t verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) override;
    void displayIconBlockingDialog(const Text& dialogText, const Text& dialogTitle) override;
    void displayBlockingHtmlDialog(const Text& html) override;
    void displayNonBlockingDialog(const Text& text, const Text& extra) override;
    void displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) override;
    // A local link is under way from its first screen on until its run
    // ends: the working page's Cancel then recalls the link, so that the
    // other side is told, instead of cutting the run off.
    void signalReplicaUse(VornCoreMessageCode code) override;
    void cancelReplicaUse() override;
    void signalReplicaFinish() override;
    void displayOtherCodeWait(bool waiting) override;
    void watchLinkWait(std::function<bool()> ended, std::int64_t everyMillis) override {
        dialogs_.watchLinkWait(std::move(ended), everyMillis);
    }
    bool displayStoreWait(bool waiting) override;
    void hideDialog() override;
    std::optional<std::string> confirmGenericTransactionWithSelection(const OptChars& spId, const Text& message,
                                                                      const std::vector<std::string>& choices) override;
    void setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& picture,
                      const Text& providerName, const Text& name, std::int32_t securityLevel,
                      const Text& guiControl) override;
    void authenticationFinished(const Text& guiControl) override;
    // The working and result pages and the run's end (the run pages group).
    RunPages& runPages() { return runPages_; }
    // One line of text (DialogDesk::getText).
    virtual std::optional<std::string> getText(const Text& header, const Text& text, const Text& value);
    // Empties both registries, unless a dialog is open (its buttons stay).
    void cleanButtons() override;
    // The spinner shown while a run works (display mode AUTH).
    virtual std::string htmlWorking();
    // The result of a run: a check mark for Green and Orange, else an
    // exclamation mark; the main status as title; Done goes back to MAIN,
    // after a failed run to where the run started.
    virtual std::string htmlFinish();

    // ---- a run's end as the screens show it
    // What a run's caller knows once the run has returned (RunPages::RunEnd).
    using RunEnd = RunPages::RunEnd;
    // After a run returned, on any thread: true when it ended without a
    // success. Then the result page shows the failure's text, whether or not
    // the run's own end reached the screens, and leads back to where the run
    // started; a success is left as the run left it.
    bool endRun(const RunEnd& end);

    // ---- the QR codes and picture keyboards (CodeScreens), the local
    // factors' prompts (FactorPrompts)
    void displayQRCode(const Text& qrText, std::function<void()> cancelAction) override;
    void hideQRCode() override;
    CodeScreens& codes() { return codes_; }
    // For a new code (mode 1) of a user without a personal code, the hint
    // that one is made now comes first; either of its buttons leads on to
    // the keyboard, a close from outside ends the entry with none.
    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                  const Text& factorName, std::int32_t mode) override;
    OptBytes getReplicaStory(std::int32_t sizeA, std::int32_t sizeB, const std::vector<OptBytes>& pictures) override;
    OptBytes createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                const std::vector<OptBytes>& pictures) override;
    void htmlWaitingReplicaDialog(const Text& text, const OptBytes& story, VornScreenPort& workflow) override;
    FactorPrompts& prompts() { return prompts_; }
    std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorTechnologySelector(
        const Text& title, const Text& text, const Text& detail,
        const std::vector<LocalFactorTechnology>& technologies) override;
    OptBytes htmlBluetoothSelector() override;
    OptBytes htmlBluetoothConfirm(const Text& expectedDigest, const Text& title, const Text& text,
                                  const Text& factorName) override;
    void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) override;
    std::int32_t htmlFingerprintTouchId(const Text& title, const Text& text, const Text& factorName) override;
    OptBytes htmlNfc(const Text& title, const Text& text, const Text& factorName) override;

    // ---- the page kit: the main page, the top bar and the tabs
    MainPage& mainPage() { return mainPage_; }
    TopBar& topBar() { return topBar_; }
    TabStrip& tabStrip() { return tabStrip_; }
    // The bar on top of every page (TopBar::htmlTopBar).
    virtual std::string htmlTopBar();
    void setSearchText(std::string text) override;
    // The tab strip for a phone's layout (TabStrip).
    virtual std::string htmlTabsMobile();
    // The first screens of a new installation: a greeting, then the name of
    // the workspace to join (MainPage).
    virtual std::string htmlWelcome();
    virtual std::string htmlWorkspace();
    // The open dialog's markup with its first placeholder ("/*DIALOG_PF*/",
    // "/*DIALOG_REPLICA*/", "/*BTLIST*/") filled; "" without a dialog or
    // when building fails.
    virtual std::string updateDialog();
    // The browsing history and the saved tabs (TabStrip).
    virtual std::optional<std::string> findUrl(const std::string& text);
    // A page that loaded, handed on to the browsing history (TabStrip).
    virtual void addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                   const std::optional<std::string>& icon);
    // The page's style sheet and script as links.
    static std::string linkedStyle();
    static std::string linkedJs();

    // ---- settings and the login operations the commands start
    // The settings screen and the settings record's wrappers.
    SettingsScreens& settings() { return settings_; }
    // Whether the workflow's identity store holds no personal code yet
    // (false without a workflow).
    bool lacksPersonalFactor() override;

    // ---- local tables
    // The picture becomes the provider's Base64 image; the tables are
    // written off the calling thread.
    void storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) override;
    // Resets the browsing state after the identities were erased: fields,
    // setup step 0, content cache, pushed commands, saved tabs, the tables'
    // data, the tabs (one empty one is left), then a re-render, which runs
    // even when a step fails.
    void wipe() override;

    // The control view's addresses and the content views' (their groups).
    ControlAddresses& controlAddresses() { return controls_; }
    ContentAddresses& contentAddresses() { return content_; }

    virtual void checkHiding(const std::string& /*url*/) {}

    // ---- the screens of the settings and the user command
    // The settings (SettingsScreens::htmlSettings).
    virtual std::string htmlSettings();
    // The capture dialog (UserCommand::htmlUBCDialog).
    virtual std::string htmlUBCDialog();
    // Drops the open dialog and, on a task of its own, has the login
    // processor delete the current provider (it asks the user first).
    virtual void dialogDeleteProvider();
    // The user command (UserCommand::getUserCommand).
    virtual std::shared_ptr<ServerCommand> getUserCommand();

    // ---- the one login of the program, whatever channel its launch came by
    // (a hand-over, the command line, a scan, a content or the control view):
    // a hold kept while it runs (the slot is free again when its last copy
    // goes), none while another login holds the slot.
    std::shared_ptr<void> claimLogin();
    bool loginRunning() const { return login_->load(); }
    // A launch that came while a login runs: one log line, and the screens
    // show the text "login_running" until the run ends or NOTICE_MILLIS
    // have passed. Shown at once unless a dialog is open (a new page would
    // lose what is typed into it); then with the next page.
    void refuseLaunchWhileRunning(std::string_view channel);
    bool launchNoticeShown() const;
    static constexpr std::int64_t NOTICE_MILLIS = 8000;

    // ---- server-pushed commands applied to content pages
    // Whether the page stays out of the browsing history and the sessions.
    bool isFilteredUrl(const std::optional<std::string>& url) override;
    // The pre-authentication method the page calls for: a PREAUTH method,
    // not done, whose address pattern matches the whole page address and
    // which names a web address to redirect to. None while one runs.
    std::shared_ptr<ServerMethod> getPreAauth(const std::optional<std::string>& url) override;
    // A pre-authentication that has not come back ends after this long, or
    // when its tab is no longer the current one.
    static constexpr std::int64_t PRE_AUTH_MILLIS = ContentAddresses::PRE_AUTH_MILLIS;

    // ---- provider values, kept in the identity store as one browser
    // variable per command, under the command's name
    ProviderValues& values() { return values_; }
    // Whether the identity store holds the command's values.
    bool hasBrowserVars(const std::string& spid, const std::string& name) override;

    // ---- the user's own auto-login command
    UserCommand& userCommand() { return userCommand_; }

protected:
    // The command list as it stands, and its replacement.
    std::shared_ptr<ServerCommands> currentServerCommands() const { return context_.currentServerCommands(); }
    void setServerCommands(std::shared_ptr<ServerCommands> commands) {
        context_.setServerCommands(std::move(commands));
    }
    void closeOpenDialog(bool answered) override { dialogs_.closeOpenDialog(answered); }
    // The background work of the login commands (CHANGE_PF, ADD_CF,
    // REMOVE_CF, RECOVER_VORN, RECOVER_PF), on a task's own thread.
    void runLocalFactorTask(VornCommand command) override;
    // Whether the login processor allows adding (removing) a comfort factor.
    bool allowComfortFactorChange(bool add) override;
    // The identity store's browser variables, through the login processor.
    std::optional<std::vector<VornCoreBrowserVariable>> readStoredValues(const std::string& spid,
                                                                         const std::string& name) override;
    VornReturnCode writeStoredValues(const std::vector<VornCoreBrowserVariable>& variables) override;
    // Whether a script matched for that page and tab may still run there.
    bool mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) override;
    // Copies of the identity store's browser controls, in store order, taken
    // under the store lock (the workflow's core environment); none without one.
    virtual std::vector<std::shared_ptr<BrowserControlSet>> storedBrowserControls();

private:
    bool personalFactorExists() override { return settings_.personalFactorExists(); }
    // A pre-authentication starts for the page in that tab; the address to load.
    std::string beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                             const std::string& tab) override;

    ScreenBinding& binding_;
    ScreenContext context_;
    // Shared with the hold, which may outlive this object in a task.
    std::shared_ptr<std::atomic<bool>> login_ = std::make_shared<std::atomic<bool>>(false);
    // Until when (Clock) the refused launch's notice shows; 0: not shown.
    std::atomic<std::int64_t> noticeUntil_{0};

    // What the screens are made of; a group comes after the peers it takes.
    RunPages runPages_{context_, binding_, *this};
    DialogDesk dialogs_{context_, binding_, *this, runPages_};
    CodeScreens codes_{context_, binding_, *this, dialogs_};
    TabStrip tabStrip_{context_, binding_, *this, dialogs_, runPages_, codes_};
    MainPage mainPage_{context_, binding_, *this, dialogs_, tabStrip_};
    TopBar topBar_{context_, binding_, *this, runPages_, tabStrip_};
    FactorPrompts prompts_{context_, binding_, dialogs_};
    SettingsScreens settings_{context_, binding_, *this, dialogs_, runPages_};
    ProviderValues values_{context_, binding_, *this, dialogs_, tabStrip_};
    UserCommand userCommand_{context_, binding_, *this, dialogs_, values_};
    ControlAddresses controls_{context_, binding_, *this, dialogs_, codes_, topBar_, tabStrip_,
                               userCommand_, settings_, values_};
    ContentAddresses content_{context_, binding_, *this, dialogs_, codes_, topBar_, tabStrip_, values_, controls_};
};

}  // namespace vorn
