/*
 * Builds the HTML of the control page from the current screen state and turns the addresses that
 * this page and the content views request into actions. renderScreen draws the page for the stored
 * screen type; taps come back through processControlUrl, which changes the screen, answers a
 * dialog or starts a task. Blocking dialogs run on the caller's thread: runBlocking opens a ticket
 * and sleeps until a tap, a poll or another dialog closes it. Shared state is guarded by
 * guiMutex_, which nested calls lock again on the same thread.
 */
#include "gui/WebGuiPrototype.h"

#include "core/VornCoreDecimal.h"
#include "core/VornCoreEnv.h"
#include "core/VornCoreSystemIO.h"
#include "env/VornCorePublic.h"
#include "foundation/Base64.h"
#include "foundation/HtmlText.h"
#include "foundation/Log.h"
#include "foundation/LogRedact.h"
#include "foundation/RecordedUrl.h"
#include "foundation/StringUtils.h"
#include "foundation/URLDecoder.h"
#include "foundation/URLEncoder.h"
#include "foundation/VornRes.h"
#include "foundation/MapingUtils.h"
#include "foundation/Serializer.h"
#include "transport/LoginProcessor.h"
#include "gui/DialogMarkup.h"
#include "gui/MethodUrl.h"
#include "gui/PageSecurityPolicy.h"
#include "gui/UnlockTime.h"
#include "core/VornLocalFactorTimeLock.h"
#include "crypto/VornCryptoServices.h"
#include "env/VornScreenPort.h"
#include "env/VornUserWorkflowHtml.h"
#include "core/VornLocalFactorExchange.h"
#include "localfactor/PictureKeyboardEntry.h"
#include "platform/ITouchId.h"
#include "platform/ThreadSleeper.h"
#include <algorithm>
#include <array>
#include "gui/QRGenerator.h"
#include "platform/PngWriter.h"
#include "gui/UrlEntity.h"
#include "gui/WebAddress.h"
#include "vocabulary/AsciiCase.h"

#include <re2/re2.h>
#include "vocabulary/IndexOutOfBoundsException.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "WebGuiPrototype";

// Compares ASCII letters without regard to case. A text shorter than the prefix is ruled out
// first, so the piece that is compared has the full length of the prefix.
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AsciiCase::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The target of a load link ("https://load?target", also with "/" before the
// "?"), or none when the address is no load link.
std::optional<std::string> loadTarget(std::string_view url) {
    const auto address = WebAddress::split(url);
    // The callers have to tell three results apart: none for an address that is no load link, an
    // empty text for a load link without a target, and otherwise the part after the "?". Both
    // dispatchers test for none first and for an empty text second.
    if (!address || !AsciiCase::equalsIgnoreCase(address->authority, "load")) {
        return std::nullopt;
    }
    const auto after = address->atHostOnly();
    // A load link whose remainder does not begin with "?" still counts as a load link, with an
    // empty target, so it is not handed on to the later checks as an ordinary address.
    if (!after || after->empty() || after->front() != '?') {
        return std::string();
    }
    return std::string(after->substr(1));
}

// A launch URL counts at the start of the address or right after the last
// "?INNER_URI=" marker; the address is cut to it.
std::optional<std::string> launchUrl(std::string_view url) {
    constexpr std::string_view kScheme = "kelmar://";
    constexpr std::string_view kMarker = "?INNER_URI=";
    if (startsWithIgnoreCase(url, kScheme)) {
        return std::string(url);
    }
    const std::size_t marker = url.rfind(kMarker);
    if (marker != std::string_view::npos) {
        const std::string_view inner = url.substr(marker + kMarker.size());
        if (startsWithIgnoreCase(inner, kScheme)) {
            return std::string(inner);
        }
    }
    return std::nullopt;
}

}  // namespace

// These bytes end each picture in a replica story. createReplicaStory and addByteDivider write
// them and htmlWaitingReplicaDialog splits at them, so a change here has to suit all three. The
// value is built once, on first use, and shared by reference.
const Bytes& WebGuiPrototype::pictureDivider() {
    static const Bytes divider = [] {
        constexpr std::string_view text = "PICTURE_DIVIDER";
        return Bytes(text.begin(), text.end());
    }();
    return divider;
}

WebGuiPrototype::WebGuiPrototype() = default;

WebGuiPrototype::~WebGuiPrototype() {
    // Waiting dialogs end as cancelled, so their threads can be joined.
    closeOpenDialog(false);
    // The tasks capture this and use members of this class, so they are joined here, while those
    // members still exist. Left to the base destructor the join would come after they are
    // destroyed.
    shutdown();
}

// ---- contract

void WebGuiPrototype::init() { readServerCommands(); }

// The table is shared: a thread that fetched the old one through getVornRes() can go on reading it
// after the change, because its own pointer keeps it alive.
void WebGuiPrototype::setVornRes(std::shared_ptr<VornRes> res) {
    std::lock_guard lock(guiMutex_);
    vornRes_ = std::move(res);
}

std::shared_ptr<VornRes> WebGuiPrototype::getVornRes() const {
    std::lock_guard lock(guiMutex_);
    return vornRes_;
}

// Without a stored record a default Prefs supplies the values, so the caller gets a filled result
// and needs no test for a missing record. The values are those at the time of the call.
VornGuiPrefs WebGuiPrototype::getPrefs() {
    const auto record = getPrefsRecord();
    const Prefs fresh;
    const Prefs& prefs = record ? *record : fresh;
    VornGuiPrefs out;
    out.appName = prefs.getAppName();
    out.realColor = prefs.getRealColor();
    out.securityLevel = prefs.getSecurityLevel();
    return out;
}

// Copies the records while the store lock is held, so that readServerCommands can parse them and
// take other locks afterwards without holding up the store. Without a workflow or an environment
// the result is empty, and null entries are left out.
std::vector<std::shared_ptr<BrowserControlSet>> WebGuiPrototype::storedBrowserControls() {
    std::vector<std::shared_ptr<BrowserControlSet>> copies;
    const auto workflow = getWorkflow();
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        return copies;
    }
    VornCoreStoreEnv& store = env->getStore();
    std::lock_guard lock(store.getStoreLock());
    for (const auto& control : store.getBrowserControl()) {
        if (control) {
            copies.push_back(std::make_shared<BrowserControlSet>(*control));
        }
    }
    return copies;
}

// Builds a new command list from the stored records and puts it in place in one step at the end,
// so a reader sees the old list or the new one but no half-filled one. On the way it works out the
// setup step: 0 without a matching record, 1 with a workspace command, 2 with a proofing command.
// A record that cannot be parsed, or that throws, is passed over and the others are still read.
void WebGuiPrototype::readServerCommands() {
    auto commands = std::make_shared<ServerCommands>();
    std::int32_t step = 0;
    bool refresh = false;
    for (const auto& record : storedBrowserControls()) {
        if (!record) {
            continue;
        }
        try {
            auto command = parseCommand(record->getBcValue());
            if (!command) {
                continue;
            }
            const ControlType type = command->getType();
            const auto scope = VornCoreChars::toUtf8(record->getBcSpid());
            // Disabled commands and commands of these types are kept out of the new list. The
            // disabled mark is set before the provider update, so the update sees the command as
            // disabled whatever its record said.
            if (command->isDisabled() || type == ControlType::USER || type == ControlType::USER_TEST ||
                type == ControlType::DEFAULT || type == ControlType::TEMPLATE) {
                command->setDisabled(true);
                // The call stands to the left of "||" so that it runs for this record even when
                // refresh is already true. With the operands swapped, the first record that needs
                // a refresh would stop the updates of those after it.
                refresh = updateProviderFromBrowserControl(*command, scope) || refresh;
            } else if (type == ControlType::PROOFING) {
                step = 2;
            } else if (type == ControlType::WORKSPACE) {
                setWorkspaceUrl(command->getUrl());
                // The step is raised here from 0 and from no other value, so the order of the
                // records does not matter: workspace then proofing goes 1, 2, and proofing then
                // workspace stays at 2.
                if (step == 0) {
                    step = 1;
                }
            } else {
                // Name and scope come from the record and not from the command's text.
                // getServerCommand and the methods that read and write stored values find the
                // command again by this name.
                command->setName(record->getBcId());
                command->setSpid(scope);
                commands->insertOrUpdate(command);
                refresh = updateProviderFromBrowserControl(*command, scope) || refresh;
            }
        } catch (const std::exception& error) {
            Log::d(TAG, std::string("readServerCommands: ") + error.what());
        }
    }
    setServerCommands(std::move(commands));
    if (const auto prefs = getPrefsRecord()) {
        Log::d(TAG, "Setup: " + std::to_string(prefs->getSetup()) + " > " + std::to_string(step));
        // setupStep() reads this value back, and renderScreen chooses by it between the first
        // screens and the main page. A change of the steps counted above therefore changes which
        // page the user sees.
        prefs->setSetup(step);
    }
    // One store call covers the whole run, however many records asked for it. It goes to a
    // background thread, so a render that triggered this read does not wait for the tables to be
    // stored.
    if (refresh) {
        invokeLater([this] {
            if (const auto tables = getPersistence1()) {
                tables->storeServices(getSyncServer());
            }
        });
    }
}

// ---- screen state

void WebGuiPrototype::setScreen(std::optional<VornCommand> screen) {
    // More than a setter: it stops sound and vibration, sets the display mode for many screens,
    // and for MAIN, SETTINGS and TABS_MOBILE calls resetNames(), which ends an open dialog as
    // cancelled and drops the buttons. Code that stores screenType_ directly, as runBlocking does,
    // goes past all of this.
    if (!screen) {
        Log::d(TAG, "SetScreenType: no screen");
        return;
    }
    Log::d(TAG, "SetScreenType: " + screen->toString());
    cancelSoundPlay();
    cancelVibration();
    // Stored before the switch because MYVORN and BACKUP lead to a nested setScreen(BROWSER)
    // through loadMyVorn. Stored afterwards, the outer value would overwrite the inner one and the
    // browser page would not be shown as the current screen.
    screenType_.store(screen->id());
    switch (*screen) {
        case VornCommand::MAIN:
            setDisplayMode(DisplayMode::DEFAULT);
            resetNames();
            break;
        case VornCommand::SETTINGS:
            setDisplayMode(DisplayMode::DEFAULT);
            setMainStatus(std::nullopt);
            resetNames();
            break;
        case VornCommand::TABS_MOBILE:
            setLastScreen(VornCommand::TABS_MOBILE);
            setDisplayMode(DisplayMode::DEFAULT);
            setMainStatus(std::nullopt);
            resetNames();
            break;
        case VornCommand::DELETE_PROVIDER:
            setDisplayMode(DisplayMode::DEFAULT);
            dialogDeleteProvider();
            break;
        case VornCommand::WORKING:
            setDisplayMode(DisplayMode::DEFAULT);
            break;
        case VornCommand::BROWSER:
            setDisplayMode(DisplayMode::BROWSER);
            break;
        case VornCommand::MYVORN:
            setDisplayMode(DisplayMode::BROWSER);
            // The last screen is set before the page is loaded. With a home address the screen
            // type ends as BROWSER, set by loadPage; without one, loadMyVorn returns early and the
            // type stays MYVORN.
            setLastScreen(VornCommand::MAIN);
            loadMyVorn("/vornsPage");
            break;
        case VornCommand::BACKUP:
            setDisplayMode(DisplayMode::BROWSER);
            // MYVORN as the last screen is the mark that stopScan, displayQRCode and
            // authenticationFinished test later in order to lead back to the home pages instead of
            // the main page.
            setLastScreen(VornCommand::MYVORN);
            loadMyVorn("/backupPage");
            break;
        case VornCommand::UBC_SHOW_DIALOG:
            setDisplayMode(DisplayMode::DEFAULT);
            // Opening the dialog puts a command under test back to USER, the type that
            // checkServerCommands leaves out when it looks for a LOGIN method to run.
            if (const auto command = getUserCommand()) {
                command->setType(ControlType::USER);
            }
            break;
        case VornCommand::UBC_INIT_CAPTURE:
            setDisplayMode(DisplayMode::BROWSER);
            break;
        // For these the type is stored and the display mode in force stays as it is. Several of
        // them are pure commands that processCommand handles without coming here.
        case VornCommand::AUTH:
        case VornCommand::SET_NAME:
        case VornCommand::FINISH:
        case VornCommand::DELETE_SERVICE:
        case VornCommand::SCAN:
        case VornCommand::STOP_SCAN:
        case VornCommand::SET_LANGUAGE:
        case VornCommand::RECOVER_VORN:
        case VornCommand::CHANGE_PF:
        case VornCommand::RECOVER_PF:
        case VornCommand::VALUE:
        case VornCommand::ADD_CF:
        case VornCommand::REMOVE_CF:
        case VornCommand::CONFIRMATION:
        case VornCommand::ACTIVATE_BROWSER_TAB:
        case VornCommand::CLOSE_BROWSER_TAB:
        case VornCommand::CLOSE_BROWSER:
        case VornCommand::BROWSER_BOOKMARK:
        case VornCommand::CHANGE_PROVIDER_LEVEL:
        case VornCommand::CHANGE_SERVICE_VISIBILITY:
        case VornCommand::CHANGE_SERVICE_VALUES:
        case VornCommand::DELETE_SERVICE_VALUES:
        case VornCommand::POSITION:
        case VornCommand::CF_BIOMETRIC:
        case VornCommand::CF_BLUETOOTH:
        case VornCommand::CF_NFC:
        case VornCommand::SHOW_BROWSER:
        case VornCommand::BROWSER_BACK:
        case VornCommand::BROWSER_FORWARD:
        case VornCommand::BROWSER_RELOAD:
        case VornCommand::ADD_BROWSER_TAB:
        case VornCommand::WELCOME:
        case VornCommand::WORKSPACE:
        case VornCommand::REMOVE_STAR:
            break;
    }
    // The typed search text outlives a change to MAIN alone. The websearch directive depends on
    // this: it stores the text and then switches to MAIN, where the top bar shows it.
    if (*screen != VornCommand::MAIN) {
        setSearchText(std::string());
    }
}

// Going back to MYVORN is more than a change of type, since setScreen then loads the home page
// again and ends on BROWSER. processCommand calls this when a command other than SCAN arrives
// while the scanner is shown.
void WebGuiPrototype::stopScan() {
    setScreen(getLastScreen() == VornCommand::MYVORN ? VornCommand::MYVORN : VornCommand::MAIN);
    refreshResources();
}

// The address is added to the history of the current tab before the screen changes, and without a
// tab control the history step is left out. browserBack and browserForward move the position in
// the history first and call this afterwards.
void WebGuiPrototype::loadPage(const std::string& url) {
    Log::d(TAG, "loadPage: " + LogRedact::url(url));
    if (tabControl_) {
        if (const auto tab = tabControl_->getCurrent()) {
            tab->addHistory(url, url, false);
        }
    }
    setScreen(VornCommand::BROWSER);
    setDisplayMode(DisplayMode::BROWSER);
}

// The path is appended to the home address as it stands, so it has to bring its own leading "/",
// as "/vornsPage" does. Without a home address nothing changes apart from a log line.
void WebGuiPrototype::loadMyVorn(const std::string& path) {
    const auto link = getMyVornAddressLink();
    if (!link) {
        Log::d(TAG, "loadMyVorn: no home address");
        return;
    }
    loadPage(*link + path);
}

// Returns a copy made under the lock. A reference would let a setSearchText() on another thread
// change the text while the caller is still reading it.
std::string WebGuiPrototype::getSearchText() const {
    std::lock_guard lock(guiMutex_);
    return searchText_;
}

void WebGuiPrototype::setSearchText(std::string text) {
    std::lock_guard lock(guiMutex_);
    searchText_ = std::move(text);
}

std::optional<std::string> WebGuiPrototype::getWorkspaceUrl() const {
    std::lock_guard lock(guiMutex_);
    return workspaceUrl_;
}

// Filled from the workspace command by readServerCommands and emptied by wipe(). While the setup
// step is at most 1, renderScreen loads this address in place of the welcome page.
void WebGuiPrototype::setWorkspaceUrl(std::optional<std::string> url) {
    std::lock_guard lock(guiMutex_);
    workspaceUrl_ = std::move(url);
}


// ---- the rest of the screen state

std::optional<std::string> WebGuiPrototype::getPreAuthUrl() const {
    std::lock_guard lock(guiMutex_);
    return preAuthUrl_;
}

void WebGuiPrototype::setPreAuthUrl(std::optional<std::string> url) {
    std::lock_guard lock(guiMutex_);
    preAuthUrl_ = std::move(url);
}

std::shared_ptr<ServerMethod> WebGuiPrototype::getPreAuthMethod() const {
    std::lock_guard lock(guiMutex_);
    return preAuthMethod_;
}

// Address, method and tab describe one and the same pre-authentication. Code that needs them to
// agree sets them together under one lock, as processContentUrl does; calling the single setters
// in turn would let a reader see a mixture.
void WebGuiPrototype::setPreAuthMethod(std::shared_ptr<ServerMethod> method) {
    std::lock_guard lock(guiMutex_);
    preAuthMethod_ = std::move(method);
}

std::optional<VornProcessStatus> WebGuiPrototype::getProcessStatus() const {
    std::lock_guard lock(guiMutex_);
    return processStatus_;
}

// htmlFinish picks its icon by this value: green and orange count as passed, while the other
// values and none get the exclamation mark.
void WebGuiPrototype::setProcessStatus(std::optional<VornProcessStatus> status) {
    std::lock_guard lock(guiMutex_);
    processStatus_ = std::move(status);
}

std::optional<std::string> WebGuiPrototype::getDisplayName() const {
    std::lock_guard lock(guiMutex_);
    return displayName_;
}

// The name holds for one run. resetNames() drops it together with the provider name when the
// screen changes to MAIN, SETTINGS or TABS_MOBILE.
void WebGuiPrototype::setDisplayName(std::optional<std::string> name) {
    std::lock_guard lock(guiMutex_);
    displayName_ = std::move(name);
}

std::optional<std::string> WebGuiPrototype::getProviderName() const {
    std::lock_guard lock(guiMutex_);
    return providerName_;
}

void WebGuiPrototype::setProviderName(std::optional<std::string> name) {
    std::lock_guard lock(guiMutex_);
    providerName_ = std::move(name);
}

std::shared_ptr<VornProviderRecord> WebGuiPrototype::getCurrentProvider() const {
    std::lock_guard lock(guiMutex_);
    return currentProvider_;
}

// The record is shared and not copied. CHANGE_PROVIDER_LEVEL writes the new level into this
// object, and dialogDeleteProvider hands the same object to the login processor.
void WebGuiPrototype::setCurrentProvider(std::shared_ptr<VornProviderRecord> provider) {
    std::lock_guard lock(guiMutex_);
    currentProvider_ = std::move(provider);
}

std::shared_ptr<VornServiceRecord> WebGuiPrototype::getCurrentService() const {
    std::lock_guard lock(guiMutex_);
    return currentService_;
}

// Shared in the same way: CHANGE_SERVICE_VISIBILITY changes the record in place, so other holders
// of the pointer see the new value before the tables are stored.
void WebGuiPrototype::setCurrentService(std::shared_ptr<VornServiceRecord> service) {
    std::lock_guard lock(guiMutex_);
    currentService_ = std::move(service);
}

std::optional<std::string> WebGuiPrototype::getUbcIdSelector() const {
    std::lock_guard lock(guiMutex_);
    return ubcIdSelector_;
}

// Says which part of a login page is to be captured next. The capture buttons of htmlUBCDialog set
// "login", "password" or "button", the same words that editMethod turns into a slot.
void WebGuiPrototype::setUbcIdSelector(std::optional<std::string> selector) {
    std::lock_guard lock(guiMutex_);
    ubcIdSelector_ = std::move(selector);
}

std::optional<std::string> WebGuiPrototype::getStoryTitle() const {
    std::lock_guard lock(guiMutex_);
    return storyTitle_;
}

// Kept as plain text and escaped when htmlPersonalCodeDialog or htmlReplica draws it. A caller
// that escaped it beforehand would have the escapes shown to the user.
void WebGuiPrototype::setStoryTitle(std::optional<std::string> title) {
    std::lock_guard lock(guiMutex_);
    storyTitle_ = std::move(title);
}

std::optional<std::string> WebGuiPrototype::getStoryText() const {
    std::lock_guard lock(guiMutex_);
    return storyText_;
}

void WebGuiPrototype::setStoryText(std::optional<std::string> text) {
    std::lock_guard lock(guiMutex_);
    storyText_ = std::move(text);
}

// ---- dialog state

std::optional<std::string> WebGuiPrototype::getDialog() const {
    std::lock_guard lock(guiMutex_);
    return dialog_;
}

// Takes the dialog off the screen and wakes the thread that waits on its ticket, if there is one.
// With answered set, the ticket gets the values collected so far; otherwise it gets the default
// result, which the waiting code reads as cancelled. The ticket is dropped at the end, so a second
// call finds nothing more to close.
void WebGuiPrototype::closeOpenDialog(bool answered) {
    std::lock_guard lock(guiMutex_);
    dialog_.reset();
    // Dialogs set through setDialog() have markup but no ticket, and for them removing the markup
    // is the whole job.
    if (!openTicket_) {
        return;
    }
    DialogTicket::Result result;
    // The answer is copied into the result now, because the next openDialog() resets these shared
    // fields, possibly before the waiting thread has run again.
    if (answered) {
        result.answer = answer_.load();
        result.answerStr = answerStr_;
        result.byteResponse = byteResponse_;
        result.byteResponseCount = byteResponseCount_.load();
        result.cancelled = false;
    }
    openTicket_->close(std::move(result));
    openTicket_.reset();
}

// Shows markup that no thread waits for; none closes the open dialog. An empty text is still an
// open dialog, which the display methods use to end the previous one before they register new
// buttons. guiMutex_ is locked again inside closeOpenDialog, so it has to allow repeated locking
// by the same thread.
void WebGuiPrototype::setDialog(std::optional<std::string> markup) {
    std::lock_guard lock(guiMutex_);
    if (!markup) {
        closeOpenDialog(false);
        return;
    }
    if (openTicket_) {
        closeOpenDialog(false);  // a dialog nobody waits for takes the screen
    }
    dialog_ = std::move(markup);
}

// The dialog and its buttons go in one locked step, so no tap can meet the buttons of a dialog
// that has already ended. The page is redrawn after the lock is released.
void WebGuiPrototype::cleanup() {
    {
        std::lock_guard lock(guiMutex_);
        closeOpenDialog(false);
        renewButtons();
    }
    refreshResources();
}

// Besides forgetting both names, this ends an open dialog as cancelled and drops the buttons,
// because it finishes in cleanup().
void WebGuiPrototype::resetNames() {
    {
        std::lock_guard lock(guiMutex_);
        displayName_.reset();
        providerName_.reset();
    }
    cleanup();
}

// Opens a dialog that a thread will wait for. Under one lock the previous dialog ends as
// cancelled, the buttons and the answer fields are emptied, and then build() makes the markup.
// That order is needed because build() registers the new buttons and keys; emptying the lists
// after it would leave drawn buttons without an entry.
std::shared_ptr<DialogTicket> WebGuiPrototype::openDialog(const std::function<std::string()>& build) {
    std::lock_guard lock(guiMutex_);
    closeOpenDialog(false);
    renewButtons();
    answer_.store(0);
    answerStr_.reset();
    byteResponse_.reset();
    byteResponseCount_.store(0);
    std::string markup = build();
    dialog_ = std::move(markup);
    // The ticket is made last, so a build() that throws leaves no ticket behind that would never
    // be closed.
    openTicket_ = std::make_shared<DialogTicket>();
    return openTicket_;
}

// The ticket shows that the caller's dialog is still the open one. A countdown that comes too late
// gets false and cannot draw over the dialog that took its place.
bool WebGuiPrototype::updateDialogMarkup(const std::shared_ptr<DialogTicket>& ticket, std::string markup) {
    std::lock_guard lock(guiMutex_);
    if (!ticket || ticket != openTicket_) {
        return false;
    }
    dialog_ = std::move(markup);
    return true;
}

// The ticket of the open dialog closes that dialog. An older ticket is closed by itself without
// touching the screen, so a thread that still waits on it ends too. A null ticket does nothing.
void WebGuiPrototype::cancelDialog(const std::shared_ptr<DialogTicket>& ticket) {
    std::lock_guard lock(guiMutex_);
    if (ticket && ticket == openTicket_) {
        closeOpenDialog(false);
    } else if (ticket) {
        ticket->close(DialogTicket::Result());
    }
}

// ---- answers

void WebGuiPrototype::stopAlerts() {
    cancelSoundPlay();
    cancelVibration();
}

void WebGuiPrototype::setAnswerStr(std::optional<std::string> text) {
    stopAlerts();
    std::lock_guard lock(guiMutex_);
    answerStr_ = std::move(text);
}

std::optional<std::string> WebGuiPrototype::getAnswerStr() const {
    std::lock_guard lock(guiMutex_);
    return answerStr_;
}

// Hands the text out once. The reset is needed because moving out of an optional leaves it engaged
// with a moved-from string; without it a second call would return that string and not none.
std::optional<std::string> WebGuiPrototype::takeAnswerStr() {
    std::lock_guard lock(guiMutex_);
    std::optional<std::string> text = std::move(answerStr_);
    answerStr_.reset();
    return text;
}

OptBytes WebGuiPrototype::getByteResponse() const {
    std::lock_guard lock(guiMutex_);
    return byteResponse_;
}

// Bytes and count are emptied together, since htmlReplica draws its markers from the count while
// the result is taken from the bytes.
void WebGuiPrototype::resetByteResponse() {
    std::lock_guard lock(guiMutex_);
    byteResponse_.reset();
    byteResponseCount_.store(0);
}

// A tap on a numbered button. With an action, the action runs on a background thread and the
// dialog stays open, so the action has to end it where that is wanted. Without one, or when the
// number is not registered, the open dialog closes as answered with the value in answer_, which is
// why setAnswer() has to come first.
void WebGuiPrototype::processButton(std::int32_t answer) {
    std::lock_guard lock(guiMutex_);
    const auto button = getButton(answer);
    if (button && button->getAction()) {
        invokeLater(button->getAction());
        return;
    }
    closeOpenDialog(true);
}

// A tap on an entry in a list of choices. The value replaces byteResponse_ and is not appended,
// and answer_ stays at the 0 that openDialog() put there, so the waiting caller has to read the
// bytes and not the number. An unknown number closes the dialog with the bytes as they are.
void WebGuiPrototype::processSelection(std::int32_t answer) {
    std::lock_guard lock(guiMutex_);
    const auto button = getPinButton(answer);
    if (!button) {
        closeOpenDialog(true);
        return;
    }
    byteResponse_ = button->getValue();
    if (button->getAction()) {
        invokeLater(button->getAction());
    } else {
        closeOpenDialog(true);
    }
}

