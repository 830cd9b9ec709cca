// Screens: the screen groups wired together, and the port's calls handed to them.
#include "gui/screens/Screens.h"

#include <algorithm>
#include <utility>

#include "core/VornCoreChars.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/BrowserControlSet.h"
#include "env/VornCoreStore.h"
#include "env/VornLocalTablesPort.h"
#include "foundation/lang/VornRes.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/Base64.h"
#include "gui/commands/ServerCommand.h"
#include "gui/pages/PageSecurityPolicy.h"
#include "gui/screens/Prefs.h"
#include "platform/run/Clock.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

// Keeps the state of the window and turns it into pages: setScreen records which screen is current
// and adjusts display mode, names and search text, and renderScreen builds the whole HTML page for
// it from the screen groups. The groups share the context, with its GUI mutex, button registry and
// current provider, as well as the dialogs and the run's pages. What servers pushed is read from
// the identity store by readServerCommands, which also derives the set-up step that decides
// between welcome screen and main page. The store is read before the GUI mutex is taken, and work
// that may wait for the store or the user is queued with invokeLater.
constexpr std::string_view TAG = ScreenContext::LOG_TAG;

Screens::Screens(ScreenBinding& binding) : binding_(binding) {}

// The body runs while the members still exist, so dialogs and context can both be used here. The
// dialogs are ended first, while the context they work with has not been shut down yet.
Screens::~Screens() {
    // Waiting dialogs end as cancelled, so their threads can be joined.
    closeOpenDialog(false);
    context().shutdown();
}

void Screens::setMainStatus(const Text& status, const Text& /*detail*/) { context_.setMainStatus(status); }

namespace {

// The workflow's store for a change of the tables; without one the tables
// are nobody else's.
std::unique_ptr<VornCoreStoreEnv::Hold> takeStoreHold(const Screens& gui, bool wait,
                                                      std::optional<VornCoreStoreEnv::LockProblem>& problem) {
    const auto workflow = gui.binding().getWorkflow();
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        // An empty hold is not a null pointer. Callers test the pointer, so this lets them go on,
        // while null means that the store was refused.
        return std::make_unique<VornCoreStoreEnv::Hold>();
    }
    // Both calls report a lock problem through the same variable. They differ in patience: the
    // first may wait for the store, the second takes it only when it is free.
    auto hold = wait ? env->getStore().holdOrLockProblem(problem) : env->getStore().holdIfFree(&problem);
    if (!hold) {
        Log::d("WebGui", "the identity store cannot be had; the change is not made");
    }
    return hold;
}

// Picks the reason to show: the text of the lock problem if one was reported, otherwise that the
// store is in use. Without text resources heading and reason are both empty, and the failure is
// still displayed.
void tellStoreRefused(Screens& gui, const std::optional<VornCoreStoreEnv::LockProblem>& problem) {
    const auto texts = gui.context().getVornRes();
    const std::optional<std::string> why =
        !texts ? std::nullopt
               : problem ? std::optional(VornCoreStore::lockProblemText(*texts, *problem)) : texts->get_store_in_use();
    gui.displayRunFailure(texts ? texts->get_error() : std::nullopt, why);
}

}  // namespace

// The caller keeps the returned hold for as long as it changes the tables. Null means that the
// change must not be made and that the user has been told already, so the caller shows nothing
// more. Waiting and telling both happen on the calling thread, which must be one that may block.
std::unique_ptr<VornCoreStoreEnv::Hold> Screens::holdStore() {
    std::optional<VornCoreStoreEnv::LockProblem> problem;
    auto hold = takeStoreHold(*this, true, problem);
    if (!hold) {
        tellStoreRefused(*this, problem);
    }
    return hold;
}

// The variant for the window's thread: it does not wait for the store, and null comes back before
// the user has been told. The queued task takes its own copy of the problem, because the local one
// is gone by the time it runs.
std::unique_ptr<VornCoreStoreEnv::Hold> Screens::holdStoreAtOnce() {
    std::optional<VornCoreStoreEnv::LockProblem> problem;
    auto hold = takeStoreHold(*this, false, problem);
    if (!hold) {
        // The card waits for the user's answer: not on the window's thread.
        binding_.invokeLater([this, problem] { tellStoreRefused(*this, problem); });
    }
    return hold;
}

std::optional<std::string> Screens::homeLink(std::optional<std::string> address) {
    if (!address) {
        return std::nullopt;
    }
    if (address->rfind("http", 0) != 0) {
        address = "https://" + *address;
    }
    return address;
}

// Reads the store on the first call and afterwards returns the list kept from it, until
// readServerCommands puts a new one in its place. The list is fetched again after the read because
// reading stores it rather than returning it. A first call therefore takes the store's lock.
std::shared_ptr<ServerCommands> Screens::getServerCommands() {
    if (!currentServerCommands()) {
        readServerCommands();
    }
    return currentServerCommands();
}

