#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreBrowserVariable.h"
#include "env/VornBrowsingEntry.h"
#include "env/VornProcessStatus.h"
#include "env/VornProviderRecord.h"
#include "env/DeviceInfo.h"
#include "env/VornServiceRecord.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/ContentAddresses.h"
#include "gui/screens/ControlAddresses.h"
#include "gui/screens/DialogQueue.h"
#include "gui/screens/DialogTicket.h"
#include "gui/navigation/DirectiveUrl.h"
#include "gui/commands/CommandType.h"
#include "gui/pages/HtmlButton.h"
#include "gui/screens/MainPage.h"
#include "gui/screens/Prefs.h"
#include "gui/screens/ProviderValues.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/SettingsScreens.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/TopBar.h"
#include "gui/screens/UserCommand.h"
#include "gui/commands/ServerMethod.h"
#include "gui/tabs/TabControl.h"
#include "gui/screens/VornCommand.h"
#include "gui/screens/WebGuiBase.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/protocol/VornFinalActionType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {
class LoginProcessor;
class Sleeper;
}

namespace vorn {

// The HTML user interface: the screen state, the page of the current screen
// (rebuilt on every request), the buttons of that page, and the dispatcher
// that turns the addresses the views are about to load into actions and
// answers. Screens other than the skeleton come through the html... hooks,
// which the screens' code fills; the platform binding fills the view hooks.
//
// One GUI lock (guiMutex) covers rendering, the button registries, the open
// dialog and its answer, so a dialog's buttons and markup appear together and
// a render never clears the registry of an open dialog. A blocking dialog
// opens with openDialog, which first closes any open one as cancelled; it
// waits on its own ticket; a tap answers the ticket, a close from outside
// (cleanup, a screen change that closes dialogs) cancels it.
// The hosts are protected bases: the screens a program derives from these
// destroy them too.
class WebGuiScreens : public WebGuiBase, protected SettingsScreens::Host, protected ProviderValues::Host,
                      protected UserCommand::Host, protected MainPage::Host, protected TopBar::Host,
                      protected TabStrip::Host, protected RunPages::Host, protected CodeScreens::Host,
                      protected ControlAddresses::Host, protected ContentAddresses::Host {
public:
    // The 15 bytes of "PICTURE_DIVIDER" that separate the parts of a byte answer.
    static const Bytes& pictureDivider() { return CodeScreens::pictureDivider(); }

    WebGuiScreens();
    ~WebGuiScreens() override;

    // ---- contract
    void init() override;
    void refreshResources() override {}
    std::string renderScreen() override;
    void loadPage(const std::string& url) override;
    WebGuiAction processControlUrl(const std::string& url) override;
    void setVornRes(std::shared_ptr<VornRes> res) override;
    std::shared_ptr<VornRes> getVornRes() const override;
    void readServerCommands() override;
    // The settings record's name, colour and level (a new record's without one).
    VornGuiPrefs getPrefs() override;
    // Closes the open dialog (cancelled), renews both registries, re-renders.
    void cleanup() override;
    // The application ends: the open dialog is cancelled and every later one
    // answers cancel at once, so no run waits for a user who is gone.
    void closeDialogsForGood();
    void enforceHomeVux(const OptChars& /*providerId*/, const Text& /*url*/) override {}

    // The base's hooks, which the screen groups reach through their hosts.
    std::shared_ptr<VornLocalTablesPort> getPersistence1() const override { return WebGuiBase::getPersistence1(); }
    std::shared_ptr<VornScreenPort> getWorkflow() const override { return WebGuiBase::getWorkflow(); }
    void invokeLater(std::function<void()> task) override { WebGuiBase::invokeLater(std::move(task)); }
    bool hasCamera() override { return WebGuiBase::hasCamera(); }
    bool hasPhoneLayout() override { return WebGuiBase::hasPhoneLayout(); }
    std::string getVersion() override { return WebGuiBase::getVersion(); }
    std::optional<std::string> getSyncServer() override { return WebGuiBase::getSyncServer(); }
    std::shared_ptr<ServerCommands> getServerCommands() override { return WebGuiBase::getServerCommands(); }
    bool updateProviderFromBrowserControl(const ServerCommand& command,
                                          const std::optional<std::string>& scope) override {
        return WebGuiBase::updateProviderFromBrowserControl(command, scope);
    }
    void setDisplayMode(DisplayMode mode) override { WebGuiBase::setDisplayMode(mode); }
    std::optional<std::string> getMainStatus() const override { return WebGuiBase::getMainStatus(); }
    void setMainStatus(const Text& status, const Text& detail = std::nullopt) override {
        WebGuiBase::setMainStatus(status, detail);
    }
    DisplayMode getDisplayMode() const override { return WebGuiBase::getDisplayMode(); }
    void clearContentCache() override = 0;
    void hideBrowser() override { WebGuiBase::hideBrowser(); }
    std::optional<std::string> getMyVornAddressLink() override { return WebGuiBase::getMyVornAddressLink(); }

    // ---- screen state
    VornCommand getScreenType() const override { return screenType_.load(); }
    VornCommand getLastScreen() const override { return lastScreen_.load(); }
    void setLastScreen(VornCommand screen) override { lastScreen_.store(screen.id()); }
    // No screen (a command text that names none) changes nothing.
    void setScreen(std::optional<VornCommand> screen) override;
    void stopScan() override;
    virtual void loadMyVorn(const std::string& path);
    std::string getSearchText() const;
    void setSearchText(std::string text) override;
    std::int32_t getSearchPosition() const { return topBar_.getSearchPosition(); }
    void setSearchPosition(std::int32_t position) override { topBar_.setSearchPosition(position); }
    std::optional<std::string> getWorkspaceUrl() const;
    void setWorkspaceUrl(std::optional<std::string> url);
    // The running pre-authentication: its start (-1 when none runs), the
    // content address it interrupted and its method.
    std::int64_t getPreAuthTime() const { return content_.getPreAuthTime(); }
    void setPreAuthTime(std::int64_t millis) { content_.setPreAuthTime(millis); }
    std::optional<std::string> getPreAuthUrl() const;
    void setPreAuthUrl(std::optional<std::string> url);
    std::shared_ptr<ServerMethod> getPreAuthMethod() const;
    void setPreAuthMethod(std::shared_ptr<ServerMethod> method);
    // What the display of a process records: its status, the name and the
    // provider's name (the last two cleared by resetNames).
    std::optional<VornProcessStatus> getProcessStatus() const;
    void setProcessStatus(std::optional<VornProcessStatus> status);
    std::optional<std::string> getDisplayName() const;
    void setDisplayName(std::optional<std::string> name) override;
    std::optional<std::string> getProviderName() const;
    void setProviderName(std::optional<std::string> name) override;
    // The pause of the comfort-factor selector's wait loop.
    std::int32_t getSelectorPollMillis() const { return selectorPollMillis_; }
    // The provider and service the provider and service commands act on.
    std::shared_ptr<VornProviderRecord> getCurrentProvider() const override;
    void setCurrentProvider(std::shared_ptr<VornProviderRecord> provider);
    std::shared_ptr<VornServiceRecord> getCurrentService() const override;
    void setCurrentService(std::shared_ptr<VornServiceRecord> service);
    // 1 while a site certificate is checked.
    std::atomic<std::int32_t>& checkingCertificate() { return content_.checkingCertificate(); }
    // The personal-code dialog's heading and text, and whether a new code is made.
    std::optional<std::string> getStoryTitle() const;
    void setStoryTitle(std::optional<std::string> title);
    std::optional<std::string> getStoryText() const;
    void setStoryText(std::optional<std::string> text);
    std::int32_t getNewFactor() const { return codes_.getNewFactor(); }
    void setNewFactor(std::int32_t newFactor) { codes_.setNewFactor(newFactor); }
    // The site certificates the user accepted, by host (Base64 of the DER);
    // read and change it while holding guiMutex().
    std::map<std::string, std::string>& authCertificates() { return content_.authCertificates(); }

    std::shared_ptr<TabControl> getTabControl() const override { return tabStrip_.getTabControl(); }
    void setTabControl(std::shared_ptr<TabControl> tabs) { tabStrip_.setTabControl(std::move(tabs)); }

    // ---- dialog state
    std::optional<std::string> getDialog() const override;
    // Markup of a dialog nobody waits for; one that replaces a blocking
    // dialog cancels it. None closes the open dialog (cancelled), no render.
    void setDialog(std::optional<std::string> markup) override;
    virtual void resetNames();

    // Under the GUI lock: cancels any open dialog, renews both registries,
    // resets the answers (0, no text, no bytes), runs `build` (which registers
    // the buttons and returns the markup) and opens the dialog with it.
    std::shared_ptr<DialogTicket> openDialog(const std::function<std::string()>& build);
    // New markup for the dialog of this ticket, while it is still the open one.
    bool updateDialogMarkup(const std::shared_ptr<DialogTicket>& ticket, std::string markup);
    // Cancels this ticket's dialog when it is the open one (a run's cancel).
    void cancelDialog(const std::shared_ptr<DialogTicket>& ticket);
    std::recursive_mutex& guiMutex() const { return guiMutex_; }

    // ---- blocking dialogs: one at a time, in the order they asked; each
    // waits for its own answer (polling through the dialog sleeper), and a
    // close from outside (cleanup, a run's cancel) answers cancel. Outside
    // texts are escaped; the workflow's dialog markup is taken as filtered.
    void setDialogSleeper(std::shared_ptr<Sleeper> sleeper);
    // Blocking dialogs waiting for their turn behind the open one.
    std::int64_t queuedDialogs() const { return dialogQueue_.waiting(); }
    void displayWarning(const Text& heading, const Text& message, const Text& extra) override;
    // During a run only noted: its result page tells it, once.
    void displayRunFailure(const Text& heading, const Text& message) override;
    // One card: the title, the login name and the password under their
    // labels, a button that copies the password, and Done.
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
    // The room's picture on the side that waits for the other's confirmation,
    // with Cancel (and Escape), which recalls the link.
    void displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) override;
    // A local link is under way from its first screen on until its run
    // ends: the working page's Cancel then recalls the link, so that the
    // other side is told, instead of cutting the run off.
    void signalReplicaUse(VornCoreMessageCode code) override;
    void cancelReplicaUse() override;
    void signalReplicaFinish() override;
    void displayOtherCodeWait(bool waiting) override;
    void hideDialog() override;
    std::optional<std::string> confirmGenericTransactionWithSelection(const OptChars& spId, const Text& message,
                                                                      const std::vector<std::string>& choices) override;
    void setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& picture,
                      const Text& providerName, const Text& name, std::int32_t securityLevel,
                      const Text& guiControl) override;
    void authenticationFinished(const Text& guiControl) override;

    // ---- a run's end as the screens show it
    // What a run's caller knows once the run has returned (RunPages::RunEnd).
    using RunEnd = RunPages::RunEnd;
    // Before a run: the screen its failure leads back to (the one shown now,
    // unless that is a run's own screen) and a clean slate for its status.
    void beginRun();
    // After a run returned, on any thread: true when it ended without a
    // success. Then the result page shows the failure's text, whether or not
    // the run's own end reached the screens, and leads back to where the run
    // started; a success is left as the run left it.
    bool endRun(const RunEnd& end);
    // The result page is that of a failed run.
    bool isRunFailed() const override { return runPages_.isRunFailed(); }
    // Where the failed run's result page leads back to.
    VornCommand getRunOrigin() const override { return runPages_.getRunOrigin(); }
    // The working and result pages and the run's end (the run pages group).
    RunPages& runPages() { return runPages_; }
    // One line of text; none after back or a close from outside. A secret
    // value is typed into a password field.
    std::optional<std::string> getText(const Text& header, const Text& text, const Text& value) override;
    std::optional<std::string> getText(const Text& header, const Text& text, const Text& value, bool secret) override;
    // Whether a variable of that name holds a secret ("password", ASCII case ignored).
    static bool isSecretName(std::string_view name);

    // ---- the external view: a page the filter wants seen outside the tabs;
    // `closed` runs once the user has closed it. Nothing here (one log line).
    virtual void openExternalPage(const std::string& url, std::function<void()> closed);

    // ---- settings and the login operations the commands start
    // None here; the platform binding makes one over its core environment.
    std::shared_ptr<LoginProcessor> getLoginProcessor() const override { return nullptr; }
    // The settings screen and the settings record's wrappers.
    SettingsScreens& settings() { return settings_; }
    // A hook without behaviour: a capture starts.
    void editControls() override {}

    // ---- local tables
    // The picture becomes the provider's Base64 image; the tables are
    // written off the calling thread.
    void storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) override;
    // Resets the browsing state after the identities were erased: fields,
    // setup step 0, content cache, pushed commands, saved tabs, the tables'
    // data, the tabs (one empty one is left), then a re-render, which runs
    // even when a step fails.
    void wipe() override;

    // ---- QR codes (CodeScreens)
    void displayQRCode(const Text& qrText, std::function<void()> cancelAction) override;
    void displayReplicaQrCode(const Text& qrText, std::function<void()> cancelAction);
    void hideQRCode() override;
    void startScan() override;
    // The scan screen of a window without a camera view: where the picture is asked for.
    std::string htmlScanning();
    // The code's text typed in (or pasted) in place of scanning its picture;
    // asks on the calling thread, which must not be the dispatch thread.
    void enterCode() override;
    // Where the typed text goes: here nowhere (no form), the binding hands it to its form.
    void takeCode(const std::string& text) override;
    CodeScreens& codes() { return codes_; }
    // The control view's addresses and the content views' (their groups).
    ControlAddresses& controlAddresses() { return controls_; }
    ContentAddresses& contentAddresses() { return content_; }

    // ---- picture keyboards and stories (CodeScreens)
    // For a new code (mode 1) of a user without a personal code, the hint
    // that one is made now comes first; either of its buttons leads on to
    // the keyboard, a close from outside ends the entry with none.
    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                  const Text& factorName, std::int32_t mode) override;
    // The hint; true when the user closed it (cancel or continue).
    bool htmlPictureBoardStoryFirstRun() override;
    // Whether the workflow's identity store holds no personal code yet
    // (false without a workflow).
    bool lacksPersonalFactor() override;
    OptBytes getReplicaStory(std::int32_t sizeA, std::int32_t sizeB, const std::vector<OptBytes>& pictures) override;
    OptBytes createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                const std::vector<OptBytes>& pictures) override;
    void htmlWaitingReplicaDialog(const Text& text, const OptBytes& story, VornScreenPort& workflow) override;
    // The first place the divider starts at; -1 when it is not there.
    static std::int32_t findArrayDivider(const Bytes& data, const Bytes& divider);
    virtual std::string htmlPersonalCodeDialog();
    virtual std::string htmlReplica();
    // The devices found so far, each an icon and a name entry (ids by list place).
    virtual std::string htmlRenderBtList();
    std::string renderPinButtons() override;

    // ---- comfort factors: the technology selector and the Bluetooth screens
    std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorTechnologySelector(
        const Text& title, const Text& text, const Text& detail,
        const std::vector<LocalFactorTechnology>& technologies) override;
    // The identifier of the device the user picks from those found meanwhile.
    OptBytes htmlBluetoothSelector() override;
    // The identifier of the first device found whose digest is `expectedDigest`.
    OptBytes htmlBluetoothConfirm(const Text& expectedDigest, const Text& title, const Text& text,
                                  const Text& factorName) override;
    // Bluetooth listening; nothing is found here (the binding listens).
    virtual void initBtListening() {}
    virtual void destroyBtListening() {}
    virtual std::vector<std::shared_ptr<DeviceInfo>> getBtList() const { return {}; }

    // ---- locked factor, biometric check, NFC
    void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) override;
    std::optional<std::string> lockedLfDialog(const VornLocalFactorTimeLock& timeLock);
    // 1 passed, -1 failed, -2 cancelled (by the user or the system), -7 no
    // biometric check available (none installed: no screen is shown).
    std::int32_t htmlFingerprintTouchId(const Text& title, const Text& text, const Text& factorName) override;
    OptBytes htmlNfc(const Text& title, const Text& text, const Text& factorName) override;
    virtual OptBytes verifyNfc() { return std::nullopt; }
    virtual void cancelVerifyNfc() {}

    // ---- answers (the dispatcher's side)
    void setAnswer(std::int32_t answer) override { answer_.store(answer); }
    std::int32_t getAnswer() const { return answer_.load(); }
    void setAnswerStr(std::optional<std::string> text) override;
    std::optional<std::string> getAnswerStr() const;
    // Takes the text answer and clears it.
    std::optional<std::string> takeAnswerStr();
    OptBytes getByteResponse() const;
    std::int32_t getByteResponseCount() const override { return byteResponseCount_.load(); }
    void resetByteResponse() override;
    // A button with an action runs it on its own thread and the dialog stays
    // open; otherwise (no such button, or none with an action) the open
    // dialog is answered.
    void processButton(std::int32_t answer) override;
    void processSelection(std::int32_t answer) override;
    // A keyboard cell is recorded by the open picture keyboard; any other key
    // adds its value and the divider to the byte answer. An unknown key does
    // nothing (one log line).
    void setPin(std::int32_t answer) override;
    void addByteResponse(const OptBytes& value);
    void addByteDivider();

    // ---- buttons
    std::shared_ptr<HtmlButton> addButton(std::string text, std::int32_t answer, HtmlButton::Action action,
                                          std::optional<std::string> css);
    std::shared_ptr<HtmlButton> addMenuButton(std::string text, std::int32_t answer, HtmlButton::Action action,
                                              std::optional<std::string> css) override;
    std::shared_ptr<HtmlButton> addPinButton(std::int32_t answer, std::optional<std::string> id, OptBytes value,
                                             ButtonType type) override;
    std::shared_ptr<HtmlButton> getButton(std::int32_t answer) const;
    std::shared_ptr<HtmlButton> getPinButton(std::int32_t answer) const;
    // Empties both registries, unless a dialog is open (its buttons stay).
    void cleanButtons();
    std::string createCancelButton(std::string text, HtmlButton::Action action);
    std::string createBackButton(std::string text, HtmlButton::Action action);

    // ---- addresses and settings
    std::string getVornDirective() override { return "http://vorndirective"; }
    // "https://" + the catalogue host + "/workspace/find?name=".
    virtual std::string getCatalogAddress();
    void setCatalogHost(std::string host);
    // The help and licence pages of the settings: the help host + "/support",
    // resp. + "/licences.html", without scheme.
    std::string getSupportAddress() const;
    std::string getLicencesAddress() const;
    void setSupportHost(std::string host);
    // The web search for a typed text: this address + the text URL-encoded.
    std::string getWebSearchPrefix() const override;
    void setWebSearchPrefix(std::string prefix);
    // The settings record (the binding's); none here.
    virtual std::shared_ptr<Prefs> getPrefsRecord() { return nullptr; }
    std::optional<std::string> getContentUrl() override { return std::nullopt; }
    virtual std::optional<std::string> getGovServerPrefix() { return std::nullopt; }
    void executeSrcipt(const std::string& /*script*/) override {}
    // The text as a 400x400 PNG QR code; none (one log line) when it cannot be encoded.
    OptBytes generateQRCode(const std::string& text) override;
    void displayLoading() override {}
    // The alert that calls the user's attention to a question; nothing here.
    virtual void initSoundPlay() {}
    virtual void initVibration() {}
    virtual void cancelSoundPlay() {}
    virtual void cancelVibration() {}
    virtual void onPageFinished() {}
    void stopBrowserActions() override {}

    // ---- web assets
    const std::string& getFileCss() const { return fileCss_; }
    void setFileCss(std::string text) { fileCss_ = std::move(text); }
    const std::optional<std::string>& getFileJs() const { return fileJs_; }
    // Every "CATALOG_ADDRESS" becomes getCatalogAddress().
    void setFileJs(std::optional<std::string> text);
    const std::string& getFilejQuery() const { return filejQuery_; }
    void setFilejQuery(std::string text) { filejQuery_ = std::move(text); }
    const std::string& getFileSprite() const { return fileSprite_; }
    void setFileSprite(std::string text) { fileSprite_ = std::move(text); }
    // The pages the program ships for the help links: the guide, resp. the
    // licences of the libraries it uses; empty when not loaded.
    const std::string& getFileGuide() const { return fileGuide_; }
    void setFileGuide(std::string text) { fileGuide_ = std::move(text); }
    const std::string& getFileLicences() const { return fileLicences_; }
    void setFileLicences(std::string text) { fileLicences_ = std::move(text); }
    void addFileFont(OptBytes bytes);
    // IndexOutOfBoundsException outside the list.
    const Bytes& getFileFont(std::size_t index) const;
    void addFileImg(OptBytes bytes);
    const Bytes& getFileImg(std::size_t index) const;
    virtual std::string getFontResource(const std::string& /*name*/) { return std::string(); }
    virtual std::string getCsstResource(const std::string& /*name*/) { return std::string(); }

    // ---- page assembly and markup
    virtual std::string manageStyle();
    virtual std::string manageJs();
    // " onclick='callVorn(\"<directive>?command=NAME\"); return true;' "
    std::string htmlCall(VornCommand command) override;
    // The same with "event.stopPropagation(); " first and "&VALUE=" and the
    // value (URL-encoded) after the name.
    std::string htmlCall(VornCommand command, std::string_view value) override;
    // " href='https://load?" + the address + "' "; an address that is not
    // http(s) (or a host without scheme) gives an empty target.
    std::string htmlHref(std::string_view url) override;
    std::string htmlImage(const Bytes& png, std::string_view css) override;
    // A text that is not Base64 (or none) gives an empty image.
    std::string htmlImage(const std::optional<std::string>& base64, std::string_view css) override;
    // The main page (MainPage::htmlMain).
    virtual std::string htmlMain();
    // The welcome and workspace buttons' tasks (each on its own thread).
    void welcomeContinue();
    void workspaceBack();
    void workspaceJoin();
    // A content load failed at `host`: when it was the join page's, the
    // workspace screen shows again with the typed name and the reason, and
    // the answer is true.
    bool workspaceJoinFailed(const std::string& host, const std::string& reason);

    // ---- screens' hooks (empty here)
    // The screen groups of the main page, the top bar and the tabs.
    MainPage& mainPage() { return mainPage_; }
    TopBar& topBar() { return topBar_; }
    TabStrip& tabStrip() { return tabStrip_; }
    // The bar on top of every page (TopBar::htmlTopBar).
    virtual std::string htmlTopBar();
    std::optional<VornBrowsingEntry> findBookmark(const std::string& url);
    // The tab strip, the current tab's label and the tab list (TabStrip).
    std::string htmlTabs(const std::optional<std::string>& title, bool clickable) override;
    std::optional<std::string> shownLabel();
    virtual std::string htmlTabsMobile();
    // The first screens of a new installation: a greeting, then the name of
    // the workspace to join (MainPage).
    virtual std::string htmlWelcome();
    virtual std::string htmlWorkspace();
    std::string htmlWorkspaceInput() override;
    std::string htmlWorkspaceBottom() override;
    static std::optional<std::string> workspaceJoinAddress(const std::optional<std::string>& name);
    // The settings (SettingsScreens::htmlSettings).
    virtual std::string htmlSettings();
    // The capture dialog (UserCommand::htmlUBCDialog).
    virtual std::string htmlUBCDialog();
    // The main page's halves, its search panel and the panel's rows (MainPage).
    std::string htmlMainMenuBookmark() override;
    std::string htmlMainMenuIcons() override;
    std::string htmlMainMenuEmpty() override;
    virtual std::string htmlMainSearch(const std::string& url);
    std::string htmlBookmark(const VornBrowsingEntry& b) override;
    std::string htmlProdvider(const VornServiceRecord& s) override;
    // The spinner shown while a run works (display mode AUTH).
    virtual std::string htmlWorking();
    // Recalls the local link under way; false when none is.
    bool recallLink();
    // The result of a run: a check mark for Green and Orange, else an
    // exclamation mark; the main status as title; Done goes back to MAIN,
    // after a failed run to where the run started.
    virtual std::string htmlFinish();
    // The result page's heading: done, not done (a run the user declined) or
    // the error it is.
    std::string finishHeading() override;
    // A dialog of a Base64 picture (an empty one when none) and a text.
    virtual std::string htmlProviderDialog(const std::optional<std::string>& image,
                                           const std::optional<std::string>& text);
    // A new favourite (MainPage::addBookmark).
    virtual void addBookmark(const std::optional<std::string>& url, const std::optional<std::string>& description,
                             const std::optional<std::string>& image);
    // The open dialog's markup with its first placeholder ("/*DIALOG_PF*/",
    // "/*DIALOG_REPLICA*/", "/*BTLIST*/") filled; "" without a dialog or
    // when building fails.
    virtual std::string updateDialog();
    // Drops the open dialog and, on a task of its own, has the login
    // processor delete the current provider (it asks the user first).
    virtual void dialogDeleteProvider();

    // A task the settings started: its result leads back to them.
    void beginSettingsTask() override;
    // Removes the server and shows how the removal ended; on a worker.
    void removeProvider(const std::shared_ptr<VornProviderRecord>& provider);
    // The user command (UserCommand::getUserCommand).
    std::shared_ptr<ServerCommand> getUserCommand() override;
    // The browsing history and the saved tabs (TabStrip).
    std::optional<std::string> findUrl(const std::string& text) override;
    virtual void addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                   const std::optional<std::string>& icon);
    void titleBrowserHistory(const std::string& title, const std::optional<std::string>& url);
    virtual void storeTabSessions();
    virtual void restoreTabSessions();

    // ---- tabs and browser navigation (TabStrip)
    std::shared_ptr<Tab> addTab() override;
    virtual std::shared_ptr<Tab> addTab(const std::string& url);
    virtual std::shared_ptr<Tab> addShadowTab(const std::string& url);
    std::shared_ptr<Tab> selectTab(const std::string& index) override;
    std::shared_ptr<Tab> closeTab(const std::string& index) override;
    virtual void nextTab();
    virtual void previousTab();
    void browserForward() override;
    void browserBack() override;
    // The platform binding reloads, resp. bookmarks, the current page.
    void browserReload() override {}
    void browserBookmark() override {}
    virtual bool canGoBack();
    bool canGoForward() override;

    // ---- content views: the decision for each navigation of a tab
    // A content page may use only its own few directives (MAIN, SCAN,
    // "openurl", "search"), none while a dialog is open; every answer or
    // other directive from a content page, and the control scheme, is refused
    // (NTD). Launch URLs count at the start or after the last "?INNER_URI=".
    WebGuiAction processContentUrl(const std::string& url) override;
    // Whether the classifier acts on the address itself (a directive or a
    // load link): from a content page only for a link the user clicked.
    static bool isContentDirective(const std::string& url);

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
    bool processReturnUrl(const std::string& url) override;
    // Whether the current content page lies under the home server's address.
    virtual bool isMyvorn();
    // The home server's GUI address as the identity store knows it.
    std::optional<std::string> getMyVornAddress() override;
    std::optional<std::string> getLastUrl() override;
    // False under a server method of type UPLOAD (DOWNLOAD) for the page.
    bool canUpload(const std::optional<std::string>& url) override;
    bool canDownload(const std::optional<std::string>& url) override;
    virtual void checkHiding(const std::string& /*url*/) {}
    void processUserCommands() override {}

    // ---- server-pushed commands applied to content pages
    // After a content page has loaded: the first login or pre-authentication
    // method for it reads the provider values; scripts for it run while the
    // current content page is still that page. Nothing runs while the page's
    // certificate is being checked.
    virtual void checkServerCommands(const std::optional<std::string>& url);
    // The first enabled command named like the service.
    std::shared_ptr<ServerCommand> getServerCommand(const VornServiceRecord& service);
    // Whether the page stays out of the browsing history and the sessions.
    bool isFilteredUrl(const std::optional<std::string>& url) override;
    // The pre-authentication method the page calls for: a PREAUTH method,
    // not done, whose address pattern matches the whole page address and
    // which names a web address to redirect to. None while one runs.
    std::shared_ptr<ServerMethod> getPreAauth(const std::optional<std::string>& url) override;
    // Whether the page ends the running pre-authentication.
    bool isAfterPreAuth(const std::optional<std::string>& url);
    // The pattern (RE2) matches somewhere in the text; a pattern that does
    // not compile matches nothing.
    bool checkRegex(const std::string& pattern, const std::string& text) override;
    // The pattern matches the whole text.
    bool checkWholeRegex(const std::string& pattern, const std::string& text);
    // The provider values for the page (ProviderValues::readProviderValues).
    void readProviderValues(const std::shared_ptr<ServerCommand>& command,
                            const std::shared_ptr<ServerMethod>& method) override;

    // ---- site certificates
    // After a content page has loaded: the first VALIDATE or ENFORCE method
    // for the page decides; true when none applies or the check passed.
    virtual bool checkSiteCertificate(const std::optional<std::string>& url);
    // The page's certificate (the platform binding's; none here) against the
    // command's Base64 DER text. A mismatch shows AUTH, clears the content
    // cache and posts the error dialog; checks answer false until it closes.
    bool checkCertificate(const std::string& url, const ServerCommand& command) override;
    OptBytes getBrowserCertificate() override { return std::nullopt; }
    // The certificates accepted, by the host of the address. An address
    // counts as accepted while the shown page's certificate is the recorded one.
    void addAuthCertificate(const std::optional<std::string>& url, const std::optional<std::string>& certificate);
    void removeAuthCertificate(const std::optional<std::string>& url);
    bool isAuthCertificate(const std::optional<std::string>& url);

    // ---- provider values, kept in the identity store as one browser
    // variable per command, under the command's name
    ProviderValues& values() { return values_; }
    // Whether the identity store holds the command's values.
    bool hasBrowserVars(const std::string& spid, const std::string& name) override;

    // ---- the user's own auto-login command
    UserCommand& userCommand() { return userCommand_; }
    std::optional<std::string> getBrowserIcon() override { return std::nullopt; }
    // A pre-authentication that has not come back ends after this long, or
    // when its tab is no longer the current one.
    static constexpr std::int64_t PRE_AUTH_MILLIS = ContentAddresses::PRE_AUTH_MILLIS;