// A tap on a picture key, which leaves the dialog open. Keyboard keys go to the open
// PictureKeyboardEntry; keys of other types add their picture and a divider to byteResponse_.
// Tapping A and then B gives A, divider, B, divider, with a count of 2.
void WebGuiPrototype::setPin(std::int32_t answer) {
    std::lock_guard lock(guiMutex_);
    const auto button = getPinButton(answer);
    if (!button) {
        Log::d(TAG, "setPin: no key " + std::to_string(answer));
        return;
    }
    if (button->getType() == ButtonType::KEYBOARD) {
        addRealChosen(button->getAnswer());
        return;
    }
    addByteResponse(button->getValue());
    addByteDivider();
}

// The count is the number of pictures and not of bytes, and addByteDivider does not raise it. A
// key without a picture adds no bytes but still counts as one tap.
void WebGuiPrototype::addByteResponse(const OptBytes& value) {
    stopAlerts();
    std::lock_guard lock(guiMutex_);
    const Bytes& bytes = value ? *value : Bytes();
    if (!byteResponse_) {
        byteResponse_ = bytes;
        byteResponseCount_.store(1);
    } else {
        byteResponse_->insert(byteResponse_->end(), bytes.begin(), bytes.end());
        byteResponseCount_.fetch_add(1);
    }
}

// Ends the picture just added, so that findArrayDivider can tell where it stops. Without it the
// bytes of two pictures would run into one another.
void WebGuiPrototype::addByteDivider() {
    std::lock_guard lock(guiMutex_);
    const Bytes& divider = pictureDivider();
    if (!byteResponse_) {
        byteResponse_ = divider;
    } else {
        byteResponse_->insert(byteResponse_->end(), divider.begin(), divider.end());
    }
}

// ---- buttons

std::shared_ptr<HtmlButton> WebGuiPrototype::addButton(std::string text, std::int32_t answer,
                                                       HtmlButton::Action action, std::optional<std::string> css) {
    auto button = std::make_shared<HtmlButton>();
    button->setAnswer(answer);
    button->setText(std::move(text));
    button->setAction(std::move(action));
    // No css keeps the button's own default classes, while an empty text replaces them with none.
    if (css) {
        button->setCss(std::move(*css));
    }
    // The caller receives the same object that is in the list, so type, id, icon or action can
    // still be set on it after this call. The pages do that while they are being built, before a
    // tap can arrive.
    std::lock_guard lock(guiMutex_);
    buttons_.push_back(button);
    return button;
}

std::shared_ptr<HtmlButton> WebGuiPrototype::addMenuButton(std::string text, std::int32_t answer,
                                                           HtmlButton::Action action, std::optional<std::string> css) {
    auto button = addButton(std::move(text), answer, std::move(action), std::move(css));
    button->setType(ButtonType::NAVIGATION);
    return button;
}

// Picture keys and list choices have a list of their own, so their numbers may repeat those of the
// page buttons: key 0 and a cancel button with answer 0 exist side by side, reached through setPin
// or processSelection and through processButton.
std::shared_ptr<HtmlButton> WebGuiPrototype::addPinButton(std::int32_t answer, std::optional<std::string> id,
                                                          OptBytes value, ButtonType type) {
    auto button = std::make_shared<HtmlButton>();
    button->setValue(std::move(value));
    button->setAnswer(answer);
    button->setType(type);
    button->setId(std::move(id));
    std::lock_guard lock(guiMutex_);
    pinButtons_.push_back(button);
    return button;
}

// The first entry with the number wins. Numbers are not checked for repeats when buttons are
// added, so of two buttons with the same answer the later one's action is not reached.
std::shared_ptr<HtmlButton> WebGuiPrototype::getButton(std::int32_t answer) const {
    std::lock_guard lock(guiMutex_);
    for (const auto& button : buttons_) {
        if (button->getAnswer() == answer) {
            return button;
        }
    }
    return nullptr;
}

std::shared_ptr<HtmlButton> WebGuiPrototype::getPinButton(std::int32_t answer) const {
    std::lock_guard lock(guiMutex_);
    for (const auto& button : pinButtons_) {
        if (button->getAnswer() == answer) {
            return button;
        }
    }
    return nullptr;
}

// Buttons are registered anew whenever a page is drawn, so a page that did not empty the lists
// first would add to them with each redraw and taps would reach stale actions.
void WebGuiPrototype::renewButtons() {
    std::lock_guard lock(guiMutex_);
    buttons_.clear();
    pinButtons_.clear();
}

// The form for pages: while a dialog is open its buttons stay, because dropping them would make a
// tap in the dialog miss its action and simply close it.
void WebGuiPrototype::cleanButtons() {
    std::lock_guard lock(guiMutex_);
    if (dialog_) {
        Log::d(TAG, "cleanButtons: a dialog is open, its buttons stay");
        return;
    }
    renewButtons();
}

// Registered under number 0. Without an action a tap closes the open dialog with answer 0, which
// the callers take as a refusal. The empty css text removes the default classes.
std::string WebGuiPrototype::createCancelButton(std::string text, HtmlButton::Action action) {
    return addButton(std::move(text), 0, std::move(action), std::string())->html();
}

std::string WebGuiPrototype::createBackButton(std::string /*text*/, HtmlButton::Action action) {
    // The wrapper is made for a real action alone. A lambda around an empty std::function would
    // count as an action, would keep processButton from closing the dialog, and would throw
    // std::bad_function_call when run.
    HtmlButton::Action task;
    if (action) {
        task = [action = std::move(action)]() { action(); };
    }
    auto button = addButton(std::string(), 0, std::move(task), std::string("app-button "));
    button->setIcon(TrustedMarkup::spriteIcon("chevron-left"));
    return button->html();
}

// ---- addresses and settings

std::string WebGuiPrototype::getCatalogAddress() {
    // The address ends in "name=", so a typed name can follow directly. It is written into the
    // page script by setFileJs, and renderScreen derives from it the origin that the page policy
    // is given.
    std::lock_guard lock(guiMutex_);
    return "https://" + catalogHost_ + "/workspace/find?name=";
}

void WebGuiPrototype::setCatalogHost(std::string host) {
    std::lock_guard lock(guiMutex_);
    catalogHost_ = std::move(host);
}

std::string WebGuiPrototype::getSupportAddress() const {
    std::lock_guard lock(guiMutex_);
    return supportHost_ + "/support";
}

std::string WebGuiPrototype::getLicencesAddress() const {
    std::lock_guard lock(guiMutex_);
    return supportHost_ + "/licences.html";
}

void WebGuiPrototype::setSupportHost(std::string host) {
    std::lock_guard lock(guiMutex_);
    supportHost_ = std::move(host);
}

std::string WebGuiPrototype::getWebSearchPrefix() const {
    std::lock_guard lock(guiMutex_);
    return webSearchPrefix_;
}

// The encoded search words are appended to this text directly, so it has to end exactly where they
// belong.
void WebGuiPrototype::setWebSearchPrefix(std::string prefix) {
    std::lock_guard lock(guiMutex_);
    webSearchPrefix_ = std::move(prefix);
}

// ---- web assets

void WebGuiPrototype::setFileJs(std::optional<std::string> text) {
    // The mark in the script is filled in once, at this moment. setCatalogHost() therefore has to
    // be called first; a host set later does not reach a script already stored here.
    if (text) {
        text = StringUtils::replace(*text, "CATALOG_ADDRESS", getCatalogAddress());
    }
    fileJs_ = std::move(text);
}

// The order of the calls is the index. VornDirectiveScheme asks for places 0 to 3 under fixed
// names, so the fonts have to be added in its order; none takes no place and moves the later ones
// down.
void WebGuiPrototype::addFileFont(OptBytes bytes) {
    if (bytes) {
        fileFonts_.push_back(std::move(*bytes));
    }
}

// An index beyond the list throws, and VornDirectiveScheme turns that into an empty answer. The
// reference points into the vector, so it must not be kept across a later addFileFont(), which may
// move the elements.
const Bytes& WebGuiPrototype::getFileFont(std::size_t index) const {
    if (index >= fileFonts_.size()) {
        throw IndexOutOfBoundsException("font " + std::to_string(index));
    }
    return fileFonts_[index];
}

// The same index rule as for the fonts: VornDirectiveScheme serves places 0 and 1 under JPEG names
// and place 2 under a PNG name, and none shifts what follows.
void WebGuiPrototype::addFileImg(OptBytes bytes) {
    if (bytes) {
        fileImgs_.push_back(std::move(*bytes));
    }
}

const Bytes& WebGuiPrototype::getFileImg(std::size_t index) const {
    if (index >= fileImgs_.size()) {
        throw IndexOutOfBoundsException("image " + std::to_string(index));
    }
    return fileImgs_[index];
}

// Gives the picture as PNG bytes. When the generator has no pixels or something throws, the result
// is none, and the dialogs that use it then draw an image element without data.
OptBytes WebGuiPrototype::generateQRCode(const std::string& text) {
    try {
        QRGenerator generator;
        generator.generate(text, 400);
        if (const auto& pixels = generator.getRgb()) {
            return PngWriter::write(*pixels, generator.getWidth(), generator.getHeight());
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("generateQRCode: ") + error.what());
    }
    return std::nullopt;
}

// ---- page assembly and markup

std::string WebGuiPrototype::manageStyle() { return "<link rel='stylesheet' href='style.css'>"; }

// The relative name resolves against the control page's own address, so the request comes back to
// VornDirectiveScheme, which answers it with the script set by setFileJs.
std::string WebGuiPrototype::manageJs() { return "<script src='vorn.js' type='text/javascript'></script>"; }

// The directive sits in a double-quoted script string inside a single-quoted attribute. It is put
// in without escaping, so neither kind of quote may occur in the directive or in a command's text.
std::string WebGuiPrototype::htmlCall(VornCommand command) {
    return " onclick='callVorn(\"" + getVornDirective() + "?command=" + command.toString() +
           "\"); return true;' ";
}

// The value passes two encodings, in this order: first as part of a query, then for the script
// string in the attribute around it. stopPropagation keeps the click from also reaching an outer
// element with a call of its own, such as the tab around its close button.
std::string WebGuiPrototype::htmlCall(VornCommand command, std::string_view value) {
    return " onclick='event.stopPropagation(); callVorn(\"" + getVornDirective() + "?command=" + command.toString() +
           "&VALUE=" + HtmlText::handlerString(HtmlText::queryValue(value)) + "\"); return true;' ";
}

// Links go to "load?" followed by the target, which the dispatchers catch with loadTarget(). A
// text such as "host/path" has no colon and is completed with https. One that httpUrl refuses and
// that has a colon, such as another scheme, gives an empty target, and a load link without a
// target is answered with no action.
std::string WebGuiPrototype::htmlHref(std::string_view url) {
    std::optional<std::string> target = HtmlText::httpUrl(url);
    if (!target && url.find(':') == std::string_view::npos) {
        // A host without scheme loads over https all the same.
        target = HtmlText::httpUrl("https://" + std::string(url));
    }
    return " href='https://load?" + HtmlText::escape(target.value_or(std::string())) + "' ";
}

std::string WebGuiPrototype::htmlImage(const Bytes& png, std::string_view css) {
    return "<img class='" + HtmlText::escape(css) + "' src='data:image/png;base64," + Base64::encode(png) + "' />";
}

// For images kept as text in the tables. The text goes through HtmlText::base64 before it enters
// the attribute, and none gives an image element without data.
std::string WebGuiPrototype::htmlImage(const std::optional<std::string>& base64, std::string_view css) {
    return "<img class='" + HtmlText::escape(css) + "' src='data:image/png;base64," +
           HtmlText::base64(base64.value_or(std::string())) + "' />";
}

// Without favourites the result is empty, so that no heading stands over nothing. The same happens
// when there are no local tables.
std::string WebGuiPrototype::htmlMainMenuBookmark() {
    const auto tables = getPersistence1();
    const std::vector<VornBrowsingEntry> list = tables ? tables->getBookmarkEntries() : std::vector<VornBrowsingEntry>();
    if (list.empty()) {
        return std::string();
    }
    std::string out = "<div class='section-divider mb-2'><div class='section-divider__title'>Favorites</div>"
                      "<div class='section-divider__line'></div><div class='section-divider__buttons'>";
    // Eight entries fit without folding. With ten, the places 0 to 7 are shown and 8 and 9 are
    // drawn with the class "hidden", and the two buttons for showing and hiding them appear.
    if (list.size() > 8) {
        out += "<div id='starred-all-button' class='btn btn-link fs-12' onclick='showStarredAll();'>Show All</div>"
               "<div id='starred-hide-button' class='btn btn-link fs-12 hidden' onclick='hideStarredAll();'>Hide</div>";
    }
    out += "<div class='btn btn-link' onclick='toggleStarredConfig();'>"
           "<svg><use xlink:href='sprite.svg#icon-settings'></use></svg></div>";
    out += "</div></div><div class='row gy-3 gx-3 mb-3'>";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const VornBrowsingEntry& b = list[i];
        out += "<div class='col-6 col-sm-4 col-md-3 ";
        if (i >= 8) {
            out += " starred-div hidden";
        }
        out += " '>";
        out += "<a class='starred-item bg-dark3 rounded-2 p-2 d-flex align-items-center' " + htmlHref(b.url.value_or("")) +
               " >";
        out += "<div class='starred-item__options hidden'><button class='starred-item__button' " +
               htmlCall(VornCommand::REMOVE_STAR, b.id.value_or("")) +
               "><svg><use xlink:href='sprite.svg#icon-trash'></use></svg></button></div>";
        out += "<div class='starred-item__image me-2'>" + htmlImage(b.image, "") + "</div>";
        out += "<div class='w-100'><div class='starred-item__name fs-12 fw-bold'>" +
               HtmlText::escape(b.description.value_or("")) + "</div><div class='fs-8 '>" +
               HtmlText::escape(StringUtils::parseServerAddress(b.url).value_or("")) + "</div></div>";
        out += "</a></div>";
    }
    out += "</div>";
    return out;
}

// Lays the services out in blocks of two. The variable column is 0 when the next service opens a
// block and 1 when it completes one.
std::string WebGuiPrototype::htmlMainMenuIcons() {
    std::string out = "<div class='section-divider mb-2'><div class='section-divider__title'>Workspace Apps</div>"
                      "<div class='section-divider__line'></div></div><div class='row gy-3 gx-3 mb-3'>";
    const auto tables = getPersistence1();
    const auto list = tables ? tables->getServices() : std::vector<std::shared_ptr<VornServiceRecord>>();
    int column = 0;
    for (const auto& s : list) {
        if (!s || !s->isVisible() || !s->getProviderUrl() || s->getProviderUrl()->empty()) {
            continue;  // takes no place in the pairs
        }
        const std::string address =
            StringUtils::replace(StringUtils::replace(*s->getProviderUrl(), "http://", ""), "https://", "");
        if (column == 0) {
            out += "<div class='col-sm-6 col-md-4 col-lg-3'><div class='row gy-3 gx-3 mb-3'>";
        }
        out += "<div class='col-6'><a data-id='" + HtmlText::escape(s->getName().value_or("")) +
               "' class='workspace-app-item ' " + htmlHref(address) + " >";
        out += "<div class='workspace-app-item__icon bg-dark3 rounded-3 mb-1'>" + htmlImage(s->getImage(), "") + "</div>";
        out += "<div class='workspace-app-item__title fs-12 text-center'>" +
               HtmlText::escape(s->getProviderName().value_or("")) + "</div></a></div>";
        if (column == 1) {
            out += "</div></div>";
        }
        column = column == 1 ? 0 : 1;
    }
    // An odd number leaves the last block open. With three services the first two fill and close
    // one block, the third opens another, and this closes it.
    if (column == 1) {
        out += "</div></div>";
    }
    out += "</div>";
    return out;
}

// The button sends BROWSER_RELOAD. On the main page processCommand answers that by loading the
// address of the first REFRESH command, if the list has one.
std::string WebGuiPrototype::htmlMainMenuEmpty() {
    return "<div class='p-2 bg-dark2 rounded-3 text-center mb-4'>"
           "<svg style='max-width:28px; max-height:28px;'><use xlink:href='sprite.svg#icon-cube'></use></svg>"
           "<p class='fs-12 mb-1 mt-2 fw-bold'> Almost there!<br class='hide-desktop'> Waiting for admin approval. </p>"
           "</div><div class='align-center'><a class='btn btn-gradient' " +
           htmlCall(VornCommand::BROWSER_RELOAD) + "><span>Refresh</span></a></div>";
}

// The choice rests on whether the tables hold services at all and not on their visibility. With
// services that are all hidden, the heading for the apps appears with no icons below it and the
// waiting notice does not.
std::string WebGuiPrototype::htmlMain() {
    std::string out = "<div id='main-normal'>";
    out += htmlMainMenuBookmark();
    const auto tables = getPersistence1();
    const bool services = tables && !tables->getServices().empty();
    out += services ? htmlMainMenuIcons() : htmlMainMenuEmpty();
    out += "</div>";
    out += "<div id='main-search' class='hidden d-flex justify-content-center'>";
    out += "</div>";
    return out;
}

// ---- search panel