// The arguments are not needed: the whole list is rebuilt from the store, so a changed, added or
// dropped control is handled in the same way and nothing has to be merged.
void Screens::updateBrowserControl(const OptChars& /*spId*/, const Text& /*value*/, const Text& /*url*/) {
    readServerCommands();
}

bool Screens::updateProviderFromBrowserControl(const ServerCommand& command, const std::optional<std::string>& scope) {
    return context_.updateProviderFromBrowserControl(command, scope);
}

VornGuiPrefs Screens::getPrefs() {
    const auto record = binding_.getPrefsRecord();
    // Stands in when there is no record, so the caller gets default values instead of an error.
    // The reference below may point to it, so it has to live as long as that reference.
    const Prefs fresh;
    const Prefs& prefs = record ? *record : fresh;
    VornGuiPrefs out;
    out.appName = prefs.getAppName();
    out.realColor = prefs.getRealColor();
    out.securityLevel = prefs.getSecurityLevel();
    return out;
}

// The step is 0 when no control has moved the set-up on, 1 once a workspace is known and 2 once a
// proofing control is there; readServerCommands writes it. Without a preferences record it counts
// as 0, as for a new installation.
std::int32_t Screens::setupStep() {
    const auto prefs = binding_.getPrefsRecord();
    return prefs ? prefs->getSetup() : 0;
}

void Screens::cleanup() { dialogs_.cleanup(); }

void Screens::cleanButtons() {
    // The check and the renewal share one lock, so no dialog can be set by another holder of the
    // mutex between them and then lose the buttons it has just registered.
    std::lock_guard lock(context().guiMutex());
    if (dialogs_.getDialog()) {
        Log::d(TAG, "cleanButtons: a dialog is open, its buttons stay");
        return;
    }
    context().renewButtons();
}

std::int32_t Screens::verifyDialog(const Text& text, const Text& title) {
    return dialogs_.verifyDialog(text, title);
}

std::int32_t Screens::verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) {
    return dialogs_.verifyDialog(dialogText, dialogTitle, iconData);
}

std::int32_t Screens::verifyDialog(const Text& text, const Text& title, const Text& firstText,
                                         const Text& secondText) {
    return dialogs_.verifyDialog(text, title, firstText, secondText);
}

std::int32_t Screens::verifyIcon(const Text& text, const OptBytes& iconData) {
    return dialogs_.verifyIcon(text, iconData);
}

std::int32_t Screens::verifyHtmlDialog(const Text& html) { return dialogs_.verifyHtmlDialog(html); }

void Screens::displayIconBlockingDialog(const Text& dialogText, const Text& dialogTitle) {
    dialogs_.displayIconBlockingDialog(dialogText, dialogTitle);
}

void Screens::displayBlockingHtmlDialog(const Text& html) { dialogs_.displayBlockingHtmlDialog(html); }

void Screens::displayWarning(const Text& heading, const Text& message, const Text& extra) {
    dialogs_.displayWarning(heading, message, extra);
}

void Screens::displayOneTimePassword(const Text& title, const Text& loginName, const Text& password) {
    dialogs_.displayOneTimePassword(title, loginName, password);
}

void Screens::displayRunFailure(const Text& heading, const Text& message) {
    dialogs_.displayRunFailure(heading, message);
}

void Screens::errorBlockingDialog(const Text& message) { dialogs_.errorBlockingDialog(message); }

void Screens::displayNonBlockingDialog(const Text& text, const Text& extra) {
    dialogs_.displayNonBlockingDialog(text, extra);
}

void Screens::displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) {
    dialogs_.displayIconConfirmationNonBlocking(text, iconData);
}

void Screens::hideDialog() {
    Log::d(TAG, "hideDialog");
    cleanup();
}

std::optional<std::string> Screens::confirmGenericTransactionWithSelection(
    const OptChars& /*spId*/, const Text& /*message*/, const std::vector<std::string>& /*choices*/) {
    return dialogs_.confirmGenericTransactionWithSelection();
}

std::optional<std::string> Screens::getText(const Text& header, const Text& text, const Text& value) {
    return dialogs_.getText(header, text, value, false);
}

std::string Screens::htmlWorking() { return runPages_.htmlWorking(); }

std::string Screens::htmlFinish() { return runPages_.htmlFinish(); }

void Screens::setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& /*picture*/,
                                   const Text& providerName, const Text& name, std::int32_t /*securityLevel*/,
                                   const Text& /*guiControl*/) {
    runPages_.setupDisplay(text, status, providerName, name);
}

void Screens::authenticationFinished(const Text& guiControl) { runPages_.authenticationFinished(guiControl); }