protected:
    // The command branch of the dispatcher: the search position reset, the
    // scanner stopped unless the command is SCAN, then the command. Here every
    // command that names a screen shows it (REFRESH); an unknown one does
    // nothing (NTD, one log line).
    void processCommand(const DirectiveUrl& directive, WebGuiAction& action) override;
    // The background work of the login commands (CHANGE_PF, ADD_CF,
    // REMOVE_CF, RECOVER_VORN, RECOVER_PF), on a task's own thread.
    void runLocalFactorTask(VornCommand command) override;
    // Whether the login processor allows adding (removing) a comfort factor.
    bool allowComfortFactorChange(bool add) override;
    // Hands the providers to the synchronisation hook of the local tables.
    void storeProvidersTask() override;
    // The identity store's browser variables, through the login processor.
    std::optional<std::vector<VornCoreBrowserVariable>> readStoredValues(const std::string& spid,
                                                                         const std::string& name) override;
    VornReturnCode writeStoredValues(const std::vector<VornCoreBrowserVariable>& variables) override;
    // Whether a script matched for that page and tab may still run there.
    bool mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) override;
    // The open picture keyboard records a tapped cell.
    virtual void addRealChosen(std::int32_t answer);
    // A dialog the blocking protocol opens.
    struct BlockingDialog {
        std::string_view log;
        bool setMode = true;  // display mode AUTH
        // Registers the buttons and gives the markup (under the GUI lock).
        std::function<std::string()> build;
        // Called every pollMillis while open; true closes the dialog (cancelled).
        std::function<bool(const std::shared_ptr<DialogTicket>&)> poll;
        std::int64_t pollMillis = 100;
        bool mainAfterAuth = false;  // back to MAIN when it opened on AUTH
        bool refreshBefore = false;  // redrawn while still on AUTH, before the screen is given back
        bool refreshAfter = false;
    };
    DialogTicket::Result runBlocking(const BlockingDialog& dialog);
    // The same for a dialog of the default kind, redrawn after it closed when `refreshAfter`.
    DialogTicket::Result runBlocking(std::string_view log, std::function<std::string()> build,
                                     bool refreshAfter) override;
    // A text of the table, escaped for markup ("" without a table).
    std::string res(std::optional<std::string> (VornRes::*getter)() const) const;
    // Empties the page-button registry (not the keys) of the open dialog.
    void clearPageButtons() override;
    // Copies of the identity store's browser controls, in store order, taken
    // under the store lock (the workflow's core environment); none without one.
    virtual std::vector<std::shared_ptr<BrowserControlSet>> storedBrowserControls();
    // The servers whose identity the user removed, by spid.
    virtual std::vector<std::string> removedServers();