namespace {

// The limit holds for each of the three sections by itself, so the panel shows at most 18 rows.
constexpr std::size_t kSearchRows = 6;

// The second argument has to be in lower case already, as searchQuery returns it; only the first
// is lowered here. A missing text holds nothing.
bool holds(const std::optional<std::string>& text, const std::string& lowered) {
    return text && AsciiCase::lower(*text).find(lowered) != std::string::npos;
}

// The typed text of the panel's address ("q", percent-decoded, "+" a blank),
// in lower case; none without one or when it cannot be decoded.
std::optional<std::string> searchQuery(const std::string& url) {
    const std::size_t mark = url.find('?');
    if (mark == std::string::npos) {
        return std::nullopt;
    }
    std::string_view query = std::string_view(url).substr(mark + 1);
    // The fragment is cut off before the pairs are split, so a "#" part does not end up in the
    // last value. For "x?a=1&q=Ab+c#t" the pieces are "a=1" and "q=Ab+c", and the result is "ab
    // c".
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view piece = query.substr(0, end);
        // The piece has to begin with "q=", so a parameter such as "faq=1" does not match. The
        // first such piece decides, even when its text cannot be decoded.
        if (piece.rfind("q=", 0) == 0) {
            try {
                return AsciiCase::lower(URLDecoder::decode(piece.substr(2)));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace

// Draws three sections from the local tables, each filtered by the same text. Without a typed text
// the filter lets all entries through and the panel shows the first rows of each list. Without
// tables the headings stand alone.
std::string WebGuiPrototype::htmlMainSearch(const std::string& url) {
    const std::optional<std::string> q = searchQuery(url);
    const auto tables = getPersistence1();
    const auto entryMatches = [&q](const VornBrowsingEntry& b) {
        return !q || (b.description && holds(b.description, *q)) || holds(b.url, *q);
    };
    const auto entryRows = [&](const std::vector<VornBrowsingEntry>& list) {
        std::string rows;
        std::size_t shown = 0;
        for (const auto& b : list) {
            if (shown == kSearchRows) {
                break;
            }
            if (entryMatches(b)) {
                const std::string row = htmlBookmark(b);
                shown += row.empty() ? 0 : 1;  // one without an address takes no place
                rows += row;
            }
        }
        return rows;
    };
    std::string out = "<div class='app-sb'>";
    out += "<div class='app-sb__container'><div class='app-sb__title'>Boomarks</div></div>"
           "<div class='app-sb__divider'></div><div class='app-sb__container'>";
    out += entryRows(tables ? tables->getBookmarkEntries() : std::vector<VornBrowsingEntry>());
    out += "</div>";
    out += "<div class='app-sb__divider mt-2'></div>"
           "<div class='app-sb__container'><div class='app-sb__title'>History</div></div>"
           "<div class='app-sb__container'>";
    out += entryRows(tables ? tables->getHistoryEntries() : std::vector<VornBrowsingEntry>());
    out += "</div>";
    out += "<div class='app-sb__divider mt-2'></div>"
           "<div class='app-sb__container mt-3'><div class='app-sb__title'>Workspace apps</div></div>"
           "<div class='app-sb__container'>";
    std::size_t shown = 0;
    for (const auto& s : tables ? tables->getServices() : std::vector<std::shared_ptr<VornServiceRecord>>()) {
        if (shown == kSearchRows) {
            break;
        }
        if (s && (!q || holds(s->getProviderName(), *q) || holds(s->getProviderUrl(), *q) ||
                  holds(s->getDescription(), *q))) {
            // The row is built before it is counted, because a service without an address gives an
            // empty text and must not use up one of the six places.
            const std::string row = htmlProdvider(*s);
            shown += row.empty() ? 0 : 1;
            out += row;
        }
    }
    out += "</div>";
    out += "</div>";
    return out;
}

// Draws one row of the panel for a favourite or a history entry. An entry without an address gives
// an empty text, which the caller uses to leave it out of its count.
std::string WebGuiPrototype::htmlBookmark(const VornBrowsingEntry& b) {
    if (!b.url) {
        return std::string();
    }
    const std::string address = StringUtils::replace(*b.url, "http://", "");
    std::string out = "<a " + htmlHref(address) + " class='app-sb__item  '>";
    out += "<div class='app-sb__icon'>";
    if (b.image) {
        out += htmlImage(b.image, "");
    }
    out += "</div>";
    out += "<div class='app-sb__name'>" + HtmlText::escape(b.description.value_or(""));
    // A count of 3 adds " (3)" after the description; 1 and lower add nothing.
    if (b.count > 1) {
        out += " (" + std::to_string(b.count) + ")";
    }
    out += "</div>";
    out += "<div class='app-sb__desc'>" + HtmlText::escape(StringUtils::parseServerAddress(b.url).value_or("")) +
           "</div></a>";
    return out;
}

// The counterpart of htmlBookmark for a service, with the same treatment of the address and the
// same empty text when there is none.
std::string WebGuiPrototype::htmlProdvider(const VornServiceRecord& s) {
    const auto& url = s.getProviderUrl();
    if (!url) {
        return std::string();
    }
    const std::string address = StringUtils::replace(*url, "http://", "");
    std::string out = "<a " + htmlHref(address) + " class='app-sb__item  '>";
    out += "<div class='app-sb__icon'>" + htmlImage(s.getImage(), "") + "</div>";
    out += "<div class='app-sb__name'>" + HtmlText::escape(s.getProviderName().value_or("")) + "</div>";
    out += "<div class='app-sb__desc'>" + HtmlText::escape(StringUtils::parseServerAddress(url).value_or("")) +
           "</div></a>";
    return out;
}

// ---- the pages around a run

std::string WebGuiPrototype::htmlWorking() {
    // Drawing this page has effects of its own: the buttons of the previous page go, unless a
    // dialog is open, and the display mode changes to AUTH.
    cleanButtons();
    setDisplayMode(DisplayMode::AUTH);
    return "<div class='app-container d-flex align-items-center justify-content-center' style='min-height: 90vh;'>"
           "<svg viewBox='0 0 100 100' width='200' height='200' style='margin: 0px auto;'>"
           "<defs><linearGradient id='Gradient' x1='50%' y1='0%' x2='50%' y2='100%'>"
           "<stop offset='0%' stop-color='#99B2FF'>"
           "<animate attributeName='stop-color' values='#99B2FF;#91E2F2;#99B2FF' dur='1s' repeatCount='indefinite'/>"
           "</stop>"
           "<stop offset='100%' stop-color='#91E2F2'>"
           "<animate attributeName='stop-color' values='#91E2F2;#99B2FF;#91E2F2' dur='2s' repeatCount='indefinite'/>"
           "</stop>"
           "</linearGradient></defs>"
           "<circle class='loading-bar__circle' cx='50' cy='50' r='30' fill='none'/>"
           "<circle class='loading-bar__circle-inner' cx='50' cy='50' r='15'/>"
           "</svg></div>";
}

std::string WebGuiPrototype::htmlFinish() {
    cleanButtons();
    const auto status = getProcessStatus();
    // A status that was never set compares unequal to both values, so it is shown like a failed
    // run.
    const bool passed = status == VornProcessStatus::Green || status == VornProcessStatus::Orange;
    const std::string icon = passed ? "<svg><use xlink:href='sprite.svg#icon-checkmark-circle'></use></svg>"
                                    : "<svg><use xlink:href='sprite.svg#icon-exclamation-circle'></use></svg>";
    if (!getMainStatus()) {
        setMainStatus(std::string());
    }
    // A tap arrives as button 0, and its action runs on a background thread. The change to MAIN
    // there also drops this page's buttons and the names of the run.
    const auto done = addButton(res(&VornRes::get_done), 0, [this] {
        setScreen(VornCommand::MAIN);
        refreshResources();
    }, std::string("btn btn-gradient  btn-2 "));
    return DialogMarkup::dialog(res(&VornRes::get_done), HtmlText::escape(getMainStatus().value_or("")), std::nullopt,
                                done.get(), nullptr, icon);
}

// Text and image are passed in raw and made fit for markup here. None as the image still draws an
// image element, with an empty source.
std::string WebGuiPrototype::htmlProviderDialog(const std::optional<std::string>& image,
                                                const std::optional<std::string>& text) {
    const std::string img = image ? htmlImage(image, "") : std::string("<img src='' />");
    const std::optional<std::string> top = text ? std::optional<std::string>(HtmlText::escape(*text)) : std::nullopt;
    return DialogMarkup::dialog(top, std::nullopt, std::nullopt, nullptr, nullptr, img);
}

// ---- favourites and providers

void WebGuiPrototype::addBookmark(const std::optional<std::string>& url, const std::optional<std::string>& description,
                                  const std::optional<std::string>& image) {
    const auto tables = getPersistence1();
    if (!tables) {
        Log::d(TAG, "addBookmark: no local tables");
        return;
    }
    tables->addBookmark(RecordedUrl::stripOptional(url), description, image);
}

// Ends an open dialog and then deletes the current provider without asking anything. The record is
// captured by the task, so a later setCurrentProvider() does not change what gets deleted.
void WebGuiPrototype::dialogDeleteProvider() {
    setDialog(std::nullopt);
    std::shared_ptr<VornProviderRecord> provider = getCurrentProvider();
    if (!provider) {
        return;  // nothing to delete
    }
    invokeLater([this, provider] {
        if (const auto processor = getLoginProcessor()) {
            (void)processor->deleteSP(provider);
        }
    });
}

namespace {

// Gives the text as it stands in the table, unlike res(), which escapes it. Code that puts the
// result into markup has to escape it itself; a missing table or text gives an empty string.
std::string resText(const std::shared_ptr<VornRes>& res, std::optional<std::string> (VornRes::*get)() const) {
    return res ? ((*res).*get)().value_or("") : std::string();
}

}  // namespace

std::string WebGuiPrototype::htmlWelcome() {
    // The page registers its one button while it is being drawn, so the old buttons have to go
    // first. A tap on number 1 would otherwise run the action of a button left from an earlier
    // page.
    cleanButtons();
    std::string out = "<div class='home-template bg-abstract-primary-2'>";
    out += "<div class='home-intro bg-abstract-primary-in mb-4'>";
    out += "<div class='home-intro__main'>";
    out += "<div class='home-intro__slide home-intro__slide--active'>";
    out += "<h1>Hello</h1>";
    out += "</div></div></div>";
    const auto next = addButton(resText(getVornRes(), &VornRes::get_continueKey), 1, nullptr,
                                std::string("btn btn-gradient  btn-2 "));
    next->setAction([this] { welcomeContinue(); });
    out += next->html();
    out += "<div class='home-template__bottom '>";
    out += "<a href='#' class='btn btn-link text-gradient-primary fs-12 text-uppercase'></a>";
    out += "</div></div>";
    return out;
}

// Puts the page together from three parts: the frame here, the input with its empty list of hints
// from htmlWorkspace2, and the buttons from htmlWorkspaceBottom. The element ids are fixed names,
// so changing one means changing the page script as well.
std::string WebGuiPrototype::htmlWorkspace() {
    cleanButtons();
    std::string out = "<div class='home-template bg-abstract-primary-2'>";
    out += "<div class='home-intro bg-abstract-primary-in mb-4'>";
    out += "<div class='home-intro__top'>";
    out += HtmlText::escape(resText(getVornRes(), &VornRes::get_join_workspace));
    out += "</div>";
    out += "<div class='home-intro__default d-flex align-items-center justify-content-center'>";
    out += "<div id='workspace-div'>";
    out += "<p class='text-e fs-14 text-center'>What\u2019s the name of the workspace you want to join?</p>";
    out += htmlWorkspace2();
    out += "</div></div></div>";
    out += htmlWorkspaceBottom();
    out += "</div>";
    return out;
}

std::string WebGuiPrototype::htmlWorkspace2() {
    std::string out = "<div class='home-intro__inner'><div class='ms-auto me-auto'><div class='input-group mb-3'>";
    out += "<input onfocus='fixFocus(this, event);' onblur='fixBlur(event); return true;' type='url' "
           "class='form-control bg-white text-center' autocomplete='off' id='workspace-input' "
           "data-type='workspace' placeholder='";
    out += HtmlText::escape(resText(getVornRes(), &VornRes::get_input_workspace));
    out += "' value=''>";
    out += "</div></div><div class='position-relative'>";
    out += "<div class='list-group position-absolute w-100' id='workspace-hints'>";
    out += "</div></div></div>";
    return out;
}

// The check button calls the page script and has no entry in the button list. Cancel and confirm
// are registered here but drawn with the class "hidden", so at first the check button is the one
// to be seen.
std::string WebGuiPrototype::htmlWorkspaceBottom() {
    std::string out = "<div class='d-flex align-items-center justify-content-center'>";
    out += "<div  id='check-workspace' class='btn btn-gradient  btn-2 ' onclick='checkWorkspace();'>";
    out += HtmlText::escape(resText(getVornRes(), &VornRes::get_join_workspace));
    out += "</div>";
    const auto cancel = addButton(resText(getVornRes(), &VornRes::get_cancel), 0, nullptr,
                                  std::string("btn btn-outline-gradient  btn-1 hidden  me-3"));
    cancel->setId(std::string("workspace-cancel"));
    cancel->setType(ButtonType::NUMBER);
    cancel->setAction([this] { workspaceBack(); });
    out += cancel->html();
    const auto confirm = addButton("Proceed", 1, nullptr, std::string("hidden btn btn-gradient  btn-1  me-3"));
    confirm->setId(std::string("workspace-confirm"));
    confirm->setType(ButtonType::WORKSPACE);
    confirm->setAction([this] {
        // The buttons are dropped before the join starts, so a second tap on confirm finds no
        // action and does not start a second join.
        cleanButtons();
        invokeLater([this] { workspaceJoin(); });
    });
    out += confirm->html();
    out += "</div>";
    return out;
}

// Stores the screen type directly, so the side effects of setScreen do not take place.
// cleanButtons() is therefore called here, or the welcome page's button would stay registered.
void WebGuiPrototype::welcomeContinue() {
    screenType_.store(VornCommandId::WORKSPACE);
    cleanButtons();
    refreshResources();
}

void WebGuiPrototype::workspaceBack() {
    cleanButtons();
    screenType_.store(VornCommandId::WELCOME);
    refreshResources();
}

std::optional<std::string> WebGuiPrototype::workspaceJoinAddress(const std::optional<std::string>& name) {
    if (!name || name->empty()) {
        return std::nullopt;
    }
    std::string address = *name;
    if (address.find("https") == std::string::npos) {
        if (address.find("kelmar-join") == std::string::npos) {
            address += "/kelmar-join";
            std::string collapsed;
            collapsed.reserve(address.size());
            for (std::size_t i = 0; i < address.size(); ++i) {
                collapsed.push_back(address[i]);
                if (address[i] == '/' && i + 1 < address.size() && address[i + 1] == '/') {
                    // Skipping the second slash also means that it is not compared with a third
                    // one.
                    ++i;  // one pass, left to right: "///" becomes "//"
                }
            }
            address = std::move(collapsed);
        }
        address = "https://" + address;
    }
    return address;
}

// Takes the name the user typed from the answer text and writes the completed address back there
// before loading it. Without a usable name the page is only drawn again.
void WebGuiPrototype::workspaceJoin() {
    const auto address = workspaceJoinAddress(getAnswerStr());
    if (address) {
        setAnswerStr(*address);
        loadPage(*address);
    }
    refreshResources();
}

// ---- top bar and tab strip

namespace {

std::string spriteIcon(std::string_view name) {
    return "<svg><use xlink:href='sprite.svg#icon-" + std::string(name) + "'></use></svg>";
}

// Looks for marks in a tab's title that belong to sign-in pages. htmlTabs then shows a fixed label
// in place of such a title.
bool holdsAuthenticationPage(const std::optional<std::string>& title) {
    if (!title) {
        return false;
    }
    for (const std::string_view mark : {"kelmar-binder", "kelmar-onboard", "authenticateCheck"}) {
        if (title->find(mark) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Blanks and control characters count as blank, and so does an empty text, for which all_of is
// true. The unsigned type matters: as signed values the bytes of UTF-8 letters would be negative
// and count as blank too.
bool blankText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' '; });
}

}  // namespace

// Compares the whole address character by character, so a different scheme or a trailing slash
// makes it another address. The top bar draws the full star by this result.
std::optional<VornBrowsingEntry> WebGuiPrototype::findBookmark(const std::string& url) {
    const auto tables = getPersistence1();
    if (!tables) {
        return std::nullopt;
    }
    for (VornBrowsingEntry& entry : tables->getBookmarkEntries()) {
        if (entry.url && *entry.url == url) {
            return std::move(entry);
        }
    }
    return std::nullopt;
}

// Draws the bar above the page from the screen type, the setup step and the current tab. The
// welcome and workspace screens offer no forward button, a running authentication switches the
// buttons off, and the browser screen shows the address of the page. It registers no buttons; its
// links and calls go straight to the dispatcher.
std::string WebGuiPrototype::htmlTopBar() {
    const VornCommand screen = getScreenType();
    const bool authenticating = screen == VornCommand::AUTH || screen == VornCommand::FINISH;
    const bool browser = screen == VornCommand::BROWSER && !authenticating;
    std::optional<std::string> title;
    if (screen == VornCommand::WELCOME) {
        title = "Welcome to Vorn";
    } else if (screen == VornCommand::WORKSPACE) {
        title = "Join workspace";
    } else if (authenticating) {
        title = "Authenticating ...";
    }
    const bool firstScreens = screen == VornCommand::WELCOME || screen == VornCommand::WORKSPACE;
    const bool navigation = !firstScreens;
    // Below setup step 2 the address input is drawn as disabled, so the user cannot leave the
    // setup by typing an address.
    const bool address = !firstScreens && !authenticating && setupStep() > 1;
    const bool bookmarking = !authenticating && setupStep() >= 2 && screen != VornCommand::SCAN;
    const std::string hide = hasCamera() ? " app-button-hide " : "";
    // Stays none when there is nowhere to go back to, for example on MAIN or during an
    // authentication, and the arrow is then drawn disabled.
    std::optional<VornCommand> back;
    if (!authenticating) {
        if (screen == VornCommand::WORKSPACE) {
            back = VornCommand::WELCOME;
        } else if (browser) {
            back = VornCommand::BROWSER_BACK;
        } else if (screen == VornCommand::SCAN) {
            back = VornCommand::STOP_SCAN;
        } else if (screen == VornCommand::SETTINGS) {
            back = VornCommand::MAIN;
        }
    }
    const std::optional<std::string> last = getLastUrl();

    std::string out = "<div class='bg-black p-1'><div class='toolbar '><div class='toolbar__section '>";
    // From the settings the arrow leads to the page last shown, as a link. Without such a page the
    // next branch sends the command MAIN.
    if (back && screen == VornCommand::SETTINGS && last) {
        out += "<a class='app-button " + hide + "clickable ' " + htmlHref(*last) + " >" + spriteIcon("chevron-left") +
               "</a>";
    } else if (back) {
        out += "<span class='app-button " + hide + "clickable ' " + htmlCall(*back) + " >" +
               spriteIcon("chevron-left") + "</span>";
    } else {
        out += "<button class='app-button  disabled " + hide + "' disabled>" + spriteIcon("chevron-left") + "</button>";
    }
    if (navigation && canGoForward()) {
        out += " <span class='app-button " + hide + "clickable ' " + htmlCall(VornCommand::BROWSER_FORWARD) + " >" +
               spriteIcon("chevron-right") + "</span>";
    } else {
        out += " <button class='app-button " + hide + " disabled ' " + " disabled  >" + spriteIcon("chevron-right") +
               "</button>";
    }
    if (browser || !authenticating) {
        out += " <span class='app-button " + hide + "clickable ' " + htmlCall(VornCommand::BROWSER_RELOAD) + " >" +
               spriteIcon("refresh") + "</span>";
    } else {
        out += " <button class='app-button " + hide + " disabled '" + " disabled >" + spriteIcon("refresh") +
               "</button>";
    }
    out += "</div>";
    const std::string addressAttribute = address ? "" : "disabled";
    out += "<div class='toolbar__section  toolbar__section--address'>";
    if (screen == VornCommand::SCAN) {
        out += " <h5 class=''>" + res(&VornRes::get_qr_scan) + "</h5>";
    } else if (browser) {
        const std::string url = last.value_or(std::string());
        const bool bookmarked = findBookmark(url).has_value();
        out += "<label class='addressbar '>";
        out += "<span style='padding-top:10px;padding-bottom:10px; padding-right: 40px;' id='bookmark' ";
        if (bookmarking) {
            out += " class = 'clickable ' onclick='event.stopPropagation(); callVorn(\"" + getVornDirective() +
                   "?command=BROWSER_BOOKMARK\"); bookmark(); return false;' ";
        } else {
            out += " class = ''";
        }
        out += ">";
        // A stored address gets the full star. One that is not stored gets the empty star if
        // bookmarks can be set at this point, and otherwise no star at all.
        if (bookmarked) {
            out += "<span class=\"addressbar__icon\">" + spriteIcon("star-full") + "</span>";
        } else if (bookmarking) {
            out += "<span class=\"addressbar__icon\">" + spriteIcon("star") + "</span>";
        }
        out += "</span>";
        const std::string typed = getSearchText();
        // Text the user has typed takes the place of the page's address until it is cleared, so a
        // redraw does not wipe it out.
        std::string value = typed.empty() ? url : typed;
        std::string placeholder = res(&VornRes::get_search);
        if (const auto commands = getServerCommands()) {
            for (const auto& command : commands->getServerCommands()) {
                if (!command || command->getType() != ControlType::BROWSER_TITLE || command->isDisabled()) {
                    continue;
                }
                // When the page's address contains the address of the title command, the input is
                // left empty and the command's display name is shown as its placeholder, so the
                // user sees a name and not the address.
                if (command->getUrl() && url.find(*command->getUrl()) != std::string::npos) {
                    value.clear();
                    placeholder = HtmlText::escape(command->getDisplayName().value_or(std::string()));
                }
                break;  // only the first enabled title command counts
            }
        }
        out += " <input id='vorn-search' " + addressAttribute +
               " onInput='openSearch(event);' onkeyup='openPage(event);'  type='url' value='" +
               HtmlText::escape(value) + "' placeholder='" + placeholder +
               "' class='text-center addressbar__input' autocomplete='off' >";
        out += "<span class='addressbar__close ' onclick='clearSearch();'>" + spriteIcon("close") + "</span></label>";
    } else {
        // Outside the browser the input carries the typed text and the position stored by the
        // websearch directive, so both survive the redraw that follows that directive.
        const std::string typed = HtmlText::escape(getSearchText());
        out += "<label class=\"addressbar\">";
        out += " <input id='vorn-search' " + addressAttribute + " data-search='" + typed + "' data-search-pos='" +
               std::to_string(getSearchPosition()) +
               "' onInput='openSearch(event);' onkeyup='openPage(event);'  type='url' placeholder='" +
               res(&VornRes::get_search) + "' class='text-center addressbar__input' ";
        out += " value='" + typed + "' ";
        out += "/><span class='addressbar__close ' onclick='clearSearch();'>" + spriteIcon("close") + "</span></label>";
    }
    out += "</div><div class='toolbar__section '>";
    // The tabs and the menu button: each leads back to the current page from its own screen.
    const auto sideButton = [&](VornCommand own, std::string_view icon) {
        if (authenticating) {
            return " <span class='app-button  disabled '>" + spriteIcon(icon) + "</span>";
        }
        if (screen == own && last) {
            return "<a class='app-button clickable ' " + htmlHref(*last) + ">" + spriteIcon(icon) + "</a>";
        }
        // On its own screen, when there is no last page to return to, the button leads to MAIN; on
        // the other screens it opens its own.
        return "<span class='app-button clickable ' " + htmlCall(screen == own ? VornCommand(VornCommand::MAIN) : own) + " >" +
               spriteIcon(icon) + "</span>";
    };
    out += sideButton(VornCommand::TABS_MOBILE, "plus-squared");
    out += sideButton(VornCommand::SETTINGS, "dots");
    out += "</div></div>";
    if (!hasCamera()) {
        out += htmlTabs(title, bookmarking);
    }
    out += "</div>";
    return out;
}

// The label of a tab is the first that applies: the fixed title of the screen, the notice for
// sign-in pages, the page's own title, or the text for a new tab. On the settings screen the
// current tab is then labelled "Settings". Without tabs the result is empty and no strip is drawn.
std::string WebGuiPrototype::htmlTabs(const std::optional<std::string>& title, bool clickable) {
    const auto tabs = getTabControl();
    if (!tabs || tabs->count() < 1) {
        return std::string();
    }
    const bool settings = getScreenType() == VornCommand::SETTINGS;
    std::string out = "<div class='tabsbar '>";
    for (const auto& [key, tab] : tabs->getTabs()) {
        if (!tab) {
            continue;
        }
        std::string label;
        if (title) {
            label = *title;
        } else {
            const auto pageTitle = tab->getTitle();
            if (holdsAuthenticationPage(pageTitle)) {
                label = "Authenticating ...";
            } else if (pageTitle && !blankText(*pageTitle)) {
                label = *pageTitle;
            } else {
                label = resText(getVornRes(), &VornRes::get_new_tab);
            }
        }
        std::string classes;
        if (tabs->isCurrent(*tab)) {
            classes = "tabsbar__tab--active ";
            if (settings) {
                label = "Settings";
            }
        }
        if (clickable) {
            classes += "clickable ";
        }
        // The tab's key travels as the VALUE of the command and comes back as the argument of
        // selectTab or closeTab.
        out += "<div " + htmlCall(VornCommand::ACTIVATE_BROWSER_TAB, key) + " class='app-button tabsbar__tab " +
               classes + "'>";
        const auto icon = tab->getIcon();
        out += !icon || icon->empty() ? spriteIcon("cube") : htmlImage(icon, "");
        out += "<span>" + HtmlText::escape(label) + "</span>";
        if (clickable) {
            out += "<span class=' tabsbar-close clickable ' " + htmlCall(VornCommand::CLOSE_BROWSER_TAB, key) + " >" +
                   spriteIcon("close") + "</span>";
        }
        out += "</div>";
    }
    if (clickable) {
        out += "<button class='app-button ' " + htmlCall(VornCommand::ADD_BROWSER_TAB) + " >" + spriteIcon("plus") +
               "</button>";
    }
    out += "</div>";
    return out;
}

std::string WebGuiPrototype::htmlTabsMobile() {
    std::string out = "<div class='page-container bg-dark3 pt-2 pb-1'>";
    out += "<button class='btn btn-large ' " + htmlCall(VornCommand::ADD_BROWSER_TAB) + " ><span class='btn__icon'>" +
           spriteIcon("plus") + "</span> <span class='btn__title'>Add tab</span></button>";
    out += "<div class='tab-items'><div class='tab-items__content'>";
    const auto tabs = getTabControl();
    // Without a tab control the loop runs over an empty set, so the uses of tabs inside it are not
    // reached with a null pointer.
    for (const auto& [key, tab] : tabs ? tabs->getTabs() : TabControl::Tabs()) {
        if (!tab) {
            continue;
        }
        const bool current = tabs->isCurrent(*tab);
        out += std::string("<div class='tab-item ") + (current ? " tab-item--active" : "") + "'>";
        out += "<div class='tab-item__main clickable' " + htmlCall(VornCommand::ACTIVATE_BROWSER_TAB, key) + ">";
        const auto icon = tab->getIcon();
        out += "<div class='tab-item__icon'>" +
               (!icon || icon->empty() ? spriteIcon("cube") : htmlImage(icon, " tab-item__icon")) + "</div>";
        out += "<div class='tab-item__name '>" + HtmlText::escape(tab->getTitle().value_or("New tab")) +
               "</div></div>";
        out += "<div class='tab-item__close'><span class=' clickable ' " +
               htmlCall(VornCommand::CLOSE_BROWSER_TAB, key) + " >close" + (current ? " active tab" : "") +
               "</span></div></div>";
    }
    out += "</div></div></div>";
    return out;
}

// ---- settings

std::string WebGuiPrototype::htmlSettings() {
    // Draws the menu and the detail pages in one go, with the detail pages marked "hidden". The
    // number a menu entry gives to showSettings and the number in a page's id belong together, so
    // they have to be changed together.
    cleanButtons();
    const std::string cam = hasCamera() ? "true" : "false";
    const std::optional<std::string> home = getMyVornAddress();
    // The text is put into the markup as it is, so callers pass texts from res(), which are
    // already escaped.
    const auto pageLink = [&](int page, std::string_view css, const std::string& text) {
        return "<li class='app-nav-section__item'><a href='#' class='" + std::string(css) +
               "'  onclick='showSettings(" + std::to_string(page) + ", " + cam + "); return false'>" + text +
               "</a></li>";
    };
    const auto commandItem = [&](VornCommand command, const std::string& text) {
        return "<li class='app-nav-section__item'><a class='fs-14' href='#' " + htmlCall(command) + ">" + text +
               "</a></li>";
    };
    const auto sectionHead = [&](const std::string& link, std::string_view icon, const std::string& text) {
        return "<div class='app-nav-section'><a class='app-nav-section__link' " + link +
               "><div class='app-nav-section__icon2'>" + spriteIcon(icon) + "</div><span>" + text + "</span></a>";
    };

    std::string out = "<div class='page-container'><div class='header'>";
    const std::optional<std::string> last = getLastUrl();
    // The last address is encoded for a URL and then for the script string it stands in. Without
    // one the script receives the word null as a string.
    out += "<a href='#' class='clickable header__back'  onclick='showSettings(-1, \"" +
           (last ? HtmlText::handlerString(URLEncoder::encode(*last)) : std::string("null")) + "\"); return false'>" +
           spriteIcon("chevron-left") + "</a>";
    out += "<div class='header__title'>" + res(&VornRes::get_settings) + "</div></div>";
    out += "<div class='page-template page-template--settings'><div class='page-template__inner'>";
    out += "<div id='settings-left' class='page-template__aside'><div class='app-nav'>";
    if (hasCamera()) {
        out += sectionHead("href='#' " + htmlCall(VornCommand::SCAN), "qr-code", res(&VornRes::get_camera_scan_qr_code)) +
               "</div>";
    }
    // The section for devices appears when the setup is complete and a home address is known. At
    // step 1 the offer to connect to an existing device takes its place further down.
    if (home && setupStep() == 2) {
        out += sectionHead("href='#' " + htmlCall(VornCommand::MYVORN), "mobile-devices", res(&VornRes::get_devices));
        out += "<ul class='app-nav-section__list'>" + commandItem(VornCommand::BACKUP, "Sync") +
               commandItem(VornCommand::MYVORN, "Manage") + "</ul></div>";
    }
    out += sectionHead("href='#' ", "switch", "Vorn setup");
    out += "<ul class='app-nav-section__list'>";
    if (home && setupStep() == 1) {
        out += commandItem(VornCommand::BACKUP, "Connect to existing Vorn");
    }
    if (personalFactorExists()) {
        out += pageLink(1, "fs-14", res(&VornRes::get_personal_code_manage));
    } else {
        out += "<li class='app-nav-section__item'><span class='fs-14 text-warning'>Personal code not created</span></li>";
    }
    out += pageLink(2, "fs-14", res(&VornRes::get_vorn_name));
    out += pageLink(3, "fs-14", res(&VornRes::get_vorn_language));
    out += pageLink(4, "fs-14", res(&VornRes::get_vorn_sound));
    if (home) {
        out += pageLink(5, "fs-14", res(&VornRes::get_confirmations));
    }
    out += "<li class='app-nav-section__item'><a href='#' class='fs-14 text-danger' " +
           htmlCall(VornCommand::RECOVER_VORN) + ">" + res(&VornRes::get_vorn_recovery) + "</a></li>";
    out += "</ul></div>";
    out += sectionHead(htmlHref(getSupportAddress()), "question-mark-comment", res(&VornRes::get_help));
    out += "<ul class='app-nav-section__list'>";
    out += "<li class='app-nav-section__item'><a class='fs-14'" + htmlHref(getSupportAddress()) + ">Guide</a></li>";
    out += "<li class='app-nav-section__item'><a class='fs-14'" + htmlHref(getLicencesAddress()) + ">" +
           res(&VornRes::get_menu_opensource) + "</a></li>";
    out += "<li class='app-nav-section__item'><span class='fs-14'>" + HtmlText::escape(getVersion()) + "</span></li>";
    out += "</ul></div>";
    out += "</div></div><div class='page-template__main'><div class='scroll-container'>";

    const auto pageHead = [](int page, const std::string& heading, std::string_view text) {
        return "<div id='settings-page-" + std::to_string(page) +
               "' class='p-3 p-lg-4 border-bottom border-dark settings-right hidden'><h1>" + heading + "</h1><p>" +
               std::string(text) + "</p>";
    };
    const std::string factorButton = "<a href='#' class='btn btn-outline-gradient mb-2 me-lg-2  btn-1 ' ";
    out += pageHead(1, res(&VornRes::get_personal_code_manage), "Change or recover you personal code.");
    out += "<div class='d-flex flex-column flex-lg-row'>" + factorButton + htmlCall(VornCommand::CHANGE_PF) + ">" +
           res(&VornRes::get_lf_change) + "</a>" + factorButton + htmlCall(VornCommand::RECOVER_PF) + ">" +
           res(&VornRes::get_lf_recovery) + "</a></div></div>";

    out += pageHead(2, res(&VornRes::get_name_this_vorn), "Change the device name");
    out += "<div class='d-flex align-items-center'>"
           "<label class='search-input me-2 search-input--right' style='flex: 0 1 28rem;'>"
           "<input id='vorn-text-input' type='text' class='search-input__input' value='" +
           HtmlText::escape(getName()) + "' >" +
           "<svg class='search-input__icon'><use xlink:href='sprite.svg#icon-search-loupe'></use></svg></label>";
    // Registered with answer 1 because the textresult directive answers as button 1. The typed
    // name is stored before the button is processed, so the action finds it through
    // getAnswerStr().
    const auto confirm = addButton("confirm", 1, [this] { setName(getAnswerStr()); },
                                   std::string("btn btn-small btn-gradient text-uppercase"));
    confirm->setType(ButtonType::TEXT);
    out += confirm->html();
    out += "</div></div>";

    // The row as a whole sends the command, and the radio input inside it shows the current state.
    // Its group name is what makes the browser treat several rows as alternatives.
    const auto choice = [&](VornCommand command, const std::string& value, const std::string& group,
                            const std::string& id, bool checked, const std::string& label) {
        return "<div class='form-check' " + htmlCall(command, value) +
               "><input class='form-check-input clickable' type='radio' name='" + group + "' id='" + id + "' " +
               (checked ? "checked" : "") + "><label class='form-check-label link-primary clickable' for='" + id +
               "'>" + label + "</label></div>";
    };
    const std::string language = getLanguage();
    out += pageHead(3, res(&VornRes::get_vorn_language), "Change the device language");
    out += "<div class='form'>";
    // Both rows share the group "set-lang-en", so choosing one clears the other; the ids differ
    // because each label refers to its own input.
    out += choice(VornCommand::SET_LANGUAGE, "en", "set-lang-en", "set-lang-en", language == "en",
                  res(&VornRes::get_lang_en));
    out += choice(VornCommand::SET_LANGUAGE, "cz", "set-lang-en", "set-lang-cz", language == "cz",
                  res(&VornRes::get_lang_cz));
    out += "</div></div>";

    const std::int32_t level = getSecurtyLevel();
    out += pageHead(5, res(&VornRes::get_security_level_title), res(&VornRes::get_confirmations_text));
    out += "<div class='form'>";
    // The three levels are the same 0 to 2 that CHANGE_PROVIDER_LEVEL steps through. A stored
    // level outside that range leaves all three unchecked.
    for (std::int32_t n = 0; n <= 2; ++n) {
        const std::string number = std::to_string(n);
        out += choice(VornCommand::CONFIRMATION, number, "set-confirm", "set-confirm-" + number, level == n,
                      HtmlText::escape(getSecurityLevelStr(n)));
    }
    out += "</div></div>";
    out += "</div></div></div></div></div>";
    return out;
}

// Asks the core whether a personal factor is there. Without an environment, or when the core
// throws, the answer is no, and the settings then show the notice that no code was created.
bool WebGuiPrototype::personalFactorExists() {
    const auto workflow = getWorkflow();
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        return false;
    }
    try {
        VornCorePublic core(0, *env);
        return core.isLfAvaible(nullptr);
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("isLfAvaible: ") + error.what());
        return false;
    }
}

// The stored markup may hold a placeholder in place of content that changes while the dialog is
// open, such as the picture keyboard or the list of devices. It is filled in on a copy at each
// render, and dialog_ keeps the placeholder, so the next render shows the new state. If building
// the content throws, the dialog area stays empty.
std::string WebGuiPrototype::updateDialog() {
    std::lock_guard lock(guiMutex_);
    if (!dialog_) {
        return std::string();
    }
    std::string markup = *dialog_;
    using Builder = std::string (WebGuiPrototype::*)();
    static const std::pair<std::string_view, Builder> kPlaceholders[] = {
        {"/*DIALOG_PF*/", &WebGuiPrototype::htmlPersonalCodeDialog},
        {"/*DIALOG_REPLICA*/", &WebGuiPrototype::htmlReplica},
        {"/*BTLIST*/", &WebGuiPrototype::htmlRenderBtList},
    };
    try {
        for (const auto& [token, builder] : kPlaceholders) {
            if (markup.find(token) == std::string::npos) {
                continue;
            }
            const std::string content = (this->*builder)();
            // The search goes on behind the inserted text, so a token inside that text is not
            // replaced again and the loop comes to an end.
            for (std::size_t at = markup.find(token); at != std::string::npos;
                 at = markup.find(token, at + content.size())) {
                markup.replace(at, token.size(), content);
            }
            // The first kind of placeholder found is the one that is filled in; a dialog is not
            // expected to mix two kinds.
            break;
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("updateDialog: ") + error.what());
        return std::string();
    }
    return markup;
}

// Without a preference record the setup counts as not begun, which leads to the welcome page.
std::int32_t WebGuiPrototype::setupStep() {
    const auto prefs = getPrefsRecord();
    return prefs ? prefs->getSetup() : 0;
}

// Brings the screen state up to date and then draws the page. The steps before the lock may change
// the screen: MAIN becomes WELCOME while the setup is incomplete, and WELCOME becomes BROWSER when
// a workspace address is known. The markup after that is built under the GUI lock, so a dialog and
// its buttons cannot change halfway through.
std::string WebGuiPrototype::renderScreen() {
    Log::d(TAG, "Render screen, screenType=" + getScreenType().toString() +
                    " last screen=" + getLastScreen().toString());
    const std::string bodyId = "vorn-" + AsciiCase::lower(getScreenType().name());
    // Reading the store and loading a page happen before the GUI lock is
    // taken: the store has its own lock, and a page load may wait.
    if ((setupStep() <= 1 && getScreenType() == VornCommand::MAIN) || setupStep() == 1) {
        readServerCommands();
    }
    // Asked again after the read above, because readServerCommands may have raised the step. If it
    // went from 0 to 2, the main page is drawn and not the welcome page.
    if (setupStep() <= 1 && getScreenType() == VornCommand::MAIN) {
        screenType_.store(VornCommandId::WELCOME);
    }
    if (getScreenType() == VornCommand::WELCOME && setupStep() <= 1) {
        // With a workspace address at hand the welcome page is skipped: loadPage changes the
        // screen to BROWSER.
        if (const auto workspace = getWorkspaceUrl()) {
            loadPage(*workspace);
        }
    }
    if (getScreenType() == VornCommand::BROWSER) {
        (void)getServerCommands();  // the bar's page-title commands, read from the store first
    }
    std::lock_guard lock(guiMutex_);
    // The head is kept apart from the rest because the policy element belongs between them, in
    // front of the stylesheet and the body, and can be computed only when the body is complete.
    std::string head = "<html><head><meta charset=\"UTF-8\" />";
    std::string rest =
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, minimum-scale=1.0, "
        "maximum-scale=1.0, user-scalable=no\" />";
    rest += manageStyle();
    rest += "</head>";
    std::string body = "<body id='" + bodyId + "' class=''>";
    body += htmlTopBar();
    switch (getScreenType()) {
        case VornCommand::MAIN:
            body += "<div class='app-container'>" + htmlMain() + "</div>";
            break;
        case VornCommand::WELCOME:
            body += htmlWelcome();
            break;
        case VornCommand::WORKSPACE:
            body += htmlWorkspace();
            break;
        case VornCommand::SETTINGS:
            body += htmlSettings();
            break;
        case VornCommand::TABS_MOBILE:
            body += htmlTabsMobile();
            break;
        case VornCommand::AUTH:
            // While a blocking dialog is open it takes the whole page below the bar. Without one
            // the authentication screen shows the waiting animation.
            body += dialog_ ? updateDialog() : htmlWorking();
            break;
        case VornCommand::WORKING:
            body += htmlWorking();
            break;
        case VornCommand::FINISH:
            body += htmlFinish();
            break;
        case VornCommand::UBC_SHOW_DIALOG:
            body += htmlUBCDialog();
            break;
        default:
            break;  // the scanner or the content view covers the page
    }
    // The script element is added before the policy is collected, so that it is part of what the
    // policy is derived from. Markup added to the body after that point would not be covered.
    body += manageJs();
    body += "</body></html>";
    const auto found = PageSecurityPolicy::collect(body);
    head += PageSecurityPolicy::meta(
        PageSecurityPolicy::policy(found, PageSecurityPolicy::originOf(getCatalogAddress())));
    return head + rest + body;
}

// ---- dispatcher

bool WebGuiPrototype::parseNumber(const DirectiveUrl& directive, std::string_view name, std::int32_t& number) {
    // Returns false and leaves the number untouched when the parameter is missing or cannot be
    // parsed, so the caller must not use it then. The log line names the parameter and not its
    // content.
    const auto text = directive.get(name);
    try {
        if (text) {
            number = VornCoreDecimal::parseInt(*text);
            return true;
        }
    } catch (const Exception&) {
    }
    Log::d(TAG, "processControlUrl: " + std::string(name) + " is no number");
    return false;
}

// Handles the addresses the control page asks for. The parameters of a directive are tested in a
// fixed order and the first one present decides; the others are ignored. The returned action tells
// the view what to do and starts as NTD, which stays when the work is done here. Anything that is
// not a directive, or has none of the known parameters, goes to dispatchOther.
WebGuiAction WebGuiPrototype::processControlUrl(const std::string& url) {
    WebGuiAction action;
    action.setActionType(WebGuiActionType::NTD);
    const std::optional<DirectiveUrl> directive = DirectiveUrl::parse(url);
    if (!directive) {
        return dispatchOther(url, std::move(action));
    }
    if (directive->has("command")) {
        processCommand(*directive, action);
        return action;
    }
    std::int32_t number = 0;
    if (directive->has("pin")) {
        stopAlerts();
        if (parseNumber(*directive, "pin", number)) {
            setPin(number);
        }
        return action;
    }
    if (directive->has("selection")) {
        stopAlerts();
        if (parseNumber(*directive, "selection", number)) {
            processSelection(number);
        }
        return action;
    }
    if (directive->has("button")) {
        stopAlerts();
        if (parseNumber(*directive, "button", number)) {
            // Number and tap are handled under one lock. Otherwise a dialog opened by another
            // thread in between would reset answer_, and the tap would answer the new dialog with
            // 0.
            std::lock_guard lock(guiMutex_);
            setAnswer(number);
            processButton(number);
        }
        return action;
    }
    if (directive->has("textresult")) {
        stopAlerts();
        const auto text = directive->get("textresult");
        if (!text) {
            Log::d(TAG, "processControlUrl: textresult is no valid text");
            return action;
        }
        {
            // Text, number and tap belong together for the same reason as with a button:
            // openDialog() on another thread would otherwise empty the text before the waiting
            // thread has received it.
            std::lock_guard lock(guiMutex_);
            setAnswerStr(text);
            setAnswer(1);  // a text always answers as button 1
            processButton(1);
        }
        // Called after the lock has been released.
        refreshResources();
        return action;
    }
    if (directive->has("openurl")) {
        setSearchText(std::string());
        const std::string typed = directive->get("openurl").value_or(std::string());
        // The lowered copy serves the tests alone; the address keeps the letter case that was
        // typed, since paths may depend on it. An empty text leads to the main page, "a.b" is
        // taken as an address and completed with https, and "weather" has no dot and becomes a web
        // search.
        const std::string lower = AsciiCase::lower(typed);
        if (lower.empty()) {
            setScreen(VornCommand::MAIN);
            action.setActionType(WebGuiActionType::REFRESH);
        } else if (lower.find('.') != std::string::npos) {
            action.setUrl(lower.rfind("http", 0) == 0 ? typed : "https://" + typed);
            action.setActionType(WebGuiActionType::OPEN);
            setLastScreen(VornCommand::BROWSER);
            displayLoading();
        } else {
            action.setUrl(getWebSearchPrefix() + URLEncoder::encode(typed));
            action.setActionType(WebGuiActionType::OPEN);
            displayLoading();
        }
        return action;
    }
    if (directive->has("search")) {
        const std::string text = directive->get("search").value_or(std::string());
        setSearchText(std::string());
        if (text.empty()) {
            // An empty search leaves the user in the browser if that is where it was typed, and
            // otherwise leads to the main page.
            setScreen(getScreenType() == VornCommand::BROWSER ? VornCommand::BROWSER : VornCommand::MAIN);
            action.setActionType(WebGuiActionType::REFRESH);
        } else if (text.find('.') != std::string::npos) {
            action.setActionType(WebGuiActionType::OPEN);
            setLastScreen(VornCommand::BROWSER);
            action.setUrl(text.rfind("http", 0) == 0 ? text : "https://" + text);
        } else if (const auto found = findUrl(text)) {
            setLastScreen(VornCommand::BROWSER);
            action.setActionType(WebGuiActionType::OPEN);
            action.setUrl(*found);
        } else {
            action.setActionType(WebGuiActionType::OPEN);
            action.setUrl(getWebSearchPrefix() + URLEncoder::encode(text));
        }
        return action;
    }
    if (directive->has("websearch")) {
        std::int32_t position = 0;
        // The position is optional. A missing one or one that is no number counts as 0, and the
        // search text is taken over all the same.
        if (const auto text = directive->get("position")) {
            try {
                position = VornCoreDecimal::parseInt(*text);
            } catch (const Exception&) {
                position = 0;
            }
        }
        setSearchPosition(position);
        setLastScreen(VornCommand::BROWSER);
        setSearchText(directive->get("websearch").value_or(std::string()));
        setScreen(VornCommand::MAIN);
        return action;
    }
    return dispatchOther(url, std::move(action));
}

// Launch URLs, load links, outside views, and addresses that are no
// directive: the control view loads only its own page.
WebGuiAction WebGuiPrototype::dispatchOther(const std::string& url, WebGuiAction action) {
    // A launch address comes first, because it may be wrapped in an ordinary web address that a
    // later test would accept. The screen changes to the waiting page at once, before the run
    // itself has begun.
    if (const auto launch = launchUrl(url)) {
        action.setActionType(WebGuiActionType::KELMAR);
        action.setUrl(*launch);
        setScreen(VornCommand::AUTH);
        setDisplayMode(DisplayMode::AUTH);
        return action;
    }
    if (const auto target = loadTarget(url)) {
        setSearchText(std::string());
        if (target->empty()) {
            Log::d(TAG, "processControlUrl: load link without target");
            action.setActionType(WebGuiActionType::NTD);
            return action;
        }
        // A target that already has a web scheme keeps it; anything else is completed with https.
        action.setUrl(WebAddress::isWebAddress(*target) ? *target : "https://" + *target);
        action.setActionType(WebGuiActionType::OPEN);
        return action;
    }
    UrlEntity entity = UrlEntity::parse(url);
    // The parameter "xurl" has to be read before it is removed. Both parameters are taken out, so
    // the address that is handed on no longer carries the request to open it elsewhere.
    if (entity.containsParam("xopen")) {
        action.setActionType(WebGuiActionType::XOPEN);
        action.setXUrl(entity.getParam("xurl"));
        entity.removeParam("xopen");
        entity.removeParam("xurl");
        action.setUrl(entity.stringValue());
        return action;
    }
    action.setUrl(url);
    // Directives end up here when they could not be parsed or had no known parameter. They are not
    // loaded as pages, and neither is an address that is no web address.
    if (DirectiveUrl::isDirective(url)) {
        Log::d(TAG, "processControlUrl: directive not acted on");
        action.setActionType(WebGuiActionType::NTD);
    } else if (DirectiveUrl::isControlPage(url)) {
        action.setActionType(WebGuiActionType::PASS);
    } else if (WebAddress::isWebAddress(url)) {
        action.setActionType(WebGuiActionType::OPEN);
    } else {
        Log::d(TAG, "processControlUrl: refused " + LogRedact::url(url));
        action.setActionType(WebGuiActionType::NTD);
    }
    return action;
}

// Carries out a command from the control page. Many commands set the action to REFRESH, so the
// page is drawn again, or leave NTD where a task will redraw it later. An early return without a
// change keeps the NTD set by processControlUrl.
void WebGuiPrototype::processCommand(const DirectiveUrl& directive, WebGuiAction& action) {
    setSearchPosition(0);
    const auto command = VornCommand::create(directive.get("command"));
    // Leaving the scanner is done ahead of the command itself. An unknown command is none, which
    // also differs from SCAN, so it ends the scan as well.
    if (command != VornCommand::SCAN && getScreenType() == VornCommand::SCAN) {
        stopScan();
    }
    if (!command) {
        Log::d(TAG, "processControlUrl: unknown command");
        action.setActionType(WebGuiActionType::NTD);
        return;
    }
    const std::string value = directive.get("VALUE").value_or(std::string());
    const auto refresh = [&action] { action.setActionType(WebGuiActionType::REFRESH); };
    const auto ntd = [&action] { action.setActionType(WebGuiActionType::NTD); };
    // Read after the scanner may have been left, because stopScan() can change the screen, even to
    // the browser.
    const bool onBrowser = getScreenType() == VornCommand::BROWSER;
    switch (*command) {
        case VornCommand::SCAN:
            startScan();
            refresh();
            return;
        // The scan was already ended above the switch, so redrawing is all that is left.
        case VornCommand::STOP_SCAN:
            refresh();
            return;
        case VornCommand::BROWSER_BOOKMARK:
            browserBookmark();
            ntd();
            return;
        case VornCommand::UBC_INIT_CAPTURE:
            setDisplayMode(DisplayMode::BROWSER);
            if (const auto user = getUserCommand(); user && user->getMethods()) {
                // A script already filled with values is dropped, and the method becomes a SCRIPT,
                // which checkServerCommands runs directly on a matching page without asking for
                // stored values.
                for (ServerMethod& method : user->getMethods()->getList()) {
                    method.setCachedScript(std::nullopt);
                    method.setCachedScriptTime(0);
                    method.setType(CommandType::SCRIPT);
                }
            }
            editControls();
            refresh();
            return;
        case VornCommand::ADD_BROWSER_TAB:
            addTab();
            setScreen(VornCommand::MAIN);
            refresh();
            return;
        case VornCommand::CLOSE_BROWSER:
            if (onBrowser) {
                stopBrowserActions();
                setScreen(VornCommand::MAIN);
            }
            refresh();
            return;
        case VornCommand::ACTIVATE_BROWSER_TAB:
            if (getScreenType() == VornCommand::AUTH) {
                ntd();  // no tab switch during an authentication
                return;
            }
            if (onBrowser) {
                stopBrowserActions();
            }
            // An index the tab control refuses is logged, and the redraw then shows the tabs as
            // they are. The same holds for closing a tab.
            try {
                selectTab(value);
            } catch (const std::exception& error) {
                Log::d(TAG, std::string("selectTab: ") + error.what());
            }
            refresh();
            return;
        case VornCommand::CLOSE_BROWSER_TAB:
            if (onBrowser) {
                stopBrowserActions();
            }
            try {
                closeTab(value);
            } catch (const std::exception& error) {
                Log::d(TAG, std::string("closeTab: ") + error.what());
            }
            refresh();
            return;
        case VornCommand::REMOVE_STAR:
            try {
                if (const auto tables = getPersistence1()) {
                    tables->removeBookmark(value);
                }
            } catch (const std::exception& error) {
                Log::d(TAG, std::string("removeBookmark: ") + error.what());
            }
            refresh();
            return;
        case VornCommand::SHOW_BROWSER:
            setScreen(VornCommand::BROWSER);
            refresh();
            return;
        case VornCommand::BROWSER_BACK:
            if (onBrowser) {
                browserBack();
            }
            refresh();
            return;
        // Not tied to the browser screen, unlike going back: the top bar offers this button on
        // other screens too as long as the current tab has a next address.
        case VornCommand::BROWSER_FORWARD:
            browserForward();
            refresh();
            return;
        case VornCommand::BROWSER_RELOAD:
            if (onBrowser) {
                browserReload();
            } else if (getScreenType() == VornCommand::MAIN) {
                if (const auto commands = getServerCommands()) {
                    // The loop runs over a copy, so a change of the shared list during loadPage()
                    // cannot invalidate it. The first REFRESH command decides, even when it has no
                    // address.
                    const ServerCommands::List list = commands->getServerCommands();
                    for (const auto& entry : list) {
                        if (entry && entry->getType() == ControlType::REFRESH) {
                            if (entry->getUrl()) {
                                loadPage(*entry->getUrl());
                            }
                            break;
                        }
                    }
                }
            }
            refresh();
            return;
        case VornCommand::CHANGE_PF:
        case VornCommand::RECOVER_VORN:
        case VornCommand::RECOVER_PF:
            // Run on a thread of its own: a dialog opened from the task waits for a tap, and that
            // tap arrives through this same dispatcher. The command is captured by value because
            // the local variable is gone by then.
            invokeLater([this, which = *command] { runLocalFactorTask(which); });
            ntd();
            return;
        case VornCommand::ADD_CF:
        case VornCommand::REMOVE_CF:
            // The processor is asked before a thread is started. When it declines, or there is no
            // processor, nothing further happens and the page stays as it is.
            if (allowComfortFactorChange(*command == VornCommand::ADD_CF)) {
                invokeLater([this, which = *command] { runLocalFactorTask(which); });
            }
            ntd();
            return;
        case VornCommand::SET_LANGUAGE:
            setLanguage(directive.get("VALUE"));
            refresh();
            return;
        case VornCommand::CONFIRMATION: {
            std::int32_t level = 0;
            // A VALUE that is no number changes nothing. Otherwise the level goes to two places:
            // the preferences, which setSecurityLevel writes, and the local tables.
            if (parseNumber(directive, "VALUE", level)) {
                setSecurityLevel(level);
                updateSecurityLevel(level);
            }
            ntd();
            return;
        }
        case VornCommand::CHANGE_PROVIDER_LEVEL: {
            const auto provider = getCurrentProvider();
            if (!provider) {
                return;
            }
            // Steps through 0, 1, 2 and back to 0: from 1 the result is 2, and from 2 it would be
            // 3, which is more than the highest level and becomes 0.
            std::int32_t level = provider->getSecurityLevel() + 1;
            if (level > 2) {
                level = 0;
            }
            provider->setSecurityLevel(level);
            refresh();
            if (const auto tables = getPersistence1()) {
                tables->insertOrUpdateProvider(provider);
            }
            invokeLater([this] { storeProvidersTask(); });
            return;
        }
        case VornCommand::CHANGE_SERVICE_VISIBILITY: {
            const auto service = getCurrentService();
            if (!service) {
                return;
            }
            // Switches between 1 and 0; a value above 1 counts as visible and becomes 0. The
            // record is changed first, then the table row, and the tables are stored in the
            // background.
            service->setVisibility(service->getVisibility() > 0 ? 0 : 1);
            if (const auto tables = getPersistence1()) {
                tables->insertOrUpdateService(service);
            }
            invokeLater([this] { storeProvidersTask(); });
            refresh();
            return;
        }
        case VornCommand::CHANGE_SERVICE_VALUES:
            if (const auto service = getCurrentService()) {
                // storeProviderValues asks the user through blocking dialogs and therefore cannot
                // run on the thread that delivers the answers. The service is captured, so a
                // change of the current service in the meantime does not affect it.
                invokeLater([this, service] {
                    cleanCachedValues(*service);
                    (void)storeProviderValues(service, false);
                    refreshResources();
                });
            }
            return;
        case VornCommand::DELETE_SERVICE_VALUES:
            if (const auto service = getCurrentService()) {
                // The scripts that hold filled-in values go first and the table row last; for the
                // latter the service needs a name. The task redraws the page itself when it is
                // finished.
                invokeLater([this, service] {
                    cleanCachedValues(*service);
                    removeServiceValues(*service);
                    if (const auto tables = getPersistence1(); tables && service->getName()) {
                        tables->deleteServiceBySpId(*service->getName());
                    }
                    refreshResources();
                });
            }
            return;
        case VornCommand::POSITION: {
            const std::string source = directive.get("src").value_or(std::string());
            const std::string target = directive.get("target").value_or(std::string());
            // The two names come from the page unchecked and are passed on to the tables; a
            // missing one is sent as an empty text.
            Log::d(TAG, "GUI SWAP" + source + " " + target);
            if (const auto tables = getPersistence1()) {
                tables->swapProviders(source, target);
            }
            refreshResources();
            return;
        }
        case VornCommand::CF_BIOMETRIC:
            return;
        // These commands are names of screens, so setScreen does the work, including what goes
        // with a screen: DELETE_PROVIDER starts the deletion of the current provider, and MYVORN
        // and BACKUP load a home page.
        case VornCommand::SETTINGS:
        case VornCommand::TABS_MOBILE:
        case VornCommand::SET_NAME:
        case VornCommand::AUTH:
        case VornCommand::WORKING:
        case VornCommand::MAIN:
        case VornCommand::FINISH:
        case VornCommand::DELETE_SERVICE:
        case VornCommand::DELETE_PROVIDER:
        case VornCommand::BROWSER:
        case VornCommand::MYVORN:
        case VornCommand::BACKUP:
        case VornCommand::VALUE:
        case VornCommand::UBC_SHOW_DIALOG:
        case VornCommand::CF_BLUETOOTH:
        case VornCommand::CF_NFC:
        case VornCommand::WELCOME:
        case VornCommand::WORKSPACE:
            refresh();
            setScreen(command);
            return;
    }
}

void WebGuiPrototype::openExternalPage(const std::string& url, std::function<void()> /*closed*/) {
    Log::d(TAG, "no external view for " + LogRedact::url(url));
}

// Runs on a background thread and carries out one of five tasks through the login processor.
// Changing or recovering the personal factor empties the content cache first; the two comfort
// factor tasks leave it alone.
void WebGuiPrototype::runLocalFactorTask(VornCommand command) {
    const auto processor = getLoginProcessor();
    if (!processor) {
        Log::d(TAG, "no login processor for " + command.toString());
        return;
    }
    switch (command) {
        case VornCommand::CHANGE_PF:
            clearContentCache();
            processor->changeLf();
            return;
        case VornCommand::ADD_CF:
            processor->addComfortFactor();
            return;
        case VornCommand::REMOVE_CF:
            processor->removeComfortFactor();
            return;
        case VornCommand::RECOVER_VORN:
            clearContentCache();
            processor->recoveryVorn();
            return;
        case VornCommand::RECOVER_PF:
            clearContentCache();
            processor->recoverPersonalFactor();
            return;
        default:
            return;
    }
}

// Asks the login processor whether the change is possible at the moment; without a processor the
// answer is no.
bool WebGuiPrototype::allowComfortFactorChange(bool add) {
    const auto processor = getLoginProcessor();
    if (!processor) {
        return false;
    }
    return add ? processor->allowAddComfortFactor() : processor->allowRemoveComfortFactor();
}

void WebGuiPrototype::storeProvidersTask() {
    if (const auto tables = getPersistence1()) {
        tables->storeProviders(getSyncServer());
    }
}

// Without a code the stored language stays as it is, while the table of texts is set to "en", as
// it also is for an empty code. The task holds the preference record itself, so the record lives
// until it has been stored.
void WebGuiPrototype::setLanguage(const std::optional<std::string>& code) {
    if (const auto prefs = getPrefsRecord()) {
        if (code) {
            prefs->setLanguage(*code);
        }
        invokeLater([this, prefs] { prefs->storePrefsToBrowserVar(getLoginProcessor(), getSyncServer()); });
    }
    if (const auto table = getVornRes()) {
        table->setLang(code && !code->empty() ? std::optional<std::string_view>(*code)
                                              : std::optional<std::string_view>("en"));
    }
    refreshResources();
}

// Changes the preference record alone and stores the providers in the background. The rows in the
// tables are a separate matter, done by updateSecurityLevel.
void WebGuiPrototype::setSecurityLevel(std::int32_t level) {
    if (const auto prefs = getPrefsRecord()) {
        prefs->setSecurityLevel(level);
        invokeLater([this] { storeProvidersTask(); });
    }
}

std::string WebGuiPrototype::getLanguage() {
    const auto prefs = getPrefsRecord();
    return prefs ? prefs->getLanguage() : std::string("en");
}

std::string WebGuiPrototype::getLanguageStr() {
    const std::string language = getLanguage();
    Log::d(TAG, "language " + language);
    return language == "cz" ? "CZ" : "EN";
}

std::int32_t WebGuiPrototype::getColor() {
    const auto prefs = getPrefsRecord();
    return prefs ? prefs->getAppColor() : 0;
}

void WebGuiPrototype::setColor(const std::string& number) {
    if (const auto prefs = getPrefsRecord()) {
        const std::int32_t n = VornCoreDecimal::parseInt(number);  // throws on a text that is no number
        // Stored one lower than given, so "1" becomes 0. The subtraction is done on unsigned
        // values because the smallest number minus one would overflow a signed type, which is
        // undefined; here it wraps to the largest number.
        prefs->setAppColor(static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - 1U));
    }
    refreshResources();
}

// An empty stored name counts as no name, and the text for an unnamed device takes its place. The
// result is plain text, which htmlSettings escapes.
std::string WebGuiPrototype::getName() {
    const auto prefs = getPrefsRecord();
    const auto name = prefs ? prefs->getAppName() : std::nullopt;
    if (name && !name->empty()) {
        return *name;
    }
    return resText(getVornRes(), &VornRes::get_vorn_not_named);
}

void WebGuiPrototype::setName(const std::optional<std::string>& name) {
    if (const auto prefs = getPrefsRecord()) {
        prefs->setAppName(name);
    }
}

std::int32_t WebGuiPrototype::getSecurtyLevel() {
    const auto prefs = getPrefsRecord();
    return prefs ? prefs->getSecurityLevel() : 0;
}

// The numbers in the names of the texts are one higher than the levels: 0 gives lev_1, 1 gives
// lev_2 and 2 gives lev_3. A level outside that range gets the text of level 0.
std::string WebGuiPrototype::getSecurityLevelStr(std::int32_t level) {
    const auto table = getVornRes();
    switch (level) {
        case 1:
            return resText(table, &VornRes::get_notification_long_lev_2);
        case 2:
            return resText(table, &VornRes::get_notification_long_lev_3);
        default:
            return resText(table, &VornRes::get_notification_long_lev_1);
    }
}

// From 1 upwards a service counts as visible, which fits the 0 and 1 that
// CHANGE_SERVICE_VISIBILITY writes.
std::string WebGuiPrototype::getVisibilityStr(std::int32_t visibility) {
    return resText(getVornRes(), visibility >= 1 ? &VornRes::get_menu_visible : &VornRes::get_menu_hidden);
}

bool WebGuiPrototype::isOn() {
    const auto prefs = getPrefsRecord();
    return prefs ? prefs->isOn() : true;
}

// The login processor is told even when there is no preference record to keep the setting. Without
// a record isOn() then still reports true, which is its default.
void WebGuiPrototype::setOn(bool on) {
    if (const auto prefs = getPrefsRecord()) {
        prefs->setOn(on);
    }
    LoginProcessor::setVornStatus(on);
}

void WebGuiPrototype::setSoundAlertOn(bool on) {
    if (const auto prefs = getPrefsRecord()) {
        prefs->setSound(on);
    }
}

void WebGuiPrototype::updateSecurityLevel(std::int32_t level) {
    if (const auto tables = getPersistence1()) {
        tables->updateSecurityLevel(level);
    }
}


// ---- blocking dialogs

void WebGuiPrototype::setDialogSleeper(std::shared_ptr<Sleeper> sleeper) {
    // runBlocking picks the sleeper up when a dialog opens, so a change does not reach a dialog
    // that is already waiting. Without one it uses a ThreadSleeper.
    std::lock_guard lock(guiMutex_);
    dialogSleeper_ = std::move(sleeper);
}

// Gives the text of the table escaped for markup, and an empty string without a table or a text.
// Passing the result through HtmlText::escape once more would show the escapes on the page.
std::string WebGuiPrototype::res(std::optional<std::string> (VornRes::*getter)() const) const {
    const auto table = getVornRes();
    if (!table) {
        return std::string();
    }
    return HtmlText::escape(((*table).*getter)().value_or(std::string()));
}

// Leaves the picture keys registered. htmlReplica depends on that: its keys are added once when
// the dialog opens, while its page buttons are added anew at each redraw.
void WebGuiPrototype::clearPageButtons() {
    std::lock_guard lock(guiMutex_);
    buttons_.clear();
}

// The flag is set before the open dialog is closed. A dialog that is just opening sees the flag in
// runBlocking after openDialog() and cancels itself; in the reverse order it could open between
// the two steps and stay.
void WebGuiPrototype::closeDialogsForGood() {
    dialogsClosed_.store(true);
    closeOpenDialog(false);
}

// Shows a dialog and holds the calling thread until it is closed. The caller must not be the
// thread that delivers the taps, and must not hold guiMutex_, or the answer could not come in. A
// result that was not answered, by replacement, by a poll or by closing for good, is marked as
// cancelled.
DialogTicket::Result WebGuiPrototype::runBlocking(const BlockingDialog& dialog) {
    Log::d(TAG, dialog.log);
    if (dialogsClosed_.load()) {
        return DialogTicket::Result{};
    }
    // The turn is a local object that lasts until the method returns, so putting the screen back
    // below still falls within it.
    const DialogQueue::Turn turn = dialogQueue_.take();
    const VornCommand saved = getScreenType();
    // AUTH itself is not recorded as the last screen. With one dialog following another, the last
    // screen would otherwise become the dialog page, and code that returns to it would land there.
    if (saved != VornCommand::AUTH) {
        setLastScreen(saved);
    }
    screenType_.store(VornCommandId::AUTH);
    if (dialog.setMode) {
        setDisplayMode(DisplayMode::AUTH);
    }
    const auto ticket = openDialog(dialog.build);
    refreshResources();
    // The pointer is copied under the lock and used without it, because the sleeping below must
    // not keep others from answering the dialog.
    std::shared_ptr<Sleeper> sleeper;
    {
        std::lock_guard lock(guiMutex_);
        sleeper = dialogSleeper_;
    }
    if (!sleeper) {
        sleeper = std::make_shared<ThreadSleeper>();
    }
    if (dialogsClosed_.load()) {
        cancelDialog(ticket);  // closed for good while this one opened
    }
    // The thread sleeps first and polls afterwards, and the ticket is tested again in between
    // because a tap may have closed it during the sleep. A poll that returns true cancels the
    // dialog, which closes the ticket and ends the loop.
    while (!ticket->isClosed()) {
        sleeper->sleepMillis(dialog.pollMillis);
        if (dialog.poll && !ticket->isClosed() && dialog.poll(ticket)) {
            cancelDialog(ticket);
        }
    }
    // Stored directly, without the side effects of setScreen. A dialog opened from SETTINGS
    // returns to SETTINGS; one opened on AUTH stays on AUTH, or goes to MAIN when mainAfterAuth
    // asks for it.
    screenType_.store(dialog.mainAfterAuth && saved == VornCommand::AUTH ? VornCommandId::MAIN : saved.id());
    if (dialog.refreshAfter) {
        refreshResources();
    }
    stopAlerts();
    // The ticket is closed by now, so this fetches the result without a further wait.
    return ticket->await();
}

namespace {

// An outside text for markup; none stays none.
std::optional<std::string> escaped(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return HtmlText::escape(*text);
}

// A dialog that was closed without a tap counts as 0, the same as a refusal, so callers can simply
// compare with 1.
std::int32_t answerOf(const DialogTicket::Result& result) { return result.cancelled ? 0 : result.answer; }

}  // namespace

// Gives 1 for OK and 0 for no or for a dialog closed from outside. Both texts are passed in plain,
// since they are escaped here. The display mode is left as it is, unlike in the variant with an
// icon.
std::int32_t WebGuiPrototype::verifyDialog(const Text& text, const Text& title) {
    BlockingDialog dialog;
    dialog.log = "verifyDialog";
    dialog.setMode = false;
    dialog.build = [&] {
        const auto no = addButton(res(&VornRes::get_no), 0, nullptr, std::string("btn btn-outline-gradient  btn-1  me-2"));
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
        return DialogMarkup::dialog(escaped(text), escaped(title), std::nullopt, no.get(), ok.get(), std::nullopt);
    };
    return answerOf(runBlocking(dialog));
}

std::int32_t WebGuiPrototype::verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) {
    BlockingDialog dialog;
    dialog.log = "verifyDialog dialogText dialogTitle iconData";
    // The lambda refers to the parameters of this call. That holds because runBlocking has
    // finished with it before this method returns.
    dialog.build = [&] {
        const auto no = addButton(res(&VornRes::get_no), 0, nullptr, std::string("btn btn-outline-gradient  btn-1  me-2"));
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
        return DialogMarkup::dialog(escaped(dialogTitle), escaped(dialogText), std::nullopt, ok.get(), no.get(),
                                    htmlImage(iconData.value_or(Bytes()), ""));
    };
    return answerOf(runBlocking(dialog));
}