void Screens::signalReplicaUse(VornCoreMessageCode /*code*/) { runPages_.linkStarted(); }

// A cancelled and a finished link end in the same way; RunPages is not told which of the two it
// was.
void Screens::cancelReplicaUse() { runPages_.linkEnded(); }

void Screens::signalReplicaFinish() { runPages_.linkEnded(); }

void Screens::displayOtherCodeWait(bool waiting) {
    // On false there is nothing to redraw, and both picture and page are left alone. Otherwise the
    // picture is redrawn first, so a refreshed page already carries it.
    if (!runPages_.otherCodeWait(waiting)) {
        return;
    }
    dialogs_.redrawRoomPicture();
    if (context().getScreenType() == VornCommand::AUTH) {
        refreshResources();
    }
}

// Tells the caller whether the run was cancelled, on both ways out, so that a caller waiting for
// the store can give up. The start of a wait brings up the AUTH screen and therefore refreshes it.
// The end of a wait refreshes only if that screen is still the current one, so a user who has
// moved on is not disturbed.
bool Screens::displayStoreWait(bool waiting) {
    if (!runPages_.storeWait(waiting)) {
        return runPages_.isCancelled();
    }
    // The wait may last: the working page says for what, with the run's Cancel.
    if (waiting) {
        setScreen(VornCommand::AUTH);
    }
    if (context().getScreenType() == VornCommand::AUTH) {
        refreshResources();
    }
    return runPages_.isCancelled();
}

void Screens::resetNames() {
    {
        // Both names are cleared under one lock, so a page built under the same mutex shows either
        // both or neither. The block ends before cleanup, which keeps the work on the dialogs out
        // of this lock.
        std::lock_guard lock(context().guiMutex());
        context().setDisplayName(std::nullopt);
        context().setProviderName(std::nullopt);
    }
    cleanup();
}

std::shared_ptr<VornLocalFactorExchange> Screens::invokeLocalFactorTechnologySelector(
    const Text& /*title*/, const Text& /*text*/, const Text& /*detail*/,
    const std::vector<LocalFactorTechnology>& technologies) {
    return prompts_.invokeLocalFactorTechnologySelector(technologies);
}

OptBytes Screens::htmlBluetoothSelector() { return prompts_.htmlBluetoothSelector(); }

OptBytes Screens::htmlBluetoothConfirm(const Text& expectedDigest, const Text& /*title*/, const Text& /*text*/,
                                             const Text& /*factorName*/) {
    return prompts_.htmlBluetoothConfirm(expectedDigest);
}

void Screens::displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) {
    prompts_.displayLockedLf(timeLock);
}

std::int32_t Screens::htmlFingerprintTouchId(const Text& title, const Text& text, const Text& /*factorName*/) {
    return prompts_.htmlFingerprintTouchId(title, text);
}

OptBytes Screens::htmlNfc(const Text& title, const Text& text, const Text& /*factorName*/) {
    return prompts_.htmlNfc(title, text);
}

std::string Screens::updateDialog() {
    // renderScreen calls this method with the mutex already held by the same thread, so the mutex
    // has to be a recursive one; a plain mutex could not be locked again here.
    std::lock_guard lock(context().guiMutex());
    const std::optional<std::string> open = dialogs().getDialog();
    if (!open) {
        return std::string();
    }
    std::string markup = *open;
    // Each placeholder is filled by the group whose screen it is.
    using Builder = std::string (*)(Screens&);
    // The first token found in this order is the one that gets filled, so a dialog is expected to
    // carry a single kind of token.
    static const std::pair<std::string_view, Builder> kPlaceholders[] = {
        {"/*DIALOG_PF*/", [](Screens& gui) { return gui.codes_.htmlPersonalCodeDialog(); }},
        {"/*DIALOG_REPLICA*/", [](Screens& gui) { return gui.codes_.htmlReplica(); }},
        {"/*BTLIST*/", [](Screens& gui) { return gui.prompts_.htmlRenderBtList(); }},
    };
    try {
        for (const auto& [token, builder] : kPlaceholders) {
            if (markup.find(token) == std::string::npos) {
                continue;
            }
            const std::string content = builder(*this);
            // Continuing behind the inserted text keeps the loop finite even if the content holds
            // the token itself.
            for (std::size_t at = markup.find(token); at != std::string::npos;
                 at = markup.find(token, at + content.size())) {
                markup.replace(at, token.size(), content);
            }
            // Leaving here also means that the fresh content is not searched for the other tokens,
            // so text that a group puts in cannot trigger another builder.
            break;
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("updateDialog: ") + error.what());
        return std::string();
    }
    return markup;
}

std::string Screens::htmlWelcome() { return mainPage_.htmlWelcome(); }

std::string Screens::htmlWorkspace() { return mainPage_.htmlWorkspace(); }

