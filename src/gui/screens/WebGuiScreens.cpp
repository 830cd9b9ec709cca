// WebGuiScreens: the contract, screen and dialog state, answers, buttons, addresses, web assets, local tables.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include <algorithm>

#include "core/VornCoreChars.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "foundation/text/Base64.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"

namespace vorn {

using webgui_detail::TAG;

WebGuiScreens::WebGuiScreens() = default;

WebGuiScreens::~WebGuiScreens() {
    // Waiting dialogs end as cancelled, so their threads can be joined.
    closeOpenDialog(false);
    shutdown();
}

// ---- contract

void WebGuiScreens::init() { readServerCommands(); }

std::string WebGuiScreens::htmlSettings() { return settings_.htmlSettings(); }


bool WebGuiScreens::hasBrowserVars(const std::string& spid, const std::string& name) {
    return ProviderValues::hasBrowserVars(getWorkflow(), spid, name);
}

std::optional<std::vector<VornCoreBrowserVariable>> WebGuiScreens::readStoredValues(const std::string& spid,
                                                                                    const std::string& name) {
    return ProviderValues::readStoredValues(getLoginProcessor(), spid, name);
}

VornReturnCode WebGuiScreens::writeStoredValues(const std::vector<VornCoreBrowserVariable>& variables) {
    return ProviderValues::writeStoredValues(getLoginProcessor(), variables);
}

std::string WebGuiScreens::htmlUBCDialog() { return userCommand_.htmlUBCDialog(); }

std::shared_ptr<ServerCommand> WebGuiScreens::getUserCommand() { return userCommand_.getUserCommand(); }




std::vector<std::shared_ptr<BrowserControlSet>> WebGuiScreens::storedBrowserControls() {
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

void WebGuiScreens::readServerCommands() {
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
        const bool gone = spid && std::find(removed.begin(), removed.end(), *spid) != removed.end();
        try {
            auto command = ScreenContext::parseCommand(record->getBcValue());
            if (!command) {
                continue;
            }
            const ControlType type = command->getType();
            const auto scope = VornCoreChars::toUtf8(record->getBcSpid());
            if (command->isDisabled() || type == ControlType::USER || type == ControlType::USER_TEST ||
                type == ControlType::DEFAULT || type == ControlType::TEMPLATE) {
                command->setDisabled(true);
                refresh = updateProviderFromBrowserControl(*command, scope) || refresh;
            } else if (type == ControlType::PROOFING) {
                step = 2;
            } else if (type == ControlType::WORKSPACE) {
                mainPage().setWorkspaceUrl(command->getUrl());
                if (step == 0) {
                    step = 1;
                }
            } else if (!gone) {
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
        prefs->setSetup(step);
    }
    if (refresh) {
        invokeLater([this] {
            if (const auto tables = context().getPersistence1()) {
                tables->storeServices(getSyncServer());
            }
        });
    }
}

// ---- screen state

void WebGuiScreens::setScreen(std::optional<VornCommand> screen) {
    if (!screen) {
        Log::d(TAG, "SetScreenType: no screen");
        return;
    }
    Log::d(TAG, "SetScreenType: " + screen->toString());
    cancelSoundPlay();
    cancelVibration();
    context().setScreenType(*screen);
    runPages().screenShown(*screen);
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
            context().setLastScreen(VornCommand::TABS_MOBILE);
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
            context().setLastScreen(VornCommand::MAIN);
            loadMyVorn("/vornsPage");
            break;
        case VornCommand::BACKUP:
            setDisplayMode(DisplayMode::BROWSER);
            context().setLastScreen(VornCommand::MYVORN);
            loadMyVorn("/backupPage");
            break;
        case VornCommand::UBC_SHOW_DIALOG:
            setDisplayMode(DisplayMode::DEFAULT);
            if (const auto command = getUserCommand()) {
                command->setType(ControlType::USER);
            }
            break;
        case VornCommand::UBC_INIT_CAPTURE:
            setDisplayMode(DisplayMode::BROWSER);
            break;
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
    if (*screen != VornCommand::MAIN) {
        setSearchText(std::string());
    }
}

void WebGuiScreens::stopScan() {
    setScreen(context().getLastScreen() == VornCommand::MYVORN ? VornCommand::MYVORN : VornCommand::MAIN);
    refreshResources();
}

void WebGuiScreens::loadPage(const std::string& given) {
    const std::string url = ContentAddresses::contentAddress(given);
    Log::d(TAG, "loadPage: " + LogRedact::url(url));
    try {
        if (const auto tabs = tabStrip().getTabControl()) {
            if (const auto tab = tabs->getCurrent()) {
                tab->addHistory(url, url, false);
            }
        }
        setScreen(VornCommand::BROWSER);
        setDisplayMode(DisplayMode::BROWSER);
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("loadPage: ") + error.what());
    }
    loadContent(url);
}

void WebGuiScreens::loadMyVorn(const std::string& path) {
    const auto link = getMyVornAddressLink();
    if (!link) {
        Log::d(TAG, "loadMyVorn: no home address");
        return;
    }
    loadPage(*link + path);
}


// ---- the rest of the screen state

std::string WebGuiScreens::beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                                        const std::string& tab) {
    return content_.startPreAuth(url, method, tab);
}









// ---- dialog state



// ---- answers






// ---- buttons













// ---- addresses and settings








bool WebGuiScreens::lacksPersonalFactor() { return settings_.lacksPersonalFactor(); }

// ---- local tables

void WebGuiScreens::storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) {
    if (!provider) {
        return;
    }
    if (picture) {
        provider->setImage(Base64::encode(*picture));
    }
    invokeLater([this, provider] {
        // A store that stands by keeps nothing a run brought: taking it would
        // only read its unreadable files again and warn of them once more,
        // over the end of the run that told it already.
        const auto workflow = getWorkflow();
        const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
        if (env && env->getStore().isStandbyMode()) {
            return;
        }
        // The run that brought the provider may have let the store go by now.
        const auto tables = context().getPersistence1();
        if (const auto held = tables ? holdStore() : nullptr) {
            tables->insertOrUpdateProvider(provider);
        }
    });
}

}  // namespace vorn