// The texts for the two buttons come from the caller. The first answers 1 and the second 0, so the
// first has to be the one that goes ahead. Coming from the authentication page, the user is led to
// the main page afterwards.
std::int32_t WebGuiPrototype::verifyDialog(const Text& text, const Text& title, const Text& firstText,
                                           const Text& secondText) {
    BlockingDialog dialog;
    dialog.log = "verifyDialog with custom buttons";
    dialog.setMode = false;
    dialog.mainAfterAuth = true;
    dialog.refreshAfter = true;
    dialog.build = [&] {
        const auto first = addButton(firstText.value_or(std::string()), 1, nullptr, std::string("btn btn-danger "));
        const auto second = addButton(secondText.value_or(std::string()), 0, nullptr,
                                      std::string("btn btn-gradient  btn-small modal-close"));
        return DialogMarkup::tiny(escaped(title), escaped(text), std::nullopt, first.get(), second.get(),
                                  std::nullopt);
    };
    return answerOf(runBlocking(dialog));
}

// Gives 1 for yes and 0 for no or for a dialog closed from outside. A missing icon is drawn as an
// image element without data.
std::int32_t WebGuiPrototype::verifyIcon(const Text& text, const OptBytes& iconData) {
    BlockingDialog dialog;
    dialog.log = "verifyIcon iconData";
    dialog.refreshAfter = true;
    dialog.build = [&] {
        const auto no = addButton(res(&VornRes::get_no), 0, nullptr, std::string("btn btn-outline-gradient  btn-1  me-2"));
        const auto yes = addButton(res(&VornRes::get_yes), 1, nullptr, std::string("btn btn-gradient  btn-1 "));
        return DialogMarkup::dialog(escaped(text), std::nullopt, std::nullopt, no.get(), yes.get(),
                                    htmlImage(iconData.value_or(Bytes()), ""));
    };
    return answerOf(runBlocking(dialog));
}