void Screens::displayQRCode(const Text& qrText, std::function<void()> cancelAction) {
    codes_.displayQRCode(qrText, std::move(cancelAction));
}

void Screens::hideQRCode() { codes_.hideQRCode(); }

OptBytes Screens::getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                             const Text& /*factorName*/, std::int32_t mode) {
    return codes_.getPictureBoardStory(board, title, text, mode);
}


OptBytes Screens::createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                           const std::vector<OptBytes>& pictures) {
    return codes_.createReplicaStory(sizeA, sizeB, pictures);
}

void Screens::htmlWaitingReplicaDialog(const Text& /*text*/, const OptBytes& story, VornScreenPort& workflow) {
    codes_.htmlWaitingReplicaDialog(story, workflow);
}

OptBytes Screens::getReplicaStory(std::int32_t /*sizeA*/, std::int32_t /*sizeB*/,
                                        const std::vector<OptBytes>& pictures) {
    return codes_.getReplicaStory(pictures);
}

std::string Screens::htmlTopBar() { return topBar_.htmlTopBar(); }

void Screens::setSearchText(std::string text) { topBar_.setSearchText(std::move(text)); }

std::string Screens::htmlTabsMobile() { return tabStrip_.htmlTabsMobile(); }

void Screens::addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                const std::optional<std::string>& icon) {
    tabStrip_.addBrowserHistory(title, url, icon);
}

std::optional<std::string> Screens::findUrl(const std::string& text) { return tabStrip_.findUrl(text); }

std::string Screens::linkedStyle() { return "<link rel='stylesheet' href='style.css'>"; }

std::string Screens::linkedJs() { return "<script src='vorn.js' type='text/javascript'></script>"; }

// ---- contract

void Screens::init() { readServerCommands(); }

std::string Screens::htmlSettings() { return settings_.htmlSettings(); }

// Whether values exist is asked of the workflow, while reading and writing them below go through
// the login processor.
bool Screens::hasBrowserVars(const std::string& spid, const std::string& name) {
    return ProviderValues::hasBrowserVars(binding_.getWorkflow(), spid, name);
}

std::optional<std::vector<VornCoreBrowserVariable>> Screens::readStoredValues(const std::string& spid,
                                                                                    const std::string& name) {
    return ProviderValues::readStoredValues(binding_.getLoginProcessor(), spid, name);
}

VornReturnCode Screens::writeStoredValues(const std::vector<VornCoreBrowserVariable>& variables) {
    return ProviderValues::writeStoredValues(binding_.getLoginProcessor(), variables);
}

std::string Screens::htmlUBCDialog() { return userCommand_.htmlUBCDialog(); }

std::shared_ptr<ServerCommand> Screens::getUserCommand() { return userCommand_.getUserCommand(); }

// Returns copies, so callers can parse and compare the controls without the store's lock and do
// not see later changes. Changing a copy changes nothing in the store. Without a workflow or its
// environment the list is empty, which callers treat like a store without controls.
std::vector<std::shared_ptr<BrowserControlSet>> Screens::storedBrowserControls() {
    std::vector<std::shared_ptr<BrowserControlSet>> copies;
    const auto workflow = binding_.getWorkflow();
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        return copies;
    }
    VornCoreStoreEnv& store = env->getStore();
    // Covers the copying and nothing more. Parsing the values and updating providers happen in the
    // callers after it has been released.
    std::lock_guard lock(store.getStoreLock());
    for (const auto& control : store.getBrowserControl()) {
        if (control) {
            copies.push_back(std::make_shared<BrowserControlSet>(*control));
        }
    }
    return copies;
}