private:
    std::int32_t setupStep() override;
    bool personalFactorExists() override { return settings_.personalFactorExists(); }
    bool takeOutcomeTold() override { return runPages_.takeOutcomeTold(); }
    void closeOpenDialog(bool answered) override;
    // A renewal of the registries: the buttons of the page on the screen
    // stay findable for presses until the new registry's page is built.
    void renewButtons() override;
    void buttonsBuilt();
    // The pressed button: the registry's, else, during a renewal, the shown page's.
    std::shared_ptr<HtmlButton> pressedButton(std::int32_t answer,
                                              const std::vector<std::shared_ptr<HtmlButton>>& registry,
                                              const std::vector<std::shared_ptr<HtmlButton>>& shown) const;
    // A button made by a group joins the registry as it is.
    void keepButton(std::shared_ptr<HtmlButton> button) override;
    void startAlerts();
    void stopAlerts() override;
    void showTabScreen();
    std::int64_t now() const override;
    // A pre-authentication starts for the page in that tab; the address to load.
    std::string beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                             const std::string& tab) override;
    void setScreenType(VornCommand screen) override { screenType_.store(screen.id()); }

    mutable std::recursive_mutex guiMutex_;
    DialogQueue dialogQueue_;
    std::atomic<bool> dialogsClosed_{false};
    // Shared with the hold, which may outlive this object in a task.
    std::shared_ptr<std::atomic<bool>> login_ = std::make_shared<std::atomic<bool>>(false);
    // Until when (Clock) the refused launch's notice shows; 0: not shown.
    std::atomic<std::int64_t> noticeUntil_{0};
    std::shared_ptr<Sleeper> dialogSleeper_;
    std::atomic<VornCommandId> screenType_{VornCommandId::MAIN};
    std::atomic<VornCommandId> lastScreen_{VornCommandId::MAIN};
    std::atomic<std::int32_t> answer_{0};
    std::atomic<std::int32_t> byteResponseCount_{0};
    const std::int32_t selectorPollMillis_ = 300;

    // Guarded by guiMutex_.
    std::optional<std::string> dialog_;
    // The room's picture a link shows while the other side confirms: drawn
    // again, with the word that the code is entered there, while it is open.
    struct RoomPicture {
        Text text;
        OptBytes icon;
        std::string markup;
    };
    std::optional<RoomPicture> roomPicture_;
    void drawRoomPicture();
    std::shared_ptr<DialogTicket> openTicket_;
    std::vector<std::shared_ptr<HtmlButton>> buttons_;
    std::vector<std::shared_ptr<HtmlButton>> pinButtons_;
    std::vector<std::shared_ptr<HtmlButton>> shownButtons_;
    std::vector<std::shared_ptr<HtmlButton>> shownPinButtons_;
    bool renewing_ = false;
    std::optional<std::string> answerStr_;
    OptBytes byteResponse_;
    std::optional<std::string> displayName_;
    std::optional<std::string> providerName_;
    std::shared_ptr<VornProviderRecord> currentProvider_;
    std::shared_ptr<VornServiceRecord> currentService_;
    std::string catalogHost_ = "catalog.invalid";
    std::string supportHost_ = "help.invalid";
    std::string webSearchPrefix_ = "https://www.google.com/search?q=";
    std::shared_ptr<VornRes> vornRes_;

    // The screen groups; each reaches the others only through its host.
    SettingsScreens settings_{*this};
    ProviderValues values_{*this};
    UserCommand userCommand_{*this, values_, guiMutex_};
    MainPage mainPage_{*this, guiMutex_};
    TopBar topBar_{*this, guiMutex_};
    TabStrip tabStrip_{*this, guiMutex_};
    RunPages runPages_{*this, guiMutex_};
    CodeScreens codes_{*this, guiMutex_};
    ControlAddresses controls_{*this, settings_, values_, guiMutex_};
    ContentAddresses content_{*this, guiMutex_};

    // Set once at start-up, before the object is shared.
    std::string fileCss_;
    std::optional<std::string> fileJs_ = std::string();
    std::string filejQuery_;
    std::string fileSprite_;
    std::string fileGuide_;
    std::string fileLicences_;
    std::vector<Bytes> fileFonts_;
    std::vector<Bytes> fileImgs_;
};

}  // namespace vorn