std::int32_t WebGuiPrototype::verifyHtmlDialog(const Text& html) {
    BlockingDialog dialog;
    dialog.log = "confirmGenericDialog";
    dialog.build = [&] {
        const auto no = addButton(res(&VornRes::get_no), 0, nullptr, std::string("btn btn-outline-gradient  btn-1  me-2"));
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
        // The workflow's markup, already filtered to b, i, u, br and p.
        return DialogMarkup::dialog(std::nullopt, std::nullopt, html, no.get(), ok.get(), std::nullopt);
    };
    return answerOf(runBlocking(dialog));
}

// Its one button closes the dialog, and the answer is not looked at, so the caller goes on in the
// same way when the dialog was closed from outside.
void WebGuiPrototype::displayIconBlockingDialog(const Text& dialogText, const Text& dialogTitle) {
    BlockingDialog dialog;
    dialog.log = "displayIconBlockingDialog";
    dialog.build = [&] {
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        return DialogMarkup::dialog(escaped(dialogTitle), escaped(dialogText), std::nullopt, ok.get(), nullptr,
                                    std::nullopt);
    };
    runBlocking(dialog);
}

// The text goes in as markup and is not escaped here, so a caller with plain text has to escape it
// first; storeProviderValues does that by taking its text from res().
void WebGuiPrototype::displayBlockingHtmlDialog(const Text& html) {
    BlockingDialog dialog;
    dialog.log = "displayBlockingHtmlDialog";
    dialog.build = [&] {
        const auto ok = addButton(res(&VornRes::get_ok), 0, nullptr, std::string("btn btn-gradient  btn-2 "));
        return DialogMarkup::dialog(std::nullopt, std::nullopt, html, ok.get(), nullptr, std::nullopt);
    };
    runBlocking(dialog);
}

// With an extra text no dialog appears and the method returns at once, without waiting for the
// user.
void WebGuiPrototype::displayWarning(const Text& heading, const Text& message, const Text& extra) {
    if (extra) {
        Log::d(TAG, "displayWarning");
        return;
    }
    BlockingDialog dialog;
    dialog.log = "displayWarning";
    dialog.build = [&] {
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        return DialogMarkup::dialog(escaped(message), escaped(heading), std::nullopt, ok.get(), nullptr,
                                    std::nullopt);
    };
    runBlocking(dialog);
}

void WebGuiPrototype::errorBlockingDialog(const Text& message) {
    BlockingDialog dialog;
    dialog.log = "errorDialog";
    dialog.build = [&] {
        const auto ok = addButton(res(&VornRes::get_ok), 0, nullptr, std::string("btn btn-gradient  btn-2 "));
        return DialogMarkup::dialog(escaped(message), std::nullopt, std::nullopt, ok.get(), nullptr,
                                    std::string("<svg><use xlink:href='sprite.svg#icon-exclamation-circle'></use></svg>"));
    };
    runBlocking(dialog);
}

// Returns at once, so no thread waits for its button; a tap on it closes the dialog because the
// button has no action. With an extra text nothing is shown.
void WebGuiPrototype::displayNonBlockingDialog(const Text& text, const Text& extra) {
    Log::d(TAG, "basicNonBlockingDialog");
    if (extra) {
        return;
    }
    setDisplayMode(DisplayMode::DEFAULT);
    {
        // One lock spans all the steps, so a render on another thread cannot draw the empty dialog
        // in between. The buttons are emptied after the old dialog has ended and before the new
        // one is added.
        std::lock_guard lock(guiMutex_);
        setDialog(std::string());  // takes the screen: an open dialog ends
        renewButtons();
        const auto done = addButton(res(&VornRes::get_done), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        setDialog(DialogMarkup::dialog(escaped(text), std::nullopt, std::nullopt, done.get(), nullptr, std::nullopt));
    }
    refreshResources();
}

// Has no buttons, so it stays until hideDialog() or another dialog takes the screen away. The
// screen shown before goes into the last screen, and nothing in this method brings it back.
void WebGuiPrototype::displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) {
    Log::d(TAG, "displayIconConfirmationNonBlocking");
    const VornCommand saved = getScreenType();
    if (saved != VornCommand::AUTH) {
        setLastScreen(saved);
    }
    screenType_.store(VornCommandId::AUTH);
    setDisplayMode(DisplayMode::AUTH);
    {
        std::lock_guard lock(guiMutex_);
        setDialog(std::string());
        renewButtons();
        setDialog(DialogMarkup::dialog(escaped(text), std::nullopt, std::nullopt, nullptr, nullptr,
                                       htmlImage(iconData.value_or(Bytes()), "")));
    }
    refreshResources();
}

void WebGuiPrototype::hideDialog() {
    Log::d(TAG, "hideDialog");
    cleanup();
}

std::optional<std::string> WebGuiPrototype::confirmGenericTransactionWithSelection(
    const OptChars& /*spId*/, const Text& /*message*/, const std::vector<std::string>& /*choices*/) {
    const VornCommand saved = getScreenType();
    if (saved != VornCommand::AUTH) {
        setLastScreen(saved);
    }
    screenType_.store(VornCommandId::AUTH);
    setDisplayMode(DisplayMode::AUTH);
    return std::nullopt;
}

void WebGuiPrototype::setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& /*picture*/,
                                   const Text& providerName, const Text& name, std::int32_t /*securityLevel*/,
                                   const Text& /*guiControl*/) {
    // The call is qualified, so it goes to the base class directly and past any override. The
    // names and the status are stored before the page is redrawn, because the pages read them
    // while drawing.
    WebGuiBase::setMainStatus(text);
    setDisplayName(name);
    setProviderName(providerName);
    setProcessStatus(status);
    if (status == VornProcessStatus::Working) {
        setScreen(VornCommand::AUTH);
    }
    refreshResources();
}

// With a control text, the one thing that happens is a return from the authentication page to
// MAIN. Without it the next screen depends on where the run began: the scanner keeps its screen
// and gets the default display mode, a run from the home pages goes back to them, and the others
// go on to the finish page.
void WebGuiPrototype::authenticationFinished(const Text& guiControl) {
    if (guiControl) {
        if (getScreenType() == VornCommand::AUTH) {
            setScreen(VornCommand::MAIN);
            refreshResources();
        }
        return;
    }
    if (getScreenType() == VornCommand::SCAN) {
        setDisplayMode(DisplayMode::DEFAULT);
    } else if (getLastScreen() == VornCommand::MYVORN) {
        setScreen(VornCommand::MYVORN);
        setDisplayMode(DisplayMode::BROWSER);
    } else {
        // At setup step 1 the welcome page follows in place of the finish page, and renderScreen
        // goes on from there to the workspace address if there is one.
        setScreen(setupStep() == 1 ? VornCommand::WELCOME : VornCommand::FINISH);
    }
    refreshResources();
}

// Decides whether storeProviderValues asks for a value in a password input. The whole name has to
// match, so "password2" is asked for in an open input.
bool WebGuiPrototype::isSecretName(std::string_view name) { return AsciiCase::equalsIgnoreCase(name, "password"); }

std::optional<std::string> WebGuiPrototype::getText(const Text& header, const Text& text, const Text& value) {
    return getText(header, text, value, false);
}

// Asks for a line of text. The result is none when the dialog was closed from outside or left by
// the back button, so none differs from an empty text that was confirmed.
std::optional<std::string> WebGuiPrototype::getText(const Text& header, const Text& text, const Text& value,
                                                    bool secret) {
    BlockingDialog dialog;
    dialog.log = "getText";
    dialog.build = [&] {
        // The number -1 keeps the back button apart from 1, the OK button, and from 0, which
        // stands in answer_ until a tap arrives.
        const auto back = addMenuButton(res(&VornRes::get_back), -1, nullptr, std::string());
        back->setId(std::string("back"));
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        ok->setType(ButtonType::TEXT);
        std::string out = escaped(header).value_or(std::string());
        out += "<div class=''>" + escaped(text).value_or(std::string()) + "</div>";
        out += "<div class='vorn-dialog'><div style='margin-bottom: 20px;'><input type='";
        out += secret ? "password' autocomplete='off" : "url";
        out += "' class='' id='vorn-text-input' placeholder='' value='" +
               HtmlText::escape(value.value_or(std::string())) + "'></div>";
        out += ok->html() + "</div>";
        return back->html() + out;
    };
    const auto result = runBlocking(dialog);
    if (result.cancelled || result.answer != 1) {
        // Only a real tap on the back button leads to the settings. When another dialog closed
        // this one, the screen belongs to that dialog and is left alone.
        if (!result.cancelled && result.answer == -1) {
            setScreen(VornCommand::SETTINGS);
            refreshResources();
        }
        return std::nullopt;
    }
    return result.answerStr;
}

// ---- QR codes

void WebGuiPrototype::displayQRCode(const Text& qrText, std::function<void()> cancelAction) {
    Log::d(TAG, "displayQRCode");
    // Coming from the home pages, the code belongs to the connection of a further device, and the
    // other variant with its own way back is shown.
    if (getLastScreen() == VornCommand::MYVORN) {
        displayReplicaQrCode(qrText, std::move(cancelAction));
        return;
    }
    // The picture is made before the lock is taken, so other threads are not held up while it is
    // computed.
    const OptBytes png = generateQRCode(qrText.value_or(std::string()));
    setDisplayMode(DisplayMode::AUTH);
    setScreen(VornCommand::AUTH);
    {
        std::lock_guard lock(guiMutex_);
        setDialog(std::string());
        renewButtons();
        const auto scan = addButton(res(&VornRes::get_scan), 1, nullptr,
                                    std::string("btn btn-gradient  topbar-text-button"));
        scan->setCommand(VornCommand::SCAN);
        // The caller's cancel action runs before the scanner starts, so what waited for the code
        // to be read has ended by then. The scan itself is started on another background thread.
        scan->setAction([this, cancelAction] {
            if (cancelAction) {
                cancelAction();
            }
            invokeLater([this] {
                startScan();
                refreshResources();
            });
        });
        auto cancel = std::make_shared<HtmlButton>(res(&VornRes::get_cancel), 0, ButtonType::NUMBER,
                                                   "btn btn-outline-gradient  btn-2 ");
        cancel->setAutoRender(false);
        cancel->setAction(cancelAction ? cancelAction : [] {});
        // The button is built by hand and not through addButton, so it has to be entered in the
        // list here; the lock is already held.
        buttons_.push_back(cancel);
        setDialog(DialogMarkup::dialog(res(&VornRes::get_scan_qr_code), std::nullopt, std::nullopt, cancel.get(),
                                       nullptr, htmlImage(png.value_or(Bytes()), "qr")));
    }
    refreshResources();
}

void WebGuiPrototype::displayReplicaQrCode(const Text& qrText, std::function<void()> cancelAction) {
    Log::d(TAG, "displayReplicaQrCode");
    const OptBytes png = generateQRCode(qrText.value_or(std::string()));
    setDisplayMode(DisplayMode::AUTH);
    // Stored directly, and the last screen is set to MYVORN afterwards, so that the end of the run
    // and the cancel button both lead back to the home pages.
    screenType_.store(VornCommandId::AUTH);
    setLastScreen(VornCommand::MYVORN);
    {
        std::lock_guard lock(guiMutex_);
        setDialog(std::string());
        renewButtons();
        auto cancel = std::make_shared<HtmlButton>(res(&VornRes::get_cancel), 0, ButtonType::NUMBER,
                                                   "btn btn-outline-gradient  btn-2 ");
        // The action ends on MYVORN, where setScreen loads the home page again and the browser
        // replaces this dialog on the screen.
        cancel->setAction([this, cancelAction] {
            if (cancelAction) {
                cancelAction();
            }
            setScreen(VornCommand::MYVORN);
            refreshResources();
        });
        buttons_.push_back(cancel);
        setDialog(DialogMarkup::dialog(res(&VornRes::get_scan_qr_code), std::string(), std::nullopt, cancel.get(),
                                       nullptr, htmlImage(png.value_or(Bytes()), "qr")));
    }
    refreshResources();
}

void WebGuiPrototype::hideQRCode() {
    Log::d(TAG, "hideQRCode");
    cleanup();
}

void WebGuiPrototype::startScan() {
    Log::d(TAG, "startScan called");
    // The display mode is set here because setScreen(SCAN) does not change it, and a scan started
    // from the browser would otherwise stay in browser mode.
    setDisplayMode(DisplayMode::DEFAULT);
    setScreen(VornCommand::SCAN);
}

// ---- picture keyboards and stories

bool WebGuiPrototype::lacksPersonalFactor() {
    // Not simply the opposite of personalFactorExists(): both give false when there is no
    // environment or the core throws. An unknown state therefore does not bring up the page for a
    // first code.
    const auto workflow = getWorkflow();
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        return false;
    }
    try {
        VornCorePublic core(0, *env);
        return !core.isLfAvaible(nullptr);
    } catch (const std::exception& error) {
        Log::e(TAG, "lacksPersonalFactor", error);
    }
    return false;
}

bool WebGuiPrototype::htmlPictureBoardStoryFirstRun() {
    BlockingDialog dialog;
    dialog.log = "htmlPictureBoardStoryFirstRun";
    dialog.build = [&] {
        // Neither button has an action: a tap answers the dialog.
        const auto cancel = addMenuButton(res(&VornRes::get_cancel), -1, nullptr, std::string());
        cancel->setId(std::string("cancel"));
        const auto next = addButton(res(&VornRes::get_continueKey), 0, nullptr, std::string("btn btn-gradient  btn-2 "));
        return cancel->html() + DialogMarkup::dialog(res(&VornRes::get_pc_create_now), std::nullopt,
                                                     res(&VornRes::get_pc_create_now_text), next.get(), nullptr,
                                                     std::nullopt);
    };
    return !runBlocking(dialog).cancelled;
}

// Lets the user enter a code on the picture keyboard and gives its bytes, or none when it was
// cancelled. Mode 1 stands for creating a new code. The board is used by reference through the
// entry, so it has to live until this method returns, and the end of the method makes sure that no
// button action reaches it later.
OptBytes WebGuiPrototype::getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                               const Text& /*factorName*/, std::int32_t mode) {
    if (mode == 1 && lacksPersonalFactor() && !htmlPictureBoardStoryFirstRun()) {
        return std::nullopt;  // closed from outside: the entry ends there
    }
    // The entry is shared because the button actions hold it too. They compare it with keyboard_
    // before using it, so an action that runs late recognises that its keyboard is gone.
    auto entry = std::make_shared<PictureKeyboardEntry>(PictureKeyboardEntry::of(board, mode == 1));
    BlockingDialog dialog;
    dialog.log = "getPictureBoardStory";
    dialog.refreshAfter = true;
    // Runs inside openDialog() under the GUI lock, so the keyboard is in place before a render can
    // meet the placeholder. The placeholder is all the markup there is; htmlPersonalCodeDialog
    // fills it in anew after each tap.
    dialog.build = [&] {
        setStoryTitle(title);
        setStoryText(text);
        setNewFactor(mode == 1 ? 1 : 0);
        keyboard_ = entry;
        return std::string("/*DIALOG_PF*/");
    };
    const auto result = runBlocking(dialog);
    {
        std::lock_guard lock(guiMutex_);
        // Another keyboard may have taken the place of this one in the meantime, and that one must
        // not be removed.
        if (keyboard_ == entry) {
            keyboard_.reset();
        }
        // Now no button action can reach the board any more.
        if (result.cancelled || result.answer != 1) {
            Log::d(TAG, "getPictureBoardStory, returned NULL? true");
            entry->cancel();
            return std::nullopt;
        }
        Log::d(TAG, "getPictureBoardStory, returned NULL? false");
        // The entry is finished while the lock is still held, and the bytes are copied into the
        // result from the memory that the secret owns.
        const auto secret = entry->finish();
        if (!secret) {
            return std::nullopt;
        }
        return Bytes(secret->data(), secret->data() + secret->size());
    }
}

// Passes the number of the tapped picture on to the open entry. A tap that arrives after the
// keyboard was closed, or a number the entry refuses, is logged and has no other effect.
void WebGuiPrototype::addRealChosen(std::int32_t answer) {
    std::lock_guard lock(guiMutex_);
    if (!keyboard_) {
        Log::d(TAG, "addRealChosen: no keyboard open");
        return;
    }
    try {
        keyboard_->press(answer);
    } catch (const Exception&) {
        Log::d(TAG, "addRealChosen: no such picture");
    }
}

// Draws the registered picture keys as links with "?pin=" and the key's number, which
// processControlUrl hands to setPin. Without keys the result is empty, with no frame around
// nothing.
std::string WebGuiPrototype::renderPinButtons() {
    std::lock_guard lock(guiMutex_);
    if (pinButtons_.empty()) {
        return std::string();
    }
    std::string out = "<div class='code-layout mb-4'>";
    for (const auto& key : pinButtons_) {
        out += "<a class=''  href='" + getVornDirective() + "?pin=" + std::to_string(key->getAnswer()) + "'" +
               " onclick='changePin();'";
        if (key->getId()) {
            out += " id='" + HtmlText::escape(*key->getId()) + "'";
        }
        out += ">" + htmlImage(key->getValue().value_or(Bytes()), "code-item") + "</a>   ";
    }
    out += "</div>";
    return out;
}