// Rebuilds the list of server commands, the set-up step and the workspace address in one pass over
// the stored controls. Each control is sorted by its type: some only update the provider, two
// drive the set-up, and the rest become entries of the list.
void Screens::readServerCommands() {
    auto commands = std::make_shared<ServerCommands>();
    std::int32_t step = 0;
    bool refresh = false;
    const std::vector<std::string> removed = settings_.removedServers();
    for (const auto& record : storedBrowserControls()) {
        if (!record) {
            continue;
        }
        // A server the user removed offers its services no more (what it set
        // up, the workspace and the set-up step, stays).
        const auto spid = VornCoreChars::toUtf8(record->getBcSpid());
        // A control without a readable server id never counts as removed.
        const bool gone = spid && std::find(removed.begin(), removed.end(), *spid) != removed.end();
        // Inside the loop, so that a control whose value throws costs just itself and the
        // remaining ones are still read.
        try {
            auto command = ScreenContext::parseCommand(record->getBcValue());
            if (!command) {
                continue;
            }
            const ControlType type = command->getType();
            const auto scope = VornCoreChars::toUtf8(record->getBcSpid());
            // Commands that are disabled or of one of these types do not enter the list. They are
            // passed on as disabled, so that the provider's record follows. This test stands
            // before the one for removed servers, so it applies to their commands as well.
            if (command->isDisabled() || type == ControlType::USER || type == ControlType::USER_TEST ||
                type == ControlType::DEFAULT || type == ControlType::TEMPLATE) {
                command->setDisabled(true);
                // The call stands on the left of the "or" on purpose: the other way round it would
                // be skipped for the remaining commands as soon as one of them had asked for a
                // refresh.
                refresh = updateProviderFromBrowserControl(*command, scope) || refresh;
            } else if (type == ControlType::PROOFING) {
                step = 2;
            } else if (type == ControlType::WORKSPACE) {
                // With several workspace controls the last one read sets the address. Nothing here
                // clears it when there is none, which is why browserControlsWithdrawn does that
                // itself.
                mainPage().setWorkspaceUrl(command->getUrl());
                // Proofing outranks the workspace whatever the order in the store: workspace then
                // proofing gives 1 and then 2, and proofing then workspace stays at 2.
                if (step == 0) {
                    step = 1;
                }
            } else if (!gone) {
                // Name and server id come from the stored record, not from the command's own text,
                // and are set before the command enters the list.
                command->setName(record->getBcId());
                command->setSpid(scope);
                commands->insertOrUpdate(command);
                refresh = updateProviderFromBrowserControl(*command, scope) || refresh;
            }
        } catch (const std::exception& error) {
            Log::d(TAG, std::string("readServerCommands: ") + error.what());
        }
    }
    // The new list is put in place only when it is complete. Whoever still holds the former one
    // through its shared pointer keeps a whole list, not a half-filled one.
    setServerCommands(std::move(commands));
    if (const auto prefs = binding_.getPrefsRecord()) {
        Log::d(TAG, "Setup: " + std::to_string(prefs->getSetup()) + " > " + std::to_string(step));
        // Written on each read, also when it is lower than before: if the proofing control is gone
        // and the workspace is left, the step falls from 2 to 1.
        prefs->setSetup(step);
    }
    // The services are stored once after the loop, however many commands changed something. The
    // tables are looked up when the task runs, and the task does nothing if there are none by
    // then.
    if (refresh) {
        binding_.invokeLater([this] {
            if (const auto tables = context().getPersistence1()) {
                tables->storeServices(binding_.getSyncServer());
            }
        });
    }
}

// ---- screen state

void Screens::setScreen(std::optional<VornCommand> screen) {
    // No screen leaves everything as it is, including sound, display mode and search text.
    if (!screen) {
        Log::d(TAG, "SetScreenType: no screen");
        return;
    }
    Log::d(TAG, "SetScreenType: " + screen->toString());
    binding_.cancelSoundPlay();
    binding_.cancelVibration();
    // Recorded before anything below runs, so whatever asks the context for the current screen
    // from here on gets the new one.
    context().setScreenType(*screen);
    runPages().screenShown(*screen);
    // The commands are listed without a default branch, which lets a compiler warn when a new one
    // has not been given its place here.
    switch (*screen) {
        case VornCommand::MAIN:
            context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
            resetNames();
            break;
        case VornCommand::SETTINGS:
            context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
            setMainStatus(std::nullopt);
            resetNames();
            break;
        case VornCommand::TABS_MOBILE:
            context().setLastScreen(VornCommand::TABS_MOBILE);
            context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
            setMainStatus(std::nullopt);
            resetNames();
            break;
        case VornCommand::DELETE_PROVIDER:
            context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
            dialogDeleteProvider();
            break;
        case VornCommand::WORKING:
            context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
            break;
        case VornCommand::BROWSER:
            context_.setDisplayMode(binding_, DisplayMode::BROWSER);
            break;
        case VornCommand::MYVORN:
            context_.setDisplayMode(binding_, DisplayMode::BROWSER);
            // The last screen is set to a fixed one, not to the screen just left: the main page
            // for this page, and this page for the backup page below.
            context().setLastScreen(VornCommand::MAIN);
            binding_.loadMyVorn("/vornsPage");
            break;
        case VornCommand::BACKUP:
            context_.setDisplayMode(binding_, DisplayMode::BROWSER);
            context().setLastScreen(VornCommand::MYVORN);
            binding_.loadMyVorn("/backupPage");
            break;
        case VornCommand::UBC_SHOW_DIALOG:
            context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
            // Showing the dialog puts the command being edited back to the user type, if there is
            // one.
            if (const auto command = getUserCommand()) {
                command->setType(ControlType::USER);
            }
            break;
        case VornCommand::UBC_INIT_CAPTURE:
            context_.setDisplayMode(binding_, DisplayMode::BROWSER);
            break;
        // These leave display mode, names and last screen as the previous screen set them. AUTH
        // after BROWSER, for example, keeps the browser's display mode.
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
        case VornCommand::SOUND_SWITCH:
        case VornCommand::ENTER_CODE:
            break;
    }
    // Applies to all screens but the main page, also to those that do nothing in the switch. A
    // search therefore ends as soon as the user leaves the main page.
    if (*screen != VornCommand::MAIN) {
        setSearchText(std::string());
    }
}

void Screens::loadPage(const std::string& given) {
    const std::string url = ContentAddresses::contentAddress(given);
    Log::d(TAG, "loadPage: " + LogRedact::url(url));
    try {
        if (const auto tabs = tabStrip().getTabControl()) {
            // The history entry is made while the tab is still as the user left it, before the
            // screen changes. Without tabs or a current one, the page loads without an entry.
            if (const auto tab = tabs->getCurrent()) {
                tab->addHistory(url, url, false);
            }
        }
        setScreen(VornCommand::BROWSER);
        context_.setDisplayMode(binding_, DisplayMode::BROWSER);
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("loadPage: ") + error.what());
    }
    // Outside the try block, so the content is loaded even when the history entry or the change of
    // screen threw.
    binding_.loadContent(url);
}

// ---- the rest of the screen state

std::string Screens::beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                                        const std::string& tab) {
    return content_.startPreAuth(url, method, tab);
}

// ---- addresses and settings

bool Screens::lacksPersonalFactor() { return settings_.lacksPersonalFactor(); }

// ---- local tables

void Screens::storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) {
    if (!provider) {
        return;
    }
    // Put into the record before the task is queued, so the picture is saved together with the
    // provider. Without a picture the image already in the record stays.
    if (picture) {
        provider->setImage(Base64::encode(*picture));
    }
    // The shared pointer is copied into the task, which keeps the provider alive until it has been
    // stored, however late that is.
    binding_.invokeLater([this, provider] {
        // A store that stands by keeps nothing a run brought: taking it would
        // only read its unreadable files again and warn of them once more,
        // over the end of the run that told it already.
        const auto workflow = binding_.getWorkflow();
        const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
        if (env && env->getStore().isStandbyMode()) {
            return;
        }
        // The run that brought the provider may have let the store go by now.
        const auto tables = context().getPersistence1();
        // The tables are checked first, so the store is not claimed when there is nothing to write
        // to. The hold lives until the end of this if statement and so covers the insert. If it is
        // refused, holdStore has told the user and the provider is not stored.
        if (const auto held = tables ? holdStore() : nullptr) {
            tables->insertOrUpdateProvider(provider);
        }
    });
}

// ---- the one login

std::shared_ptr<void> Screens::claimLogin() {
    bool idle = false;
    // Test and claim are one atomic step, so of two threads that start a login at the same moment
    // exactly one gets the slot. The other receives null and must not start.
    if (!login_->compare_exchange_strong(idle, true)) {
        return nullptr;
    }
    // The pointer owns no memory; its deleter marks the slot as free when the last copy goes, on
    // whichever path the login ends. The deleter holds its own share of the flag, so releasing
    // works even after this object is gone. Callers must keep the pointer for the whole login.
    return std::shared_ptr<void>(login_.get(), [slot = login_](void*) { slot->store(false); });
}

void Screens::refuseLaunchWhileRunning(std::string_view channel) {
    Log::d(TAG, "launch refused: a login is running (" + std::string(channel) + ")");
    // Has to be read before the deadline moves, because afterwards the notice would count as shown
    // while the login runs. Of two refusals in quick succession the first redraws the page and the
    // second only extends the time.
    const bool shown = launchNoticeShown();
    noticeUntil_.store(Clock::get()->nowMillis() + NOTICE_MILLIS);
    // One new page per notice, never one per refused launch; over an open
    // question or card too, which is drawn again with the notice above it.
    if (!shown) {
        refreshResources();
    }
}

bool Screens::launchNoticeShown() const {
    // Both conditions are needed: the notice goes when its time is up, and earlier if the login
    // ends first.
    return loginRunning() && Clock::get()->nowMillis() < noticeUntil_.load();
}

// ---- content views

WebGuiAction Screens::processContentUrl(const std::string& url) { return content_.processContentUrl(url); }

bool Screens::processReturnUrl(const std::string& url) { return content_.processReturnUrl(url); }

bool Screens::canUpload(const std::optional<std::string>& url) { return content_.canUpload(url); }

bool Screens::canDownload(const std::optional<std::string>& url) { return content_.canDownload(url); }

// ---- server-pushed commands applied to content pages

bool Screens::isFilteredUrl(const std::optional<std::string>& url) { return content_.isFilteredUrl(url); }

std::shared_ptr<ServerMethod> Screens::getPreAauth(const std::optional<std::string>& url) {
    return content_.getPreAauth(url);
}