// Called by updateDialog for each render, so it shows the state of the entry at that moment: the
// number of markers, the keys of the current board, and whether the continue and switch buttons
// appear. Without an open keyboard the result is empty.
std::string WebGuiPrototype::htmlPersonalCodeDialog() {
    std::lock_guard lock(guiMutex_);
    const auto entry = keyboard_;
    if (!entry) {
        return std::string();
    }
    // Both lists are emptied because this method registers the page buttons and the keys again.
    // After a change of board the keys of the old one would otherwise still be found first.
    renewButtons();
    std::string out = "<div class='d-flex align-items-center justify-content-center flex-column p-2 p-md-2 text-center'>";
    out += "<h2 class='mb-2'>" + escaped(storyTitle_).value_or(std::string()) + "</h2>";
    out += "<p class='mb-4 ps-2 pe-2 fs-12'>" + escaped(storyText_).value_or(std::string()) + "</p>";
    out += "<div class='d-flex align-items-center justify-content-center mb-2'><div class='code-input' id='pin-box'>";
    // There is one marker for each picture chosen, up to a fixed maximum, so a longer entry does
    // not show its full length.
    const std::int32_t markers = std::min(entry->getMarkerCount(), PictureKeyboardEntry::MAX_MARKERS);
    for (std::int32_t i = 0; i < markers; ++i) {
        out += "<span></span>";
    }
    out += "</div>";
    // Reset and the switch of boards have actions, so a tap on them leaves the dialog open. The
    // continue button with 1 and the cancel button with 0 have none and close it.
    const auto reset = addButton(res(&VornRes::get_reset), -2, [this, entry] {
        {
            std::lock_guard inner(guiMutex_);
            // The action runs on a background thread, possibly after the dialog has ended, so it
            // checks under the lock that its entry is still the open one. The redraw follows
            // outside the lock.
            if (keyboard_ != entry) {
                return;
            }
            entry->reset();
        }
        refreshResources();
    }, std::string(" btn btn-link  ml-3"));
    reset->setId(std::string("reset"));
    out += reset->html() + "</div>";
    out += "<div class=''>";
    for (const auto& button : entry->getButtons()) {
        if (button) {
            // The key's number is the index of its picture and not its place on the board, so a
            // tap names the right picture wherever it is drawn.
            addPinButton(button->pictureIndex, "pin-" + std::to_string(button->pictureIndex), button->picture,
                         ButtonType::KEYBOARD);
        }
    }
    out += renderPinButtons() + "</div>";
    out += "<div class='d-flex justify-content-center'>";
    const auto ok = addButton(res(&VornRes::get_continueKey), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
    ok->setId(std::string("ok"));
    const auto cancel = addButton(res(&VornRes::get_cancel), 0, nullptr,
                                  std::string("btn btn-outline-gradient  btn-1  me-2"));
    cancel->setId(std::string("cancel"));
    if (!entry->isContinueShown()) {
        ok->addCss("hidden");
    }
    out += cancel->html() + ok->html();
    if (entry->isSwitchShown()) {
        const bool toPin = entry->getSwitchTarget() == PictureKeyboardEntry::SwitchTarget::PIN_BOARD;
        const auto select = addButton(toPin ? res(&VornRes::get_lf_pin_kb) : res(&VornRes::get_lf_picture_kb), 3,
                                      [this, entry] {
                                          {
                                              std::lock_guard inner(guiMutex_);
                                              // Tested again when the tap is handled, because the
                                              // state may have changed since the page was drawn
                                              // and switching may no longer be offered.
                                              if (keyboard_ != entry || !entry->isSwitchShown()) {
                                                  return;
                                              }
                                              entry->switchBoard();
                                          }
                                          refreshResources();
                                      },
                                      std::string(" btn btn-link ml-3"));
        select->setId(std::string("select"));
        out += select->html();
    }
    out += "</div></div>";
    return out;
}

// Gives the place of the first divider, or -1. For the bytes "AB" followed by the divider the
// result is 2, which is also the length of the picture in front of it.
std::int32_t WebGuiPrototype::findArrayDivider(const Bytes& data, const Bytes& divider) {
    if (divider.size() > data.size()) {
        return -1;
    }
    const auto it = std::search(data.begin(), data.end(), divider.begin(), divider.end());
    return it == data.end() ? -1 : static_cast<std::int32_t>(it - data.begin());
}

// Draws a random code of four pictures from the first sizeA times sizeB ones and gives it in the
// form that getReplicaStory returns for the user's taps, each picture followed by the divider. The
// same picture may be drawn more than once.
OptBytes WebGuiPrototype::createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                             const std::vector<OptBytes>& pictures) {
    // The product is computed in 64 bits, so large sizes cannot overflow. Each size is tested as
    // well, because two negative ones would give a positive product: -2 times -3 is 6. A board of
    // 3 by 4 needs at least 12 pictures.
    const std::int64_t cells = static_cast<std::int64_t>(sizeA) * sizeB;
    if (sizeA <= 0 || sizeB <= 0 || cells > static_cast<std::int64_t>(pictures.size())) {
        Log::d(TAG, "createReplicaStory: the keyboard is larger than its pictures");
        return std::nullopt;
    }
    Bytes story;
    for (int i = 0; i < 4; ++i) {
        const auto& picture = pictures[VornCryptoServices::uniformBelow(static_cast<std::uint64_t>(cells))];
        if (picture) {
            story.insert(story.end(), picture->begin(), picture->end());
        }
        story.insert(story.end(), pictureDivider().begin(), pictureDivider().end());
    }
    return story;
}

// Shows the code that has to be entered on the new device. The method returns at once and no
// ticket is opened, so the continue button, which has no action, simply closes the dialog.
void WebGuiPrototype::htmlWaitingReplicaDialog(const Text& /*text*/, const OptBytes& story, VornScreenPort& workflow) {
    Log::d(TAG, "htmlWaitingReplicaDialog(String text)");
    screenType_.store(VornCommandId::AUTH);
    {
        std::lock_guard lock(guiMutex_);
        setDialog(std::string());
        renewButtons();
        std::string out = "<div class='home-intro__top'>Enter this code to your new device in the same order.</div>";
        out += "<div class='d-flex align-items-center justify-content-center mb-5 p-4 text-center'>";
        Bytes rest = story.value_or(Bytes());
        // Splits the story at the dividers. For A, divider, B, divider the first pass draws A and
        // leaves B, divider; the second draws B and leaves nothing, which ends the loop. Bytes
        // without a divider behind them are drawn as one last picture.
        while (!rest.empty()) {
            const std::int32_t at = findArrayDivider(rest, pictureDivider());
            if (at < 0) {
                out += htmlImage(rest, "code-item me-1");
                break;
            }
            out += htmlImage(Bytes(rest.begin(), rest.begin() + at), "code-item me-1");
            rest.erase(rest.begin(), rest.begin() + at + static_cast<std::ptrdiff_t>(pictureDivider().size()));
        }
        out += "</div>";
        const auto ok = addButton(res(&VornRes::get_continueKey), 1, nullptr, std::string("btn btn-gradient  btn-2  "));
        ok->setId(std::string("ok"));
        // A plain pointer is captured, so the workflow has to live for as long as the cancel
        // button can be tapped.
        VornScreenPort* flow = &workflow;
        const auto cancel = addButton(res(&VornRes::get_cancel), 0, [this, flow] {
            // A button with an action does not close the dialog by itself, so the action does it.
            // The workflow is told through its flag, and the screen goes to BACKUP.
            setDialog(std::nullopt);
            flow->setRecallConfirmReplica(true);
            screenType_.store(VornCommandId::BACKUP);
        }, std::string("btn btn-outline-gradient  btn-2  me-2"));
        cancel->setId(std::string("cancel"));
        out += "<div class='d-flex justify-content-center'>" + cancel->html() + ok->html() + "</div>";
        setDialog(out);
    }
    refreshResources();
}

// Lets the user enter the code shown on the other device. openDialog() has emptied byteResponse_,
// and the taps fill it with pictures and dividers. The result is none when the dialog was
// cancelled or left without a tap on continue, and also when no picture was chosen.
OptBytes WebGuiPrototype::getReplicaStory(std::int32_t /*sizeA*/, std::int32_t /*sizeB*/,
                                          const std::vector<OptBytes>& pictures) {
    BlockingDialog dialog;
    dialog.log = "getReplicaStory";
    dialog.build = [&] {
        setStoryTitle(getVornRes() ? getVornRes()->get_replica_title() : std::nullopt);
        // The keys are registered once, when the dialog opens, and carry their place in the list
        // as number. htmlReplica draws them from that list at each render.
        for (std::size_t n = 0; n < pictures.size(); ++n) {
            addPinButton(static_cast<std::int32_t>(n), "pin-" + std::to_string(n), pictures[n], ButtonType::REPLICA);
        }
        return std::string("/*DIALOG_REPLICA*/");
    };
    const auto result = runBlocking(dialog);
    if (result.cancelled || result.answer != 1) {
        return std::nullopt;
    }
    return result.byteResponse;
}

// Draws the input for the replica code at each render. It drops the page buttons and registers
// them again, but keeps the picture keys, which getReplicaStory added when the dialog opened.
std::string WebGuiPrototype::htmlReplica() {
    std::lock_guard lock(guiMutex_);
    clearPageButtons();
    std::string out = "<div class='home-intro__top'>" + escaped(storyTitle_).value_or(std::string()) + "</div>";
    out += "<div class='d-flex align-items-center justify-content-center flex-column p-2 p-md-2 text-center'>";
    out += "<div class='d-flex align-items-center justify-content-center mb-2'><div class='code-input' id='pin-box'>";
    const std::int32_t markers = std::min(byteResponseCount_.load(), PictureKeyboardEntry::MAX_MARKERS);
    for (std::int32_t i = 0; i < markers; ++i) {
        out += "<span></span>";
    }
    out += "</div>";
    // Empties the pictures chosen so far and draws the page again; with a count of 0 no marker is
    // left. The dialog stays open because the button has an action.
    const auto reset = addButton(res(&VornRes::get_reset), -2, [this] {
        resetByteResponse();
        refreshResources();
    }, std::string(" btn btn-link  ml-3"));
    reset->setId(std::string("reset"));
    out += reset->html() + "</div>";
    out += "<div class=''>" + renderPinButtons() + "</div>";
    out += "<div class='d-flex justify-content-center'>";
    const auto ok = addButton(res(&VornRes::get_continueKey), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
    ok->setId(std::string("ok"));
    const auto cancel = addButton(res(&VornRes::get_cancel), 0, nullptr,
                                  std::string("btn btn-outline-gradient  btn-1  me-2"));
    cancel->setId(std::string("cancel"));
    out += cancel->html() + ok->html() + "</div></div>";
    return out;
}

// ---- locked factor, biometric check, NFC

std::optional<std::string> WebGuiPrototype::lockedLfDialog(const VornLocalFactorTimeLock& timeLock) {
    // Builds the notice with the time that is left. It is called again while the dialog is open,
    // so the page buttons are dropped first. Both buttons answer 0 and have no action, so either
    // of them closes the dialog.
    std::lock_guard lock(guiMutex_);
    clearPageButtons();
    std::string out = createCancelButton("LOCK", nullptr);
    out += res(&VornRes::get_lf_locked) + " " + res(&VornRes::get_lf_time_to_unlock);
    out += "<div class=''>" + UnlockTime::format(timeLock.getUnlockRemainingTime(), res(&VornRes::get_day_abbr));
    const auto back = addButton(res(&VornRes::get_back), 0, nullptr, std::string("btn btn-secondary  btn-1 "));
    out += "<div class=' '>" + back->html() + "</div>";
    out += "</div>";
    return out;
}

void WebGuiPrototype::displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) {
    if (!timeLock) {
        return;
    }
    BlockingDialog dialog;
    dialog.log = "displayLockedLf";
    dialog.refreshAfter = true;
    dialog.pollMillis = 500;
    // Keeps the markup shown last, so the poll can tell whether the formatted time has changed
    // since.
    std::string shown;
    dialog.build = [&] {
        shown = lockedLfDialog(*timeLock).value_or(std::string());
        return shown;
    };
    // The page is drawn again only when the countdown has moved.
    dialog.poll = [&](const std::shared_ptr<DialogTicket>& ticket) {
        std::lock_guard lock(guiMutex_);
        const std::int32_t seconds = timeLock->getUnlockRemainingTime();
        const std::string time = UnlockTime::format(seconds, res(&VornRes::get_day_abbr));
        // Compares by searching for the time between the same tags that lockedLfDialog writes
        // around it. If those tags change there, they have to change here too, or the page would
        // be drawn again at each poll.
        if (shown.find("<div class=''>" + time + "<div") == std::string::npos) {
            if (auto markup = lockedLfDialog(*timeLock); markup && updateDialogMarkup(ticket, *markup)) {
                shown = std::move(*markup);
                refreshResources();
            }
        }
        // The poll does not end the dialog, not even when the time has run out; the user closes
        // it.
        return false;
    };
    runBlocking(dialog);
}

// Starts the biometric prompt of the system and shows a page while it is open. The page is closed
// by the poll as soon as the prompt reports a result, or by the user. Without a usable sensor the
// method returns a failure at once and shows nothing.
std::int32_t WebGuiPrototype::htmlFingerprintTouchId(const Text& title, const Text& text, const Text& /*factorName*/) {
    const auto touch = ITouchId::create();
    if (!touch || !touch->isSupported()) {
        Log::d(TAG, "htmlFingerprintTouchId: no biometric check");
        return ITouchId::STATUS_OTHER_FAILURE;
    }
    touch->authenticate(title.value_or(text.value_or(std::string())));
    // Stays at this value if the user closes the page before a poll has seen a result, and the
    // switch at the end takes that as cancelled.
    std::int32_t status = ITouchId::STATUS_OPEN;
    BlockingDialog dialog;
    dialog.log = "htmlFingerprintTouchId";
    dialog.pollMillis = 1000;
    dialog.build = [&] {
        std::string out = createCancelButton(std::string(), nullptr);
        out += "<div class=' '>" + escaped(title).value_or(std::string()) + "</div>";
        out += "<div class=' '>" + escaped(text).value_or(std::string()) + "</div>";
        return out;
    };
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        // An error while asking counts as a failure. It ends the dialog, since a status that is no
        // longer open makes the poll return true.
        try {
            status = touch->getStatus();
        } catch (const std::exception&) {
            status = ITouchId::STATUS_OTHER_FAILURE;
        }
        // The screen does not change while the prompt is open.
        return status != ITouchId::STATUS_OPEN;
    };
    runBlocking(dialog);
    switch (status) {
        case ITouchId::STATUS_OPEN:  // the user left the screen
        case ITouchId::STATUS_CANCELLED:
        case ITouchId::STATUS_FALLBACK:
            return ITouchId::STATUS_CANCELLED;
        case ITouchId::STATUS_AUTHENTICATED:
        case ITouchId::STATUS_FAILED:
            return status;
        default:
            return ITouchId::STATUS_OTHER_FAILURE;
    }
}

// Reads a tag while a page with a cancel button is shown. The first poll runs the reading on the
// caller's thread and returns true whatever came of it, so the page closes when the reading ends.
// The button's action runs on another thread and can therefore interrupt the reading through
// cancelVerifyNfc().
OptBytes WebGuiPrototype::htmlNfc(const Text& title, const Text& text, const Text& /*factorName*/) {
    OptBytes secret;
    BlockingDialog dialog;
    dialog.log = "htmlNfc";
    dialog.pollMillis = 0;
    dialog.build = [&] {
        std::string out = createCancelButton(std::string(), [this] { cancelVerifyNfc(); });
        out += "<div class=' '>" + escaped(title).value_or(std::string()) + "</div>";
        out += "<div class=' '>" + escaped(text).value_or(std::string()) + "</div>";
        return out;
    };
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        secret = verifyNfc();
        return true;
    };
    // The result of the dialog is not used: it counts as cancelled even after a successful
    // reading, because the poll closed it. The secret is taken from the local variable.
    runBlocking(dialog);
    return secret;
}


// ---- local tables

void WebGuiPrototype::storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) {
    // The picture is put into the record as Base64 text on the calling thread, and the table is
    // written in the background. Without a picture the image already in the record stays.
    if (!provider) {
        return;
    }
    if (picture) {
        provider->setImage(Base64::encode(*picture));
    }
    invokeLater([this, provider] {
        if (const auto tables = getPersistence1()) {
            tables->insertOrUpdateProvider(provider);
        }
    });
}



// ---- comfort factors

namespace {

// Gives a fixed drawing for four technologies and empty markup for the rest, so an unknown
// technology is shown by its name alone.
TrustedMarkup technologyIcon(LocalFactorTechnology technology) {
    switch (technology) {
        case LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID:
            return TrustedMarkup::literal(
                "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>touch id</title><g id='touch-id'>"
                "<path d='M14 30c0-8 4-14 10-14s10 6 10 14'/><path d='M19 34c0-6 2-12 5-12s5 6 5 12'/>"
                "<path d='M24 28v10'/></g></svg>");
        case LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FACE_ID:
            return TrustedMarkup::literal(
                "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>face id</title><g id='face-id'>"
                "<path d='M8 16V8h8M32 8h8v8M40 32v8h-8M16 40H8v-8'/><path d='M18 20v3M30 20v3M24 20v8h-2'/>"
                "<path d='M18 32c4 3 8 3 12 0'/></g></svg>");
        case LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG:
            return TrustedMarkup::literal(
                "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>nfc</title><g id='nfc'>"
                "<rect x='10' y='10' width='28' height='28' rx='4'/><path d='M18 30V18l12 12V18'/></g></svg>");
        case LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE:
            return TrustedMarkup::literal(
                "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>bluetooth</title><g id='bluetooth'>"
                "<path d='M16 16l16 16-8 8V8l8 8-16 16'/></g></svg>");
        default:
            return TrustedMarkup();
    }
}

TrustedMarkup headsetIcon() {
    return TrustedMarkup::literal(
        "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>bluetooth</title><g id='bluetooth'>"
        "<path d='M8 30v-6a16 16 0 0 1 32 0v6'/><rect x='6' y='28' width='8' height='12' rx='2'/>"
        "<rect x='34' y='28' width='8' height='12' rx='2'/><path d='M20 18l8 8-4 4V14l4 4-8 8'/></g></svg>");
}

}  // namespace

// Lets the user pick one of the offered technologies, each shown as an icon with its name. The
// number of a button is the place in the list, which is turned back into the technology
// afterwards. Closing the dialog gives null.
std::shared_ptr<VornLocalFactorExchange> WebGuiPrototype::invokeLocalFactorTechnologySelector(
    const Text& /*title*/, const Text& /*text*/, const Text& /*detail*/,
    const std::vector<LocalFactorTechnology>& technologies) {
    BlockingDialog dialog;
    dialog.log = "invokeLocalFactorTechnologySelector";
    dialog.pollMillis = getSelectorPollMillis();
    dialog.build = [&] {
        std::string out;
        for (std::size_t i = 0; i < technologies.size(); ++i) {
            const auto answer = static_cast<std::int32_t>(i);
            auto icon = addButton(std::string(), answer, nullptr, std::string());
            icon->setIcon(technologyIcon(technologies[i]));
            // The name is drawn with the same number as the icon but is not entered in the button
            // list. Neither has an action, so a tap on either closes the dialog with that number.
            HtmlButton name(std::string(technologies[i].getStringValue().value_or("")), answer, ButtonType::NUMBER,
                            "");
            out += "<div class=''><div class=''>" + icon->html() + "</div><div class=''>" + name.html() +
                   "</div></div>";
        }
        return out;
    };
    const auto result = runBlocking(dialog);
    // The number comes from the page, so it is tested against the size of the list before it is
    // used as an index.
    if (result.cancelled || result.answer < 0 || result.answer >= static_cast<std::int32_t>(technologies.size())) {
        return nullptr;
    }
    auto exchange = std::make_shared<VornLocalFactorExchange>();
    exchange->setLocalFactorTechnologyIndex(technologies[static_cast<std::size_t>(result.answer)]);
    exchange->setLfType(LocalFactorIndex::COMFORT_FACTOR);
    return exchange;
}

// Draws the devices found so far; updateDialog calls it for each render of the selector. The old
// entries are dropped first, because the numbers are places in the current list and would
// otherwise lead to devices of an earlier one.
std::string WebGuiPrototype::htmlRenderBtList() {
    std::lock_guard lock(guiMutex_);
    pinButtons_.clear();
    std::string out = "<div class=''><div class=''>";
    const auto devices = getBtList();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const auto& device = devices[i];
        const auto n = static_cast<std::int32_t>(i);
        // Ids by list place: a device's name is outside text.
        const std::string id = "device-" + std::to_string(i);
        // Icon and name are two entries with the same number and the same value. getPinButton
        // finds the first of them, so a tap on either selects the same device.
        auto icon = addPinButton(n, id, device->getUuid(), ButtonType::SELECTION);
        icon->setText(std::string());
        icon->setIcon(device->getType() == 1 ? headsetIcon() : technologyIcon(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE));
        auto name = addPinButton(n, id, device->getUuid(), ButtonType::SELECTION);
        name->setText(device->getName().value_or(std::string()));
        out += "<div class=''><div class=''>" + icon->html() + "</div><div class=''>" + name->html() + "</div></div>";
    }
    out += "</div></div>";
    return out;
}

// Listening starts before the dialog opens and ends after it has closed, whichever way it was
// closed. The selected device comes back as bytes through processSelection, which is why the
// result's number is not looked at.
OptBytes WebGuiPrototype::htmlBluetoothSelector() {
    initBtListening();
    std::size_t listed = 0;
    BlockingDialog dialog;
    dialog.log = "htmlBluetoothSelector";
    dialog.pollMillis = 1000;
    dialog.build = [&] {
        return "<div class=' '>" + res(&VornRes::get_lf_bt_select_device_desc) + "</div><div class=' '>" +
               res(&VornRes::get_lf_bt_select_device) + "</div>/*BTLIST*/";
    };
    // Drawn again when more devices are found.
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        // Only the number of devices is compared, so a redraw happens when one is added or
        // removed. The first poll that finds a device sees 1 against 0 and draws the list.
        const std::size_t now = getBtList().size();
        if (now != listed) {
            listed = now;
            refreshResources();
        }
        return false;
    };
    const auto result = runBlocking(dialog);
    destroyBtListening();
    if (result.cancelled) {
        return std::nullopt;
    }
    return result.byteResponse;
}

// Waits until a particular device is in reach, recognised by the digest of its identifier. Without
// an expected digest no device can match, and the dialog stays until the user cancels it.
OptBytes WebGuiPrototype::htmlBluetoothConfirm(const Text& expectedDigest, const Text& /*title*/, const Text& /*text*/,
                                               const Text& /*factorName*/) {
    initBtListening();
    OptBytes found;
    BlockingDialog dialog;
    dialog.log = "htmlBluetooth";
    dialog.pollMillis = 1000;
    dialog.build = [&] {
        return addButton(res(&VornRes::get_cancel), 0, nullptr, std::string("btn btn-secondary  btn-1 "))->html();
    };
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        if (!expectedDigest) {
            return false;
        }
        for (const auto& device : getBtList()) {
            if (device && device->getUuid() && VornUserWorkflowHtml::doHexDigest(device->getUuid()) == expectedDigest) {
                found = device->getUuid();
                // Returning true cancels the dialog, so its result cannot tell success from a
                // cancel. The identifier found is kept outside of it and is none unless a device
                // matched.
                return true;
            }
        }
        return false;
    };
    runBlocking(dialog);
    destroyBtListening();
    return found;
}

// ---- content views

std::int64_t WebGuiPrototype::now() const { return VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis(); }

// Decides what a content view does with an address it is about to open. The order matters:
// directives of the control page come first, then launch addresses, then the answer to a running
// pre-authentication, then the start of one, then load links. What none of these claims is passed
// through unchanged.
WebGuiAction WebGuiPrototype::processContentUrl(const std::string& url) {
    Log::d(TAG, "processContentUrl: " + LogRedact::url(url));
    WebGuiAction action;
    // The second test catches addresses of the scheme that isDirective() does not recognise. They
    // go to contentDirective, which refuses them, and do not reach the view as pages.
    if (DirectiveUrl::isDirective(url) || startsWithIgnoreCase(url, "vorndirective:")) {
        return contentDirective(url);
    }
    if (const auto launch = launchUrl(url)) {
        action.setActionType(WebGuiActionType::KELMAR);
        action.setUrl(*launch);
        return action;
    }
    if (isAfterPreAuth(url)) {
        std::shared_ptr<ServerMethod> method;
        std::optional<std::string> target;
        {
            // Method and target are copied under the lock, because clearPreAuth() below empties
            // the shared fields before the target is loaded.
            std::lock_guard lock(guiMutex_);
            method = preAuthMethod_;
            target = preAuthUrl_;
        }
        Log::d(TAG, "After auth match: " + LogRedact::url(url));
        Log::d(TAG, "After auth  target: " + LogRedact::url(method->getUrlCheck().value_or(std::string())));
        action.setActionType(WebGuiActionType::NTD);
        // Level 2 marks the method as done, and getPreAauth leaves it out from then on. now() is
        // in milliseconds, so the session time has to be in the same unit for the sum to be a
        // point in time.
        method->setLevel(2);
        method->setSessionExpiration(now() + method->getSessionTime());
        // The pre-authentication is ended before the target is loaded, so the load is not itself
        // examined as an answer to it.
        clearPreAuth();
        if (target) {
            loadPage(*target);
        }
        return action;
    }
    if (getPreAauth(url)) {
        Log::d(TAG, "Preauth url: " + LogRedact::url(url));
        const std::shared_ptr<ServerMethod> method = getPreAauth(url);
        if (method) {
            action.setActionType(WebGuiActionType::OPEN);
            const auto tabs = getTabControl();
            {
                // Address, method and tab are set under one lock, so preAuthRunning and
                // isAfterPreAuth see them as a set. The address asked for is kept, so that it can
                // be loaded once the pre-authentication has succeeded.
                std::lock_guard lock(guiMutex_);
                preAuthUrl_ = url;
                preAuthMethod_ = method;
                preAuthTab_ = tabs ? std::optional<std::string>(tabs->getCurrentTab()) : std::nullopt;
            }
            // Level 1 stands for a pre-authentication on its way. The time is set last, and
            // preAuthRunning takes its start from it.
            method->setLevel(1);
            setPreAuthTime(now());
            const std::string redirect = method->getUrlRedirect().value_or(std::string());
            Log::d(TAG, "Preauth redirect: " + LogRedact::url(redirect));
            action.setUrl(redirect);
            return action;
        }
    }
    if (const auto target = loadTarget(url)) {
        setSearchText(std::string());
        if (target->empty()) {
            action.setActionType(WebGuiActionType::NTD);
            return action;
        }
        // The view loads it once, as for OPEN; its own scheme stays.
        action.setActionType(WebGuiActionType::EMPTY);
        action.setUrl(WebAddress::isWebAddress(*target) ? *target : "https://" + *target);
        setLastScreen(VornCommand::BROWSER);
        return action;
    }
    action.setActionType(WebGuiActionType::PASS);
    action.setUrl(url);
    return action;
}