bool Screens::checkRegex(const std::string& pattern, const std::string& text) {
    return content_.checkRegex(pattern, text);
}

bool Screens::mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) {
    return content_.mayRunOn(page, tab);
}

WebGuiAction Screens::processControlUrl(const std::string& url) { return controls_.processControlUrl(url); }

void Screens::runLocalFactorTask(VornCommand command) {
    // A task of the settings: its end leads back to them, under the task's name.
    using Getter = std::optional<std::string> (VornRes::*)() const;
    static const std::pair<VornCommandId, Getter> kHeadings[] = {
        {VornCommandId::CHANGE_PF, &VornRes::get_lf_change},
        {VornCommandId::RECOVER_PF, &VornRes::get_lf_recovery},
        {VornCommandId::RECOVER_VORN, &VornRes::get_vorn_recovery},
        {VornCommandId::ADD_CF, &VornRes::get_cf_create},
        {VornCommandId::REMOVE_CF, &VornRes::get_cf_remove_comfort_factor},
    };
    // Stays null for a command that is not in the table, and the task then starts without a
    // heading of its own.
    Getter heading = nullptr;
    for (const auto& [id, getter] : kHeadings) {
        if (command == VornCommand(id)) {
            heading = getter;
        }
    }
    // Must come before the task runs, because the end of the run already needs to know that it
    // leads back to the settings.
    runPages().beginSettingsTask(heading ? std::optional<std::string>(context().res(heading)) : std::nullopt);
    controls_.runLocalFactorTask(command);
    // Left on the task's own working page (its end said nothing there, or
    // only in a dialog now answered): the result page tells it and leads back.
    const VornCommand now = context().getScreenType();
    // The result page comes up only if the outcome has not been told, no dialog is open and the
    // screen is still a working page. A user who is elsewhere by now is not pulled away. The first
    // test stands in front so that it is made whatever the others say.
    if (!runPages().takeOutcomeTold() && !dialogs().getDialog() &&
        (now == VornCommand::AUTH || now == VornCommand::WORKING)) {
        setScreen(VornCommand::FINISH);
        refreshResources();
    }
}

bool Screens::allowComfortFactorChange(bool add) { return controls_.allowComfortFactorChange(add); }

// ---- page assembly and markup

std::string Screens::renderScreen() {
    Log::d(TAG, "Render screen, screenType=" + context().getScreenType().toString() +
                    " last screen=" + context().getLastScreen().toString());
    const std::string bodyId = "vorn-" + AsciiCase::lower(context().getScreenType().name());
    // Reading the store and loading a page happen before the GUI lock is
    // taken: the store has its own lock, and a page load may wait.
    if ((setupStep() <= 1 && context().getScreenType() == VornCommand::MAIN) || setupStep() == 1) {
        readServerCommands();
    }
    // Asks for the step again, because the read above may have raised it to 2, in which case the
    // main page stays.
    if (setupStep() <= 1 && context().getScreenType() == VornCommand::MAIN) {
        context().setScreenType(VornCommand::WELCOME);
    }
    // With a known workspace the welcome screen gives way to its page. At step 1 a call for MAIN
    // becomes WELCOME above, loadPage then makes it BROWSER, and the rest of this method builds
    // the frame for the browser.
    if (context().getScreenType() == VornCommand::WELCOME && setupStep() <= 1) {
        if (const auto workspace = mainPage().getWorkspaceUrl()) {
            loadPage(*workspace);
        }
    }
    if (context().getScreenType() == VornCommand::BROWSER) {
        (void)getServerCommands();  // the bar's page-title commands, read from the store first
    }
    // From here to the end one thread builds the page, so dialog, names and buttons belong
    // together. Methods called below may take this mutex again on the same thread.
    std::lock_guard lock(context().guiMutex());
    // Kept apart from the rest because the policy tag belongs at this place in the head but can be
    // worked out only when the body is finished.
    std::string head = "<html><head><meta charset=\"UTF-8\" />";
    std::string rest =
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, minimum-scale=1.0, "
        "maximum-scale=1.0, user-scalable=no\" />";
    rest += binding_.manageStyle();
    rest += "</head>";
    std::string body = "<body id='" + bodyId + "' class=''>";
    body += htmlTopBar();
    if (launchNoticeShown()) {
        body += "<div id='vorn-notice' role='status' class='p-2 bg-dark2 rounded-3 text-center mb-4'>"
                "<p class='fs-12 mb-1 mt-2 fw-bold'>" +
                context().res(&VornRes::get_login_running) + "</p></div>";
    }
    if (runPages().factorGone()) {
        body += "<div id='vorn-factor-notice' role='status' class='p-2 bg-dark2 rounded-3 text-center mb-4'>"
                "<p class='fs-12 mb-1 mt-2'>" +
                context().res(&VornRes::get_pf_removed_with_identity) + "</p></div>";
    }
    switch (context().getScreenType()) {
        case VornCommand::MAIN:
            body += "<div class='app-container'>" + mainPage().htmlMain() + "</div>";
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
            // An open dialog takes the place of the working page. Both checks happen under the
            // mutex held here, so the dialog cannot be closed by another holder between the test
            // and the filling.
            body += dialogs().getDialog() ? updateDialog() : htmlWorking();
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
        case VornCommand::SCAN:
            // A phone's camera covers the page; a desktop window says where the picture is asked for.
            if (!binding_.hasPhoneLayout()) {
                body += codes().htmlScanning();
            }
            break;
        default:
            break;  // the scanner or the content view covers the page
    }
    body += binding_.manageJs();
    body += "</body></html>";
    context().buttonsBuilt();  // the page of the renewed registry is complete
    // Taken from the finished body, including what manageJs added. Markup appended to the body
    // after this point would be missing from what the policy is built on.
    const auto found = PageSecurityPolicy::collect(body);
    head += PageSecurityPolicy::meta(
        PageSecurityPolicy::policy(found, PageSecurityPolicy::originOf(context().getCatalogAddress())));
    // Puts the policy tag in front of the style links and the body, as a policy given in a meta
    // tag does not cover what stands before it.
    return head + rest + body;
}