// Content pages may use a small part of the directives: the commands SCAN and MAIN, openurl and
// search. Buttons, keys and text answers are refused, because those belong to the control page.
WebGuiAction WebGuiPrototype::contentDirective(const std::string& url) {
    WebGuiAction action;
    action.setActionType(WebGuiActionType::NTD);
    const std::optional<DirectiveUrl> directive = DirectiveUrl::parse(url);
    if (!directive) {
        Log::d(TAG, "processContentUrl: directive refused");
        return action;
    }
    const bool dialogOpen = getDialog().has_value();
    const bool contentCommand = directive->has("command") || directive->has("openurl") || directive->has("search");
    // While a dialog is open no directive of a content page is acted on, so a page cannot change
    // the screen away from the dialog.
    if (!contentCommand || dialogOpen) {
        Log::d(TAG, dialogOpen ? "processContentUrl: a dialog is open" : "processContentUrl: not a content directive");
        return action;
    }
    if (directive->has("command")) {
        const auto command = VornCommand::create(directive->get("command"));
        if (command == VornCommand::SCAN) {
            startScan();
            refreshResources();
            action.setActionType(WebGuiActionType::EMPTY);
        } else if (command == VornCommand::MAIN) {
            if (const auto tabs = getTabControl()) {
                // The current tab is emptied before the screen changes, so the page that asked for
                // MAIN does not remain as the tab's page.
                if (const auto tab = tabs->getCurrent()) {
                    tab->clear();
                }
            }
            hideBrowser();
            setScreen(VornCommand::MAIN);
            refreshResources();
        } else {
            Log::d(TAG, "processContentUrl: command refused");
        }
        return action;
    }
    // Follows the same rule as openurl in processControlUrl: empty leads to the main page, a dot
    // makes it an address, and the rest becomes a web search.
    if (directive->has("openurl")) {
        setSearchText(std::string());
        const std::string typed = directive->get("openurl").value_or(std::string());
        const std::string lower = AsciiCase::lower(typed);
        if (lower.empty()) {
            setScreen(VornCommand::MAIN);
            action.setActionType(WebGuiActionType::REFRESH);
            return action;
        }
        action.setActionType(WebGuiActionType::OPEN);
        if (lower.find('.') != std::string::npos) {
            action.setUrl(lower.rfind("http", 0) == 0 ? typed : "https://" + typed);
            setLastScreen(VornCommand::BROWSER);
        } else {
            action.setUrl(getWebSearchPrefix() + URLEncoder::encode(typed));
        }
        displayLoading();
        return action;
    }
    const std::string text = directive->get("search").value_or(std::string());
    setSearchText(text);
    if (text.empty()) {
        setSearchText(std::string());
        setScreen(VornCommand::MAIN);
        action.setActionType(WebGuiActionType::REFRESH);
        return action;
    }
    action.setActionType(WebGuiActionType::OPEN);
    const bool address = text.find('.') != std::string::npos || text.find("https://") != std::string::npos ||
                         text.find("http://") != std::string::npos;
    if (!address) {
        action.setUrl(getWebSearchPrefix() + URLEncoder::encode(text));
    } else {
        // A typed address without a scheme is completed with https, never http.
        action.setUrl(WebAddress::isWebAddress(text) ? text : "https://" + text);
        setLastScreen(VornCommand::BROWSER);
    }
    setSearchText(std::string());
    return action;
}

// Looks at the address at the end of a run and says whether it was dealt with here. NONE counts
// only while the scanner is shown and leaves it in place; MAIN leads to the main page from any
// screen.
bool WebGuiPrototype::processReturnUrl(const std::string& url) {
    if (url.find("&finalAction=NONE") != std::string::npos && getScreenType() == VornCommand::SCAN) {
        return true;
    }
    if (url.find("&finalAction=MAIN") != std::string::npos) {
        setScreen(VornCommand::MAIN);
        return true;
    }
    return false;
}

// Compares the beginning of the current page's address with the home address, without regard to
// letter case. When either of them is missing or empty the answer is no, since an empty home
// address would match every page.
bool WebGuiPrototype::isMyvorn() {
    const auto link = getMyVornAddressLink();
    if (!link || link->empty()) {
        return false;
    }
    const auto page = getContentUrl();
    if (!page || page->empty()) {
        return false;
    }
    return startsWithIgnoreCase(*page, *link);
}

// Without an environment the result is none and not the empty text of the base class, so
// getMyVornAddressLink() gives none as well and loadMyVorn() does nothing.
std::optional<std::string> WebGuiPrototype::getMyVornAddress() {
    const auto workflow = getWorkflow();
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        return std::nullopt;
    }
    VornCorePublic core(0, *env);
    return core.getHomeVuxGuiUrl(nullptr);
}

std::optional<std::string> WebGuiPrototype::getLastUrl() {
    const auto tabs = getTabControl();
    return tabs ? tabs->getLastUrl() : std::nullopt;
}

// A transfer is allowed unless an enabled command has a method of the forbidden type that covers
// the address. The case of the path is ignored, so another spelling of the same path is covered
// too. A missing address is refused, and without commands there is nothing that forbids the
// transfer.
bool WebGuiPrototype::transferAllowed(const std::optional<std::string>& url, CommandType forbidden) {
    if (!url) {
        return false;
    }
    try {
        const auto commands = getServerCommands();
        if (!commands) {
            return true;
        }
        const ServerCommands::List list = commands->getServerCommands();
        for (const auto& command : list) {
            if (!command || command->isDisabled() || !command->getMethods()) {
                continue;
            }
            for (const ServerMethod& method : command->getMethods()->getList()) {
                if (method.getType() == forbidden && method.getUrl() &&
                    MethodUrl::covers(*method.getUrl(), *url, MethodUrl::PathCase::IGNORED)) {
                    return false;
                }
            }
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("transfer check: ") + error.what());
    }
    return true;
}

bool WebGuiPrototype::canUpload(const std::optional<std::string>& url) {
    return transferAllowed(url, CommandType::UPLOAD);
}

bool WebGuiPrototype::canDownload(const std::optional<std::string>& url) {
    return transferAllowed(url, CommandType::DOWNLOAD);
}

// ---- server-pushed commands applied to content pages

void WebGuiPrototype::checkServerCommands(const std::optional<std::string>& url) {
    // Applies the server's commands to a page that was loaded. For a method that signs in, the
    // stored values are read and filled in; for a script method the script is run. An error in one
    // method is logged and the next one is still tried.
    if (!url || url->empty()) {
        return;
    }
    if (url->find("commandEditPage") != std::string::npos) {
        processUserCommands();
    }
    try {
        const auto commands = getServerCommands();
        if (!commands) {
            return;
        }
        Log::d(TAG, "checkServerCommands: " + LogRedact::url(*url));
        // While a certificate check is under way, which includes the time its error dialog is
        // open, no command is applied to any page.
        if (checkingCertificate().load() != 0) {
            Log::d(TAG, "checkServerCommands: certificate check pending");
            return;
        }
        const ServerCommands::List list = commands->getServerCommands();
        for (const auto& command : list) {
            if (!command || command->isDisabled() || !command->getMethods()) {
                continue;
            }
            auto& methods = command->getMethods()->getList();
            for (ServerMethod& method : methods) {
                try {
                    if (!method.getUrl() || !MethodUrl::covers(*method.getUrl(), *url)) {
                        continue;
                    }
                    const auto type = method.getType();
                    // The LOGIN method of a user's own command is left out while its type is USER,
                    // and is used once saveUserCommand has set it to USER_TEST.
                    if ((type == CommandType::LOGIN && command->getType() != ControlType::USER) ||
                        type == CommandType::SERVER_LOGIN || type == CommandType::PREAUTH) {
                        // The pointer refers to the method but shares ownership of the command, so
                        // the command lives as long as the background task needs it. The method is
                        // an element of the command's list, which must not be rebuilt in the
                        // meantime. The first sign-in that matches ends the whole search.
                        readProviderValues(command, std::shared_ptr<ServerMethod>(command, &method));
                        return;
                    }
                    if (type == CommandType::SCRIPT) {
                        Log::d(TAG, "Exceuting SCRIPT for: " + LogRedact::url(*url));
                        // Only on the page it was matched for.
                        if (method.getScript() && mayRunOn(url, std::nullopt)) {
                            executeSrcipt(*method.getScript());
                        }
                    }
                } catch (const std::exception& error) {
                    Log::e(TAG, std::string("checkServerCommands: ") + error.what());
                }
            }
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("checkServerCommands: ") + error.what());
    }
}

// Finds the enabled command that belongs to a service by comparing the two names. A missing name
// on either side does not match, not even another missing one.
std::shared_ptr<ServerCommand> WebGuiPrototype::getServerCommand(const VornServiceRecord& service) {
    const auto commands = getServerCommands();
    if (!commands) {
        return nullptr;
    }
    const ServerCommands::List list = commands->getServerCommands();
    for (const auto& command : list) {
        if (command && !command->isDisabled() && command->getName() && service.getName() &&
            *command->getName() == *service.getName()) {
            return command;
        }
    }
    return nullptr;
}

// Says which addresses are kept out of the history and the saved tabs: a missing address, sign-in
// pages, pages that have a title command, and the redirect targets of pre-authentications.
bool WebGuiPrototype::isFilteredUrl(const std::optional<std::string>& url) {
    if (!url || url->find("kelmar-binder") != std::string::npos) {
        return true;
    }
    const auto commands = getServerCommands();
    if (!commands) {
        return false;
    }
    const ServerCommands::List list = commands->getServerCommands();
    for (const auto& command : list) {
        if (!command) {
            continue;
        }
        const ControlType type = command->getType();
        if (type == ControlType::BROWSER_TITLE && command->getUrl() && !command->getUrl()->empty() &&
            url->find(*command->getUrl()) != std::string::npos) {
            return true;
        }
        if ((type == ControlType::COMMAND || type == ControlType::TEMPLATE) && command->getMethods()) {
            for (const ServerMethod& method : command->getMethods()->getList()) {
                if (method.getType() == CommandType::PREAUTH && method.getUrlRedirect() &&
                    checkRegex(*method.getUrlRedirect(), *url)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The time is set to -1, which preAuthRunning takes as idle, before the fields are emptied under
// the lock.
void WebGuiPrototype::clearPreAuth() {
    setPreAuthTime(-1);
    std::lock_guard lock(guiMutex_);
    preAuthMethod_.reset();
    preAuthUrl_.reset();
    preAuthTab_.reset();
}

// Not a pure question: a pre-authentication that has run out of time, or whose tab is no longer
// the current one, is ended here. That makes room for a new one.
bool WebGuiPrototype::preAuthRunning() {
    const std::int64_t start = getPreAuthTime();
    if (start <= 0) {
        return false;
    }
    std::optional<std::string> tab;
    {
        std::lock_guard lock(guiMutex_);
        tab = preAuthTab_;
    }
    const auto tabs = getTabControl();
    // When either the remembered tab or the tab control is missing, the tabs cannot be compared
    // and count as the same.
    const bool sameTab = !tab || !tabs || tabs->getCurrentTab() == *tab;
    const std::int64_t elapsed = now() - start;
    // A negative time means that the clock was set back. The pre-authentication then ends, since
    // it might otherwise go on for as long as the clock was moved.
    if (sameTab && elapsed >= 0 && elapsed < PRE_AUTH_MILLIS) {
        return true;
    }
    Log::d(TAG, "pre-authentication ended unanswered");
    clearPreAuth();
    return false;
}

// Finds the method that wants a pre-authentication before this address is opened. While one is
// running the result is null, so its own pages do not start another. Methods already at level 2,
// and those without a web address to redirect to, are left out.
std::shared_ptr<ServerMethod> WebGuiPrototype::getPreAauth(const std::optional<std::string>& url) {
    if (!url || preAuthRunning()) {
        return nullptr;
    }
    const auto commands = getServerCommands();
    if (!commands) {
        return nullptr;
    }
    const ServerCommands::List list = commands->getServerCommands();
    for (const auto& command : list) {
        if (!command || !command->getMethods() ||
            (command->getType() != ControlType::COMMAND && command->getType() != ControlType::TEMPLATE)) {
            continue;
        }
        for (ServerMethod& method : command->getMethods()->getList()) {
            if (method.getType() != CommandType::PREAUTH || method.getLevel() == 2 || !method.getUrl() ||
                !method.getUrlRedirect() || !WebAddress::isWebAddress(*method.getUrlRedirect())) {
                continue;
            }
            if (checkWholeRegex(*method.getUrl(), *url)) {
                // The pointer shares ownership of the command it points into, so the method stays
                // valid while preAuthMethod_ holds it.
                return std::shared_ptr<ServerMethod>(command, &method);
            }
        }
    }
    return nullptr;
}

// True when the address matches the check pattern of the running pre-authentication. The method
// and the target are copied under the lock and the pattern is tested without it.
bool WebGuiPrototype::isAfterPreAuth(const std::optional<std::string>& url) {
    if (!url || !preAuthRunning()) {
        return false;
    }
    std::shared_ptr<ServerMethod> method;
    std::optional<std::string> target;
    {
        std::lock_guard lock(guiMutex_);
        method = preAuthMethod_;
        target = preAuthUrl_;
    }
    return method && target && method->getUrlCheck() && checkRegex(*method->getUrlCheck(), *url);
}

// Compiled patterns are kept in a map, since the same ones are tested for many addresses. A
// pattern that cannot be compiled is kept as well, so it is logged once and not at each test. The
// map has its own lock, and the shared pointer keeps a pattern alive for a caller even after the
// map was emptied.
std::shared_ptr<const re2::RE2> WebGuiPrototype::compiledPattern(const std::string& pattern) {
    std::lock_guard lock(patternsMutex_);
    if (const auto found = patterns_.find(pattern); found != patterns_.end()) {
        return found->second;
    }
    auto compiled = std::make_shared<const RE2>(pattern, RE2::Quiet);
    if (!compiled->ok()) {
        Log::d(TAG, "checkRegex: pattern refused: " + compiled->error());
    }
    if (patterns_.size() >= MAX_PATTERNS) {
        patterns_.clear();  // the pushed commands changed: start again
    }
    patterns_.emplace(pattern, compiled);
    return compiled;
}

// Finds the pattern anywhere in the text. A pattern that does not compile matches nothing.
bool WebGuiPrototype::checkRegex(const std::string& pattern, const std::string& text) {
    const auto compiled = compiledPattern(pattern);
    return compiled->ok() && RE2::PartialMatch(text, *compiled);
}

// The pattern has to cover the text from beginning to end: "a.c" matches "abc" but not "xabc",
// which checkRegex would accept.
bool WebGuiPrototype::checkWholeRegex(const std::string& pattern, const std::string& text) {
    const auto compiled = compiledPattern(pattern);
    return compiled->ok() && RE2::FullMatch(text, *compiled);
}

// ---- tabs and browser navigation

void WebGuiPrototype::showTabScreen() {
    // A tab that has an address belongs to the browser screen. An empty tab, or no tab at all,
    // belongs to the main page.
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    setScreen(tab && tab->getUrl() ? VornCommand::BROWSER : VornCommand::MAIN);
}

std::shared_ptr<Tab> WebGuiPrototype::addTab() {
    setSearchText(std::string());
    return tabControl_ ? tabControl_->addTab() : nullptr;
}

std::shared_ptr<Tab> WebGuiPrototype::addTab(const std::string& url) {
    setSearchText(std::string());
    if (!tabControl_) {
        return nullptr;
    }
    auto tab = tabControl_->addTab(url);
    loadPage(url);
    return tab;
}

// Adds a tab without loading its page or changing the screen. selectTab loads the page when the
// tab is chosen for the first time.
std::shared_ptr<Tab> WebGuiPrototype::addShadowTab(const std::string& url) {
    setSearchText(std::string());
    return tabControl_ ? tabControl_->addShadowTab(url) : nullptr;
}

// Makes a tab the current one and shows the fitting screen. A tab without an address leads to the
// main page, and so does an index for which the tab control gives no tab.
std::shared_ptr<Tab> WebGuiPrototype::selectTab(const std::string& index) {
    Log::d(TAG, "selectTab index: " + index);
    setSearchText(std::string());
    if (!tabControl_) {
        return nullptr;
    }
    auto tab = tabControl_->selectTab(index);
    if (tab && tab->getUrl()) {
        setScreen(VornCommand::BROWSER);
        setDisplayMode(DisplayMode::BROWSER);
        if (tab->isShadow()) {
            // The mark is removed before the load, so the page is fetched on the first selection
            // and later ones show the view as it is.
            tab->setShadow(false);
            loadPage(*tab->getUrl());
        }
    } else {
        setScreen(VornCommand::MAIN);
    }
    return tab;
}

std::shared_ptr<Tab> WebGuiPrototype::closeTab(const std::string& index) {
    setSearchText(std::string());
    if (!tabControl_) {
        return nullptr;
    }
    auto removed = tabControl_->closeTab(index);
    // Only when the closed tab was the current one does another have to be chosen; closing a tab
    // in the background leaves the current one in place. The screen is then set for whatever tab
    // is current.
    if (removed && removed->getIndex() == tabControl_->getCurrentTab()) {
        tabControl_->selectLastTab();
    }
    showTabScreen();
    return removed;
}

void WebGuiPrototype::nextTab() {
    if (tabControl_) {
        selectTab(tabControl_->nextTab());
    }
}

void WebGuiPrototype::previousTab() {
    if (tabControl_) {
        selectTab(tabControl_->previousTab());
    }
}

void WebGuiPrototype::browserForward() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    // The next address is read before the position in the history moves, because after the move
    // the same question would be about the entry behind it. Without a next address the main page
    // is shown.
    const auto next = tab ? tab->getNextUrl() : std::nullopt;
    if (!next) {
        setScreen(VornCommand::MAIN);
        return;
    }
    tab->switchNextHistory();
    loadPage(*next);
}

void WebGuiPrototype::browserBack() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    if (!tab) {
        setScreen(VornCommand::MAIN);
        return;
    }
    // Read before the position moves, as with going forward. The move is made even when there is
    // no previous address, and the main page is then shown.
    const auto previous = tab->getPreviousUrl();
    tab->switchPreviousHistory();
    if (previous) {
        loadPage(*previous);
    } else {
        setScreen(VornCommand::MAIN);
    }
}

// Position 0 is the first entry of the tab's history, so there has to be at least one before the
// current one.
bool WebGuiPrototype::canGoBack() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    return tab && tab->getPosition() > 0;
}

bool WebGuiPrototype::canGoForward() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    return tab && tab->getNextUrl().has_value();
}

}  // namespace vorn