// ---- the current provider

void Screens::dialogDeleteProvider() {
    // The open dialog goes first, even if it turns out that there is no provider to delete.
    dialogs().setDialog(std::nullopt);
    std::shared_ptr<VornProviderRecord> provider = context().getCurrentProvider();
    if (!provider) {
        return;  // nothing to delete
    }
    // The provider is fixed now, at the time of the user's choice. If another one becomes current
    // before the task runs, the deletion still applies to this one.
    binding_.invokeLater([this, provider] { settings_.removeProvider(provider); });
}

// ---- the pages around a run (RunPages)

bool Screens::endRun(const RunEnd& end) {
    noticeUntil_.store(0);  // the run it spoke of is over
    return runPages().endRun(end);
}

// A failed link withdrew the identity the server made for it, with the
// commands that came with it (the workflow dropped their services): the
// set-up step follows the commands left, and the workspace goes with its own.
void Screens::browserControlsWithdrawn(const OptChars& /*spId*/) {
    // Comes first, so the command list and the set-up step match the controls that are left before
    // the workspace is looked at.
    readServerCommands();
    bool workspace = false;
    for (const auto& control : storedBrowserControls()) {
        const auto command = control ? ScreenContext::parseCommand(control->getBcValue()) : nullptr;
        // Becomes true with the first workspace control and stays true, so one remaining workspace
        // of any server is enough to keep the address.
        workspace = workspace || (command && command->getType() == ControlType::WORKSPACE);
    }
    if (!workspace && mainPage().getWorkspaceUrl()) {
        mainPage().setWorkspaceUrl(std::nullopt);
    }
    // Queued whatever the read above found: a withdrawn control is no longer there to ask for a
    // refresh, and the services have to be stored without it.
    binding_.invokeLater([this] {
        if (const auto tables = context().getPersistence1()) {
            tables->storeServices(binding_.getSyncServer());
        }
    });
}

// ---- wipe

void Screens::wipe() {
    // Resets the window to the state of a new installation: search, current provider and service,
    // set-up step, caches, commands, tables and tabs. The context's setters are used for the
    // screen instead of setScreen, so the steps tied to a change of screen are not run.
    try {
        mainPage().setWorkspaceUrl(std::nullopt);
        setSearchText(std::string());
        topBar().setSearchPosition(0);
        context().setCurrentProvider(nullptr);
        context().setCurrentService(nullptr);
        if (const auto prefs = binding_.getPrefsRecord()) {
            prefs->setSetup(0);
        }
        binding_.clearContentCache();
        if (const auto commands = getServerCommands()) {
            commands->getServerCommands().clear();
        }
        if (const auto tables = context().getPersistence1()) {
            // The saved session entries are replaced by an empty list before the tables themselves
            // are wiped.
            tables->storeSessionEntries({});
            tables->wipeData();
        }
        context().setScreenType(VornCommand::WELCOME);
        // The last screen is reset as well, so nothing leads back to a page from before the wipe.
        context().setLastScreen(VornCommand::WELCOME);
        if (const auto tabs = tabStrip().getTabControl()) {
            for (const auto& [key, tab] : tabs->getTabs()) {
                tabStrip().closeTab(key);
            }
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("wipe: ") + error.what());
    }
    // Outside the try block: the window is redrawn from the state reached, also when one of the
    // steps threw.
    refreshResources();
}

}  // namespace vorn