namespace vorn {

// ---- site certificate checks

bool WebGuiPrototype::checkSiteCertificate(const std::optional<std::string>& url) {
    // Looks for an enabled command that asks for the certificate of this address to be checked.
    // The first method that covers the address decides, and the result of its check is the result.
    // An address that no command covers needs no check.
    if (!url || url->empty()) {
        return true;
    }
    try {
        const auto commands = getServerCommands();
        if (!commands) {
            return true;
        }
        const ServerCommands::List list = commands->getServerCommands();
        for (const auto& command : list) {
            if (!command || command->isDisabled() || !command->getMethods()) {
                continue;
            }
            for (const ServerMethod& method : command->getMethods()->getList()) {
                const auto type = method.getType();
                if ((type == CommandType::VALIDATE || type == CommandType::ENFORCE) && method.getUrl() &&
                    MethodUrl::covers(*method.getUrl(), *url)) {
                    return checkCertificate(*url, *command);
                }
            }
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("checkSiteCertificate: ") + error.what());
    }
    return true;
}

// Compares the certificate of the page with the one in the command. Without one in the command
// there is nothing to compare. On a match the certificate is recorded for the host; on a mismatch
// the address is remembered, the user is told in a dialog, and the result is false.
bool WebGuiPrototype::checkCertificate(const std::string& url, const ServerCommand& command) {
    const auto& expected = command.getCertificate();
    if (!expected) {
        return true;
    }
    std::int32_t idle = 0;
    // One check at a time. The exchange succeeds only from 0 to 1, so a second caller gets false
    // while a check, or the error dialog of an earlier one, is still going on.
    if (!checkingCertificate().compare_exchange_strong(idle, 1)) {
        return false;
    }
    const auto host = StringUtils::parseServerAddress(url).value_or(std::string());
    const OptBytes page = getBrowserCertificate();
    if (page) {
        const std::string text = Base64::encode(*page);
        // Both sides are Base64 text and are compared character by character, so the command has
        // to hold the certificate in the same form, without line breaks or other additions.
        if (text == *expected) {
            addAuthCertificate(host, text);
            {
                std::lock_guard lock(guiMutex_);
                certificateFailedUrl_.reset();
            }
            checkingCertificate().store(0);
            return true;
        }
    }
    Log::d(TAG, "certificate mismatch for " + LogRedact::url(url));
    {
        // mayRunOn compares with this address later, so no script with stored values is run on
        // this page even after the flag has been taken back.
        std::lock_guard lock(guiMutex_);
        certificateFailedUrl_ = url;
    }
    setScreen(VornCommand::AUTH);
    setDisplayMode(DisplayMode::DEFAULT);
    refreshResources();
    clearContentCache();
    // The dialog waits for the user, so it runs on a thread of its own. The flag goes back to 0 as
    // the last step, which keeps other checks and the server's commands waiting until the user has
    // closed the message.
    invokeLater([this] {
        errorBlockingDialog(getVornRes() ? getVornRes()->get_certificate_error() : std::nullopt);
        setDisplayMode(DisplayMode::DEFAULT);
        setScreen(VornCommand::MAIN);
        refreshResources();
        checkingCertificate().store(0);
    });
    return false;
}

// Keeps one certificate for each host; a newer one replaces the one before it. Without an address
// or a certificate nothing is recorded.
void WebGuiPrototype::addAuthCertificate(const std::optional<std::string>& url,
                                         const std::optional<std::string>& certificate) {
    if (!url || !certificate) {
        return;
    }
    const auto host = StringUtils::parseServerAddress(*url).value_or(std::string());
    std::lock_guard lock(guiMutex_);
    authCertificates_[host] = *certificate;
}

void WebGuiPrototype::removeAuthCertificate(const std::optional<std::string>& url) {
    if (!url) {
        return;
    }
    const auto host = StringUtils::parseServerAddress(*url).value_or(std::string());
    std::lock_guard lock(guiMutex_);
    authCertificates_.erase(host);
}

// True when the page shown now still has the certificate that was recorded for this host. A host
// without a record gives false before the view is asked at all.
bool WebGuiPrototype::isAuthCertificate(const std::optional<std::string>& url) {
    if (!url) {
        return false;
    }
    const auto host = StringUtils::parseServerAddress(*url).value_or(std::string());
    std::string recorded;
    {
        std::lock_guard lock(guiMutex_);
        const auto found = authCertificates_.find(host);
        if (found == authCertificates_.end()) {
            return false;
        }
        recorded = found->second;
    }
    // Asked outside the GUI lock: the binding reads it from the views.
    const OptBytes page = getBrowserCertificate();
    return page && Base64::encode(*page) == recorded;
}

// ---- provider values

namespace {

// A value as a script's string literal: JSON with "<", ">", "&", "'" and the
// two line separators escaped too, so no value closes a script element or a
// quote of the script around it.
std::string scriptLiteral(std::string_view value) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    const auto unicode = [&out](unsigned code) {
        out += "\\u00";
        out += HEX[(code >> 4) & 0xF];
        out += HEX[code & 0xF];
    };
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '<': case '>': case '&': case '\'': unicode(c); break;
            default:
                // Control characters other than the three with a short form would not be allowed
                // inside a script string and are written by their code.
                if (c < 0x20) {
                    unicode(c);
                } else if (c == 0xE2 && i + 2 < value.size() && static_cast<unsigned char>(value[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(value[i + 2]) == 0xA8 ||
                            static_cast<unsigned char>(value[i + 2]) == 0xA9)) {
                    // In UTF-8 the two line separators are the bytes E2 80 A8 and E2 80 A9. Two
                    // more bytes are skipped here and the loop skips the first, so the whole
                    // character is replaced. Other characters that begin with E2 are copied byte
                    // by byte.
                    out += static_cast<unsigned char>(value[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    i += 2;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out += "\"";
    return out;
}

// Every "{name}" of the script, with the quotes around it when there are
// matching ones, becomes the value's literal.
std::string putValue(const std::string& script, const std::string& name, const std::string& value) {
    // For the name "login" and the value x, both f('{login}') and f({login}) become f("x"). The
    // search runs on the original script and the output is built separately, so a value that
    // contains its own placeholder is not replaced again.
    const std::string placeholder = "{" + name + "}";
    const std::string literal = scriptLiteral(value);
    std::string out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = script.find(placeholder, from);
        if (at == std::string::npos) {
            out.append(script, from, std::string::npos);
            return out;
        }
        const std::size_t after = at + placeholder.size();
        // The character before has to lie behind the part already copied, the one after has to
        // exist, and both have to be the same quote. The literal brings its own quotes, so the old
        // ones are left out; a single quote on one side stays where it is.
        const bool quoted = at > from && after < script.size() && (script[at - 1] == '\'' || script[at - 1] == '"') &&
                            script[after] == script[at - 1];
        if (quoted) {
            out.append(script, from, at - 1 - from);
            out += literal;
            from = after + 1;
        } else {
            out.append(script, from, at - from);
            out += literal;
            from = after;
        }
    }
}

}  // namespace

// Asks the user for the values a service needs and writes them to the store. The service is
// matched with an enabled command of the same name, and the first match that the user does not
// decline is used. Nothing is written until all values have been entered. The method waits on
// dialogs, so it belongs on a background thread.
std::optional<std::vector<VornCoreBrowserVariable>> WebGuiPrototype::storeProviderValues(
    const std::shared_ptr<VornServiceRecord>& service, bool confirm) {
    std::optional<std::vector<VornCoreBrowserVariable>> result;
    try {
        const auto commands = getServerCommands();
        if (!commands || !service) {
            return std::nullopt;
        }
        const ServerCommands::List list = commands->getServerCommands();
        for (const auto& command : list) {
            if (!command || command->isDisabled() || !command->getName() || command->getName() != service->getName()) {
                continue;
            }
            // The question is put when the caller asks for it. Refusing brings the browser screen
            // back and goes on to the next command.
            if (confirm) {
                setLastScreen(getScreenType());
                screenType_.store(VornCommandId::AUTH);
                setDisplayMode(DisplayMode::AUTH);
                const auto question = res(&VornRes::get_store_values_for) + ": " +
                                      HtmlText::escape(command->getDisplayName().value_or(std::string())) + "?";
                if (verifyDialog(question, std::string()) != 1) {
                    screenType_.store(VornCommandId::BROWSER);
                    continue;
                }
            }
            result.emplace();
            if (!command->getVariables() || command->getVariables()->getList().empty()) {
                return std::nullopt;
            }
            // The variables are asked for one after the other. A dialog that is closed, or an
            // empty value, ends the whole entry with none, before the store has been touched.
            for (ServerVar& variable : command->getVariables()->getList()) {
                const auto value = getText(getVornRes() ? getVornRes()->get_authentication() : std::nullopt,
                                           (getVornRes() ? getVornRes()->get_input_variable().value_or("") : "") +
                                               " " + variable.getText().value_or(""),
                                           std::string(), isSecretName(variable.getName().value_or("")));
                if (!value || value->empty()) {
                    return std::nullopt;
                }
                variable.setValue(*value);
            }
            // The complete list of values is written as one stored variable under the command's
            // name. cacheValues reads it back in the same way, from the first variable it is
            // given.
            VornCoreBrowserVariable stored;
            stored.setVariableName(command->getName());
            stored.setVariableValue(Serializer::serialize(*command->getVariables()));
            stored.setVariableScope(MapingUtils::asCharArray(command->getSpid()));
            stored.setVerificationLevel(BrowserVariableVerificationLevel::create(command->getSecurity()));
            result->push_back(stored);
            Log::d(TAG, "storeProviderValues: " + command->getName().value_or(""));
            const VornReturnCode code = writeStoredValues(*result);
            // After a successful write the service goes into the tables and the filled-in script
            // is cached, so the next sign-in on that page needs no further reading. A failed write
            // is reported in a dialog, and both ways end on the finish page.
            if (code == VornReturnCode::VORN_RC_OK) {
                setScreen(VornCommand::FINISH);
                if (const auto tables = getPersistence1()) {
                    tables->insertOrUpdateService(service);
                    invokeLater([this, tables] { tables->storeServices(getSyncServer()); });
                }
                cacheValues(*command, result);
            } else {
                displayBlockingHtmlDialog(res(&VornRes::get_store_values_error));
                setScreen(VornCommand::FINISH);
                setDisplayMode(DisplayMode::AUTH);
            }
            return result;
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("storeProviderValues: ") + error.what());
    }
    return result;
}

// Notes the page and the tab at this moment and leaves the rest to a background task. By the time
// the values are at hand the user may have moved on, and the task compares with these two before
// it runs a script.
void WebGuiPrototype::readProviderValues(const std::shared_ptr<ServerCommand>& command,
                                         const std::shared_ptr<ServerMethod>& method) {
    if (!command || !method) {
        return;
    }
    // Where the values may go: the page and the tab they were matched for.
    const auto page = getContentUrl();
    const auto tabs = getTabControl();
    const std::optional<std::string> tab = tabs ? std::optional<std::string>(tabs->getCurrentTab()) : std::nullopt;
    invokeLater([this, command, method, page, tab] { readValuesTask(command, method, page, tab); });
}

// Fills a sign-in page with stored values. A cached script that is still valid is run at once.
// Otherwise the user is asked where the method is a LOGIN, the values are read, the script is
// filled in and cached, and then it is run, provided the page is still the one the values were
// meant for.
void WebGuiPrototype::readValuesTask(const std::shared_ptr<ServerCommand>& command,
                                     const std::shared_ptr<ServerMethod>& method,
                                     const std::optional<std::string>& page, const std::optional<std::string>& tab) {
    const std::string spid = command->getSpid().value_or(std::string());
    // The values are stored under the command's name.
    const std::string name = command->getName().value_or(std::string());
    if (method->getCachedScript() && method->getCachedScriptTime() > 0 && now() < method->getCachedScriptTime()) {
        startLoginOn(*method->getCachedScript(), page, tab);
        return;
    }
    std::int32_t idle = 0;
    // One reading at a time: a second page that asks while the flag is set is given up and not
    // queued.
    if (!readingValues().compare_exchange_strong(idle, 1)) {
        return;
    }
    // Takes the flag back on each way out of the method, early returns and exceptions included.
    // Otherwise a declined question would block later readings.
    struct Clear {
        std::atomic<std::int32_t>& flag;
        ~Clear() { flag.store(0); }
    } clear{readingValues()};
    // Without stored values there is nothing to ask about, so the screen is not changed and the
    // page stays as it is.
    if (hasBrowserVars(spid, name)) {
        setDisplayMode(DisplayMode::AUTH);
        setScreen(VornCommand::AUTH);
        refreshResources();
        // The question is asked for LOGIN alone; server sign-ins and pre-authentications go
        // straight on to the reading.
        if (method->getType() == CommandType::LOGIN) {
            const auto question = res(&VornRes::get_read_values_for) + ": " +
                                  HtmlText::escape(command->getDisplayName().value_or(std::string())) + "?";
            if (verifyDialog(question, std::string()) != 1) {
                setScreen(VornCommand::BROWSER);
                refreshResources();
                return;
            }
        }
    }
    std::optional<std::vector<VornCoreBrowserVariable>> values;
    try {
        if (hasBrowserVars(spid, name)) {
            values = readStoredValues(spid, name);
            if (!values) {
                displayWarning(getVornRes() ? getVornRes()->get_read_values_error() : std::nullopt,
                               getVornRes() ? getVornRes()->get_error() : std::nullopt, std::nullopt);
                setScreen(VornCommand::MAIN);
                refreshResources();
                return;
            }
            setScreen(VornCommand::BROWSER);
            refreshResources();
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("readProviderValues: ") + error.what());
    }
    if (values && !values->empty()) {
        // The script is filled in by cacheValues and fetched again from the method afterwards. If
        // that did not work, for example because the stored text could not be read, no script is
        // there and nothing is run.
        cacheValues(*command, values);
        if (method->getCachedScript()) {
            startLoginOn(*method->getCachedScript(), page, tab);
        }
    }
}

// Puts the stored values into the script of the command's methods and keeps the result with a time
// limit, so that readValuesTask can use it again without another reading.
void WebGuiPrototype::cacheValues(ServerCommand& command,
                                  const std::optional<std::vector<VornCoreBrowserVariable>>& variables) {
    if (!command.getMethods()) {
        return;
    }
    for (ServerMethod& method : command.getMethods()->getList()) {
        if (!variables || variables->empty() || !method.getScript()) {
            return;
        }
        // Only the first variable is looked at, because storeProviderValues writes the whole list
        // of values into one.
        const auto& value = variables->front().getVariableValue();
        if (!value) {
            return;
        }
        std::optional<ServerVars> stored;
        try {
            stored = Serializer::deserialize<ServerVars>(*value);
        } catch (const std::exception& error) {
            Log::e(TAG, std::string("cacheValues: ") + error.what());
            return;
        }
        std::string script = *method.getScript();
        for (const ServerVar& variable : stored->getList()) {
            // A variable without a name or a value leaves its placeholder in the script as it is.
            if (variable.getName() && variable.getValue()) {
                script = putValue(script, *variable.getName(), *variable.getValue());
            }
        }
        method.setCachedScript(std::move(script));
        method.resetCachedScriptTime();
    }
}

// Drops the filled-in scripts of the commands that belong to the service, so that values which
// were changed or deleted are not used again. The methods and their own scripts stay.
void WebGuiPrototype::cleanCachedValues(const VornServiceRecord& service) {
    const auto commands = getServerCommands();
    if (!commands) {
        return;
    }
    const ServerCommands::List list = commands->getServerCommands();
    for (const auto& command : list) {
        if (!command || command->isDisabled() || !command->getName() || command->getName() != service.getName() ||
            !command->getMethods()) {
            continue;
        }
        for (ServerMethod& method : command->getMethods()->getList()) {
            method.setCachedScript(std::nullopt);
            method.setCachedScriptTime(0);
        }
    }
}

void WebGuiPrototype::removeServiceValues(const VornServiceRecord& service) { cleanCachedValues(service); }

// Asks the core whether values are stored under this scope and name. Without an environment, or
// after an error, the answer is no, and readValuesTask then ends without bothering the user.
bool WebGuiPrototype::hasBrowserVars(const std::string& spid, const std::string& name) {
    try {
        const auto workflow = getWorkflow();
        const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
        if (!env) {
            return false;
        }
        VornCorePublic core(0, *env);
        return core.isBrowserVariable(nullptr, spid, name);
    } catch (const std::exception& error) {
        Log::d(TAG, std::string("hasBrowserVars: ") + error.what());
    }
    return false;
}

std::optional<std::vector<VornCoreBrowserVariable>> WebGuiPrototype::readStoredValues(const std::string& spid,
                                                                                      const std::string& name) {
    const auto processor = getLoginProcessor();
    if (!processor) {
        return std::nullopt;
    }
    return processor->readBrowserVariables(spid, {name});
}

// Without a login processor the code is an error code, so storeProviderValues tells the user that
// the values were not stored.
VornReturnCode WebGuiPrototype::writeStoredValues(const std::vector<VornCoreBrowserVariable>& variables) {
    const auto processor = getLoginProcessor();
    if (!processor) {
        return VornReturnCode::VORN_RC_UNKNOWN;
    }
    return processor->writeBrowserVariableValue(variables);
}

// The browser screen is brought up first and the script is run afterwards, so it works on the page
// that the user sees. An error in the script is logged and goes no further.
void WebGuiPrototype::startLogin(const std::string& script) {
    setScreen(VornCommand::BROWSER);
    refreshResources();
    try {
        executeSrcipt(script);
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("startLogin: ") + error.what());
    }
}

// Says whether a script may run now: the page shown has to have exactly the noted address, the tab
// has to be the same if one was noted, no certificate check may be under way, and the page must
// not be the one whose certificate did not match.
bool WebGuiPrototype::mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) {
    if (!page || getContentUrl() != page) {
        return false;
    }
    if (tab) {
        const auto tabs = getTabControl();
        if (!tabs || tabs->getCurrentTab() != *tab) {
            return false;
        }
    }
    if (checkingCertificate().load() != 0) {
        return false;
    }
    std::lock_guard lock(guiMutex_);
    // The page is known to have an address at this point. When no certificate has failed, the
    // remembered address is none, which differs from it, and the result is true.
    return certificateFailedUrl_ != page;
}

// The test stands directly in front of the run because reading the values and asking the user take
// time, during which the page or the tab can change.
void WebGuiPrototype::startLoginOn(const std::string& script, const std::optional<std::string>& page,
                                   const std::optional<std::string>& tab) {
    if (!mayRunOn(page, tab)) {
        Log::d(TAG, "startLogin: the page has changed");
        return;
    }
    startLogin(script);
}

// ---- the user's own command and its capture dialog

std::shared_ptr<ServerCommand> WebGuiPrototype::getUserCommand() {
    // The user's own command is the first one of type USER or USER_TEST in the list; the rest of
    // the code works with one such command at a time.
    const auto commands = getServerCommands();
    if (!commands) {
        return nullptr;
    }
    const ServerCommands::List list = commands->getServerCommands();
    for (const auto& command : list) {
        if (command && (command->getType() == ControlType::USER || command->getType() == ControlType::USER_TEST)) {
            return command;
        }
    }
    return nullptr;
}

void WebGuiPrototype::saveUserCommand(const std::string& action, const std::optional<std::string>& element) {
    saveUserCommand(action, element, std::nullopt);
}

// Works on the user's own command. If there is one with a method, the action changes that method:
// TEST, SAVE and DELETE are steps of the dialog, and the other words name a captured element. If
// there is none, a new command is made for the page shown, and the same action is applied to it.
void WebGuiPrototype::saveUserCommand(const std::string& action, const std::optional<std::string>& element,
                                      const std::optional<std::string>& attribute) {
    const auto commands = getServerCommands();
    if (!commands) {
        return;
    }
    const auto user = getUserCommand();
    if (user && user->getMethods() && !user->getMethods()->getList().empty()) {
        ServerMethod& method = user->getMethods()->getList().front();
        if (action == "TEST") {
            user->setType(ControlType::USER_TEST);
            method.setCachedScript(std::nullopt);
            method.setCachedScriptTime(0);
        } else if (action == "SAVE") {
            user->setType(ControlType::USER_TEST);
            method.setCachedScript(std::nullopt);
        } else if (action == "DELETE") {
            const auto tables = getPersistence1();
            const auto name = user->getName();
            // Values, table row and list entry go together. The cached scripts are dropped while
            // the service can still be found by its name, and the row is deleted afterwards.
            if (tables && name) {
                if (const auto service = tables->getServiceBySpId(*name)) {
                    cleanCachedValues(*service);
                    removeServiceValues(*service);
                    tables->deleteServiceBySpId(*name);
                    tables->storeServices(getSyncServer());
                }
            }
            // Removes the command from the list itself and returns, because the insertOrUpdate()
            // further down would put it back.
            std::erase(commands->getServerCommands(), user);
            return;
        } else {
            editMethod(method, action, element, attribute);
        }
        updateProviderFromBrowserControl(*user, user->getSpid());
        commands->insertOrUpdate(user);
        return;
    }
    const auto page = getContentUrl();
    const auto host = StringUtils::parseServerAddress(page);
    auto command = std::make_shared<ServerCommand>();
    command->setType(ControlType::USER);
    // The host of the page serves as the name, so the command, the service and the stored values
    // are later found under it.
    command->setName(host);
    command->setDisplayName("User: " + host.value_or(std::string()));
    command->setUrl(page);
    command->setSpid(StringUtils::parseServerAddress(getMyVornAddress()));
    command->setSecurity(1);
    command->setIcon(getBrowserIcon());
    ServerMethod method;
    method.setUrl(page);
    method.initCustomScript();
    method.setType(CommandType::LOGIN);
    editMethod(method, action, element, attribute);
    ServerMethods methods;
    methods.getList().push_back(std::move(method));
    command->setMethods(std::move(methods));
    ServerVars variables;
    // These names have to agree with the placeholders in the script, since putValue looks for the
    // variable's name in braces. "password" is also the name that makes getText hide the input.
    for (const char* name : {"login", "password"}) {
        ServerVar variable;
        variable.setName(std::string(name));
        variable.setText(std::string(name));
        variables.getList().push_back(std::move(variable));
    }
    command->setVariables(std::move(variables));
    updateProviderFromBrowserControl(*command, command->getSpid());
    commands->insertOrUpdate(command);
}

// The words login, password and button stand for the slots 0, 1 and 2 of the custom script.
// Another word, such as TEST on a command that was just made, changes nothing. The script is
// processed again after the slot has been set, so that it reflects the new element.
void WebGuiPrototype::editMethod(ServerMethod& method, const std::string& action,
                                 const std::optional<std::string>& element,
                                 const std::optional<std::string>& attribute) {
    std::size_t slot = 0;
    if (action == "login") {
        slot = 0;
    } else if (action == "password") {
        slot = 1;
    } else if (action == "button") {
        slot = 2;
    } else {
        return;
    }
    method.setCustomScript(slot, element, attribute);
    method.processCustomScript();
}

std::string WebGuiPrototype::htmlUBCDialog() {
    // Draws the dialog in which the user points out the parts of a login page. The buttons are
    // numbered 101 to 103 for capturing, 4 to 7 for the tasks and 0 for cancel. Without a last
    // page the heading and the cancel button are all that is shown.
    std::string out = "<div class=''><div class='mt-5 h1'>Edit Auto login</div></div>";
    const auto last = getLastUrl();
    const bool section = last && !last->empty();
    const auto taskButton = [this, &out](const std::string& text, std::int32_t answer, const std::string& css,
                                         HtmlButton::Action task, const std::string& status) {
        const auto button = addButton(text, answer, nullptr, css);
        button->setType(ButtonType::NUMBER);
        button->setAction(std::move(task));
        std::string markup = button->html();
        // The status has to go inside the link, behind the caption. The last "</a>" is looked for,
        // and if the button's markup has none, the status is left out.
        if (!status.empty()) {
            // The status is markup of its own, after the escaped caption.
            const std::size_t close = markup.rfind("</a>");
            if (close != std::string::npos) {
                markup.insert(close, status);
            }
        }
        out += markup;
    };
    if (section) {
        const auto user = getUserCommand();
        std::array<std::string, 3> labels;
        if (user && user->getMethods()) {
            // The first LOGIN method supplies the labels. Each slot shows the element and its
            // attribute, and a slot beyond the end of a list is treated as an empty text.
            for (const ServerMethod& method : user->getMethods()->getList()) {
                if (method.getType() != CommandType::LOGIN) {
                    continue;
                }
                for (std::size_t slot = 0; slot < labels.size(); ++slot) {
                    const auto& elements = method.getCustomEl();
                    const auto& attributes = method.getCustomAttr();
                    const std::string element = elements && slot < elements->size() ? (*elements)[slot] : "";
                    const std::string attr = attributes && slot < attributes->size() ? (*attributes)[slot] : "";
                    labels[slot] = element + " (" + attr + ")";
                }
                break;
            }
        }
        out += "<div class='mt-5 '>";
        if (user) {
            out += "<div  class='mt-4 mb-4  '>Service URL: <span class='green'>" + HtmlText::escape(*last) +
                   "</span></div>";
        }
        out += "<div class='mt-4 mb-4 '></div>";
        const std::array<std::pair<const char*, const char*>, 3> captures = {
            {{"Capture login", "login"}, {"Capture password", "password"}, {"Capture button", "button"}}};
        for (std::size_t slot = 0; slot < captures.size(); ++slot) {
            const std::string status = labels[slot].empty()
                                           ? std::string(" <span class='red'>NOT SELECTED</span>")
                                           : " <span class='green'>" + HtmlText::escape(labels[slot]) + "</span>";
            // The word is copied into the action, because the action runs later, when the array
            // with the captures no longer exists.
            const std::string selector = captures[slot].second;
            // The number is 101 plus the slot, so "Capture button" in slot 2 has the number 103.
            // This range keeps clear of the small numbers of the other buttons.
            taskButton(captures[slot].first, static_cast<std::int32_t>(101 + slot), " mt-4 mb-4 ",
                       [this, selector] {
                           cleanButtons();
                           editControls();
                           setUbcIdSelector(selector);
                           setScreen(VornCommand::BROWSER);
                       },
                       status);
        }
        out += "<hr/>";
        if (user) {
            taskButton("Test", 4, " mt-4 ", [this] {
                saveUserCommand("TEST", getAnswerStr());
                cleanButtons();
                setScreen(VornCommand::BROWSER);
                refreshResources();
                browserReload();
            }, "");
            taskButton("Save / stop", 5, " mt-4 ", [this] {
                saveUserCommand("SAVE", getAnswerStr());
                cleanButtons();
                setScreen(VornCommand::BROWSER);
                browserReload();
                refreshResources();
            }, "");
            taskButton("Delete", 6, " mt-4 ", [this] {
                saveUserCommand("DELETE", getAnswerStr());
                cleanButtons();
                setScreen(VornCommand::BROWSER);
                browserReload();
                refreshResources();
            }, "");
            taskButton("Export", 7, " mt-4 ", [this] {
                // The page for the export lies on the home host, so the path is put together from
                // the host of the home address alone. checkServerCommands recognises the page by
                // "commandEditPage" in its address.
                loadPage("https://" + StringUtils::parseServerAddress(getMyVornAddress()).value_or(std::string()) +
                         "/kelmar-securityadmin/commandEditPage");
                setScreen(VornCommand::BROWSER);
                refreshResources();
            }, "");
        }
    }
    taskButton("Cancel", 0, " mt-4 ", [this] {
        cleanButtons();
        browserReload();
        setScreen(VornCommand::BROWSER);
        refreshResources();
    }, "");
    if (section) {
        out += "</div>";
    }
    return out;
}


// ---- browsing history, saved tabs and wipe

void WebGuiPrototype::addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                        const std::optional<std::string>& icon) {
    // Records a visited page. An address is needed for that; the filtered ones, such as sign-in
    // pages, are left out. Address and title are both cut by RecordedUrl before they are stored,
    // the title because it may itself be an address.
    if (!url) {
        Log::d(TAG, "addBrowserHistory with null URL " + title.value_or("null"));
        return;
    }
    if (isFilteredUrl(url)) {
        return;
    }
    const auto tables = getPersistence1();
    if (!tables) {
        return;
    }
    const auto kept = RecordedUrl::stripOptional(url);
    const auto keptTitle = RecordedUrl::stripOptional(title);
    tables->addBrowserHistory(kept, keptTitle, icon);
    // A page's icon can become known later than its address. When it is there, a favourite for the
    // same address is given the icon and the title as well.
    if (icon) {
        tables->updateBookmark(kept, keptTitle, icon);
    }
}

// Looks for a page whose name is exactly the typed text, apart from letter case. Favourites come
// before services, so a favourite wins when both have the same name. The first match decides even
// if it has no address, and the result is then none.
std::optional<std::string> WebGuiPrototype::findUrl(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto tables = getPersistence1();
    if (!tables) {
        return std::nullopt;
    }
    for (const VornBrowsingEntry& bookmark : tables->getBookmarkEntries()) {
        if (bookmark.description && AsciiCase::equalsIgnoreCase(*bookmark.description, text)) {
            return bookmark.url;
        }
    }
    for (const auto& service : tables->getServices()) {
        if (service && service->getProviderName() && AsciiCase::equalsIgnoreCase(*service->getProviderName(), text)) {
            return service->getProviderUrl();
        }
    }
    return std::nullopt;
}

// Saves the open tabs so that restoreTabSessions can bring them back. Pages that isFilteredUrl
// leaves out of the history are left out here too, and so are tabs without an address. The
// addresses are cut by RecordedUrl before they are written.
void WebGuiPrototype::storeTabSessions() {
    const auto tabs = getTabControl();
    const auto tables = getPersistence1();
    if (!tabs || !tables) {
        return;
    }
    const auto all = tabs->getTabs();
    Log::d(TAG, ".storeTabSessions " + std::to_string(all.size()));
    std::vector<VornBrowsingEntry> sessions;
    for (const auto& [key, tab] : all) {
        const auto url = tab->getUrl();
        if (isFilteredUrl(url)) {
            continue;
        }
        sessions.push_back({tab->getIndex(), RecordedUrl::stripOptional(url),
                            RecordedUrl::stripOptional(tab->getTitle()), std::nullopt, tabs->isCurrent(*tab)});
    }
    tables->storeSessionEntries(sessions);
}

// Brings the saved tabs back. They are all created as shadow tabs and so do not load; then the one
// that was active is loaded, while the others wait until they are selected. Tabs that are open at
// that moment are cleared.
void WebGuiPrototype::restoreTabSessions() {
    const auto tabs = getTabControl();
    const auto tables = getPersistence1();
    if (!tabs || !tables) {
        return;
    }
    const auto sessions = tables->getSessionEntries();
    Log::d(TAG, ".restoreTabSessions " + std::to_string(sessions.size()));
    tabs->clearTabs();
    std::shared_ptr<Tab> active;
    std::shared_ptr<Tab> last;
    for (const VornBrowsingEntry& session : sessions) {
        // Added as a full tab, so the views' binding makes its view, then
        // marked shadow: it loads when first selected.
        const auto tab = tabs->addTab(session.url);
        if (!tab) {
            continue;
        }
        tab->setShadow(true);
        // Waits for the tab's view before the next tab is added, so the views come up one after
        // the other.
        tabs->waitForView(*tab);
        Log::d(TAG, "restored tab: " + LogRedact::url(session.url));
        if (session.active) {
            Log::d(TAG, "active tab: " + tab->getIndex());
            active = tab;
        }
        last = tab;
    }
    // If no saved tab was marked as active, for example because the active one was filtered when
    // the tabs were saved, the last restored tab takes its place.
    if (!active) {
        active = last;
    }
    if (active && active->getUrl()) {
        const std::string address = *active->getUrl();
        // The tab control is called directly here and not through this class's selectTab(), so the
        // mark has to be removed here and the page is loaded by the lines below.
        active->setShadow(false);
        tabs->selectTab(active->getIndex());
        // The restored page may need a pre-authentication first, as in processContentUrl. The
        // redirect is loaded in its place, and the page's address is kept as the target for
        // afterwards.
        if (const auto method = getPreAauth(address)) {
            Log::d(TAG, "Preauth url: " + LogRedact::url(address));
            {
                std::lock_guard lock(guiMutex_);
                preAuthUrl_ = address;
                preAuthMethod_ = method;
                preAuthTab_ = active->getIndex();
            }
            method->setLevel(1);
            setPreAuthTime(now());
            const std::string redirect = method->getUrlRedirect().value_or(std::string());
            Log::d(TAG, "Preauth redirect: " + LogRedact::url(redirect));
            loadPage(redirect);
        } else {
            loadPage(address);
        }
    }
    refreshResources();
}

// Sets the user interface back to the state before the setup. The setup step becomes 0, commands,
// saved tabs and tables are emptied, and the open tabs are closed. An error ends the steps at that
// point and is logged; the page is drawn again in either case.
void WebGuiPrototype::wipe() {
    try {
        // Goes first: a workspace address left over would make the next render load that workspace
        // again and skip the welcome page.
        setWorkspaceUrl(std::nullopt);
        setSearchText(std::string());
        setSearchPosition(0);
        setCurrentProvider(nullptr);
        setCurrentService(nullptr);
        if (const auto prefs = getPrefsRecord()) {
            prefs->setSetup(0);
        }
        clearContentCache();
        if (const auto commands = getServerCommands()) {
            commands->getServerCommands().clear();
        }
        if (const auto tables = getPersistence1()) {
            tables->storeSessionEntries({});
            tables->wipeData();
        }
        screenType_.store(VornCommandId::WELCOME);
        lastScreen_.store(VornCommandId::WELCOME);
        if (const auto tabs = getTabControl()) {
            for (const auto& [key, tab] : tabs->getTabs()) {
                closeTab(key);
            }
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("wipe: ") + error.what());
    }
    refreshResources();
}

}  // namespace vorn
