// ControlAddresses: the control view's URL dispatcher and the login operations its commands start.
#include "gui/screens/ControlAddresses.h"

#include "gui/screens/ProviderValues.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/SettingsScreens.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/TopBar.h"
#include "gui/screens/UserCommand.h"
#include "gui/commands/CommandType.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/tabs/Tab.h"
#include "env/VornProviderRecord.h"
#include "env/VornServiceRecord.h"

#include "gui/screens/LaunchAddress.h"
#include "gui/screens/ScreenContext.h"
#include "core/convertors/VornCoreDecimal.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/URLEncoder.h"
#include "transport/LoginProcessor.h"
#include "gui/navigation/UrlEntity.h"
#include "gui/navigation/WebAddress.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

constexpr std::string_view TAG = ScreenContext::LOG_TAG;
constexpr auto loadTarget = &LaunchAddress::loadTarget;
constexpr auto launchUrl = &LaunchAddress::launchUrl;
constexpr auto typedLaunchUrl = &LaunchAddress::typedLaunchUrl;

// ---- dispatcher

bool ControlAddresses::parseNumber(const DirectiveUrl& directive, std::string_view name, std::int32_t& number) {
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

WebGuiAction ControlAddresses::processControlUrl(const std::string& url) {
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
        dialogs_.stopAlerts();
        if (parseNumber(*directive, "pin", number)) {
            codes_.setPin(number);
        }
        return action;
    }
    if (directive->has("selection")) {
        dialogs_.stopAlerts();
        if (parseNumber(*directive, "selection", number)) {
            dialogs_.processSelection(number);
        }
        return action;
    }
    if (directive->has("button")) {
        dialogs_.stopAlerts();
        if (parseNumber(*directive, "button", number)) {
            std::lock_guard lock(context_.guiMutex());
            dialogs_.setAnswer(number);
            dialogs_.processButton(number);
        }
        return action;
    }
    if (directive->has("textresult")) {
        dialogs_.stopAlerts();
        const auto text = directive->get("textresult");
        if (!text) {
            Log::d(TAG, "processControlUrl: textresult is no valid text");
            return action;
        }
        {
            std::lock_guard lock(context_.guiMutex());
            dialogs_.setAnswerStr(text);
            dialogs_.setAnswer(1);  // a text always answers as button 1
            dialogs_.processButton(1);
        }
        binding_.refreshResources();
        return action;
    }
    if (directive->has("openurl") || directive->has("search")) {
        const std::string text = directive->get(directive->has("openurl") ? "openurl" : "search").value_or("");
        // A launch text in the bar runs as one the user followed; it is
        // never made an address whose host would be looked up, nor searched for.
        if (const auto launch = typedLaunchUrl(text)) {
            topBar_.setSearchText(std::string());
            action.setActionType(WebGuiActionType::KELMAR);
            action.setUrl(*launch);
            flow_.setScreen(VornCommand::AUTH);
            context_.setDisplayMode(binding_, DisplayMode::AUTH);
            return action;
        }
    }
    if (directive->has("openurl")) {
        return openTyped(directive->get("openurl").value_or(std::string()));
    }
    if (directive->has("search")) {
        const std::string text = directive->get("search").value_or(std::string());
        topBar_.setSearchText(std::string());
        if (text.empty()) {
            flow_.setScreen(context_.getScreenType() == VornCommand::BROWSER ? VornCommand::BROWSER : VornCommand::MAIN);
            action.setActionType(WebGuiActionType::REFRESH);
        } else if (text.find('.') != std::string::npos) {
            action.setActionType(WebGuiActionType::OPEN);
            context_.setLastScreen(VornCommand::BROWSER);
            action.setUrl(WebAddress::withScheme(text));
        } else if (const auto found = tabs_.findUrl(text)) {
            context_.setLastScreen(VornCommand::BROWSER);
            action.setActionType(WebGuiActionType::OPEN);
            action.setUrl(*found);
        } else {
            action.setActionType(WebGuiActionType::OPEN);
            action.setUrl(context_.getWebSearchPrefix() + URLEncoder::encode(text));
        }
        return action;
    }
    if (directive->has("websearch")) {
        std::int32_t position = 0;
        if (const auto text = directive->get("position")) {
            try {
                position = VornCoreDecimal::parseInt(*text);
            } catch (const Exception&) {
                position = 0;
            }
        }
        // The main page that shows already follows the typed text itself
        // (its search panel): showing it anew for every key would drop the
        // keys typed while the new page comes.
        const bool mainShown = context_.getScreenType() == VornCommand::MAIN &&
                               context_.getDisplayMode() == DisplayMode::DEFAULT && !dialogs_.getDialog();
        topBar_.setSearchPosition(position);
        context_.setLastScreen(VornCommand::BROWSER);
        topBar_.setSearchText(directive->get("websearch").value_or(std::string()));
        if (!mainShown) {
            flow_.setScreen(VornCommand::MAIN);
        }
        return action;
    }
    return dispatchOther(url, std::move(action));
}

WebGuiAction ControlAddresses::openTyped(const std::string& typed) {
    WebGuiAction action;
    topBar_.setSearchText(std::string());
    const std::string lower = AsciiCase::lower(typed);
    if (const auto launch = typedLaunchUrl(typed)) {
        // The view that asked decides whether it starts the login.
        action.setActionType(WebGuiActionType::KELMAR);
        action.setUrl(*launch);
    } else if (lower.empty()) {
        flow_.setScreen(VornCommand::MAIN);
        action.setActionType(WebGuiActionType::REFRESH);
    } else if (lower.find('.') != std::string::npos) {
        action.setUrl(WebAddress::withScheme(typed));
        action.setActionType(WebGuiActionType::OPEN);
        context_.setLastScreen(VornCommand::BROWSER);
        binding_.displayLoading();
    } else {
        action.setUrl(context_.getWebSearchPrefix() + URLEncoder::encode(typed));
        action.setActionType(WebGuiActionType::OPEN);
        binding_.displayLoading();
    }
    return action;
}

// Launch URLs, load links, outside views, and addresses that are no
// directive: the control view loads only its own page.
WebGuiAction ControlAddresses::dispatchOther(const std::string& url, WebGuiAction action) {
    if (const auto launch = launchUrl(url)) {
        action.setActionType(WebGuiActionType::KELMAR);
        action.setUrl(*launch);
        flow_.setScreen(VornCommand::AUTH);
        context_.setDisplayMode(binding_, DisplayMode::AUTH);
        return action;
    }
    if (const auto target = loadTarget(url)) {
        topBar_.setSearchText(std::string());
        if (target->empty()) {
            Log::d(TAG, "processControlUrl: load link without target");
            action.setActionType(WebGuiActionType::NTD);
            return action;
        }
        action.setUrl(WebAddress::withScheme(*target));
        action.setActionType(WebGuiActionType::OPEN);
        return action;
    }
    UrlEntity entity = UrlEntity::parse(url);
    if (entity.containsParam("xopen")) {
        action.setActionType(WebGuiActionType::XOPEN);
        action.setXUrl(entity.getParam("xurl"));
        entity.removeParam("xopen");
        entity.removeParam("xurl");
        action.setUrl(entity.stringValue());
        return action;
    }
    action.setUrl(url);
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

void ControlAddresses::processCommand(const DirectiveUrl& directive, WebGuiAction& action) {
    topBar_.setSearchPosition(0);
    const auto command = VornCommand::create(directive.get("command"));
    if (command != VornCommand::SCAN && context_.getScreenType() == VornCommand::SCAN) {
        codes_.stopScan();
    }
    if (!command) {
        Log::d(TAG, "processControlUrl: unknown command");
        action.setActionType(WebGuiActionType::NTD);
        return;
    }
    const std::string value = directive.get("VALUE").value_or(std::string());
    const auto refresh = [&action] { action.setActionType(WebGuiActionType::REFRESH); };
    const auto ntd = [&action] { action.setActionType(WebGuiActionType::NTD); };
    const bool onBrowser = context_.getScreenType() == VornCommand::BROWSER;
    switch (*command) {
        case VornCommand::SCAN:
            codes_.startScan();
            refresh();
            return;
        case VornCommand::STOP_SCAN:
            refresh();
            return;
        case VornCommand::ENTER_CODE:
            // The question waits for the user: not on this thread.
            binding_.invokeLater([this] { codes_.enterCode(); });
            ntd();
            return;
        case VornCommand::BROWSER_BOOKMARK:
            binding_.browserBookmark();
            ntd();
            return;
        case VornCommand::UBC_INIT_CAPTURE:
            context_.setDisplayMode(binding_, DisplayMode::BROWSER);
            if (const auto user = userCommand_.getUserCommand(); user && user->getMethods()) {
                for (ServerMethod& method : user->getMethods()->getList()) {
                    method.setCachedScript(std::nullopt);
                    method.setCachedScriptTime(0);
                    method.setType(CommandType::SCRIPT);
                }
            }
            binding_.editControls();
            refresh();
            return;
        case VornCommand::ADD_BROWSER_TAB:
            tabs_.addTab();
            flow_.setScreen(VornCommand::MAIN);
            refresh();
            return;
        case VornCommand::CLOSE_BROWSER:
            if (onBrowser) {
                binding_.stopBrowserActions();
                flow_.setScreen(VornCommand::MAIN);
            }
            refresh();
            return;
        case VornCommand::ACTIVATE_BROWSER_TAB:
            if (context_.getScreenType() == VornCommand::AUTH) {
                ntd();  // no tab switch during an authentication
                return;
            }
            if (onBrowser) {
                binding_.stopBrowserActions();
            }
            try {
                tabs_.selectTab(value);
            } catch (const std::exception& error) {
                Log::d(TAG, std::string("selectTab: ") + error.what());
            }
            refresh();
            return;
        case VornCommand::CLOSE_BROWSER_TAB:
            if (onBrowser) {
                binding_.stopBrowserActions();
            }
            try {
                tabs_.closeTab(value);
            } catch (const std::exception& error) {
                Log::d(TAG, std::string("closeTab: ") + error.what());
            }
            refresh();
            return;
        case VornCommand::REMOVE_STAR:
            try {
                if (const auto tables = context_.getPersistence1()) {
                    tables->removeBookmark(value);
                }
            } catch (const std::exception& error) {
                Log::d(TAG, std::string("removeBookmark: ") + error.what());
            }
            refresh();
            return;
        case VornCommand::SHOW_BROWSER:
            flow_.setScreen(VornCommand::BROWSER);
            refresh();
            return;
        case VornCommand::BROWSER_BACK:
            if (onBrowser) {
                tabs_.browserBack();
            }
            refresh();
            return;
        case VornCommand::BROWSER_FORWARD:
            tabs_.browserForward();
            refresh();
            return;
        case VornCommand::BROWSER_RELOAD:
            if (onBrowser) {
                binding_.browserReload();
            } else if (context_.getScreenType() == VornCommand::MAIN) {
                if (const auto commands = flow_.getServerCommands()) {
                    const ServerCommands::List list = commands->getServerCommands();
                    for (const auto& entry : list) {
                        if (entry && entry->getType() == ControlType::REFRESH) {
                            if (entry->getUrl()) {
                                flow_.loadPage(*entry->getUrl());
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
            binding_.invokeLater([this, which = *command] { flow_.runLocalFactorTask(which); });
            ntd();
            return;
        case VornCommand::ADD_CF:
        case VornCommand::REMOVE_CF:
            if (flow_.allowComfortFactorChange(*command == VornCommand::ADD_CF)) {
                binding_.invokeLater([this, which = *command] { flow_.runLocalFactorTask(which); });
            }
            ntd();
            return;
        case VornCommand::SET_LANGUAGE:
            settings_.setLanguage(directive.get("VALUE"));
            refresh();
            return;
        case VornCommand::SOUND_SWITCH:
            // The page's switch has flipped itself: only the stored one follows.
            settings_.setSoundAlertOn(!settings_.isSoundSwitch());
            ntd();
            return;
        case VornCommand::CONFIRMATION: {
            std::int32_t level = 0;
            // The settings and every provider take the level, or none does.
            if (parseNumber(directive, "VALUE", level)) {
                if (const auto held = flow_.holdStoreAtOnce()) {
                    settings_.setSecurityLevel(level);
                    settings_.updateSecurityLevel(level);
                }
            }
            ntd();
            return;
        }
        case VornCommand::CHANGE_PROVIDER_LEVEL: {
            const auto provider = context_.getCurrentProvider();
            if (!provider) {
                return;
            }
            std::int32_t level = provider->getSecurityLevel() + 1;
            if (level > 2) {
                level = 0;
            }
            const auto held = flow_.holdStoreAtOnce();
            if (!held) {
                return;
            }
            provider->setSecurityLevel(level);
            refresh();
            if (const auto tables = context_.getPersistence1()) {
                tables->insertOrUpdateProvider(provider);
            }
            binding_.invokeLater([this] { settings_.storeProvidersTask(); });
            return;
        }
        case VornCommand::CHANGE_SERVICE_VISIBILITY: {
            const auto service = context_.getCurrentService();
            if (!service) {
                return;
            }
            if (const auto held = flow_.holdStoreAtOnce()) {
                service->setVisibility(service->getVisibility() > 0 ? 0 : 1);
                if (const auto tables = context_.getPersistence1()) {
                    tables->insertOrUpdateService(service);
                }
            }
            binding_.invokeLater([this] { settings_.storeProvidersTask(); });
            refresh();
            return;
        }
        case VornCommand::CHANGE_SERVICE_VALUES:
            if (const auto service = context_.getCurrentService()) {
                binding_.invokeLater([this, service] {
                    values_.cleanCachedValues(*service);
                    (void)values_.storeProviderValues(service, false);
                    binding_.refreshResources();
                });
            }
            return;
        case VornCommand::DELETE_SERVICE_VALUES:
            if (const auto service = context_.getCurrentService()) {
                binding_.invokeLater([this, service] {
                    values_.cleanCachedValues(*service);
                    values_.removeServiceValues(*service);
                    const auto held = flow_.holdStore();
                    if (const auto tables = context_.getPersistence1(); held && tables && service->getName()) {
                        tables->deleteServiceBySpId(*service->getName());
                    }
                    binding_.refreshResources();
                });
            }
            return;
        case VornCommand::POSITION: {
            const std::string source = directive.get("src").value_or(std::string());
            const std::string target = directive.get("target").value_or(std::string());
            Log::d(TAG, "GUI SWAP" + source + " " + target);
            if (const auto tables = context_.getPersistence1()) {
                if (const auto held = flow_.holdStoreAtOnce()) {
                    tables->swapProviders(source, target);
                }
            }
            binding_.refreshResources();
            return;
        }
        case VornCommand::CF_BIOMETRIC:
            return;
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
            flow_.setScreen(command);
            return;
    }
}

void ControlAddresses::openExternalPage(const std::string& url) {
    Log::d(TAG, "no external view for " + LogRedact::url(url));
}

void ControlAddresses::runLocalFactorTask(VornCommand command) {
    const auto processor = binding_.getLoginProcessor();
    if (!processor) {
        Log::d(TAG, "no login processor for " + command.toString());
        return;
    }
    switch (command) {
        case VornCommand::CHANGE_PF:
            binding_.clearContentCache();
            processor->changeLf();
            return;
        case VornCommand::ADD_CF:
            processor->addComfortFactor();
            return;
        case VornCommand::REMOVE_CF:
            processor->removeComfortFactor();
            return;
        case VornCommand::RECOVER_VORN:
            binding_.clearContentCache();
            processor->recoveryVorn();
            return;
        case VornCommand::RECOVER_PF:
            binding_.clearContentCache();
            processor->recoverPersonalFactor();
            return;
        default:
            return;
    }
}

bool ControlAddresses::allowComfortFactorChange(bool add) {
    const auto processor = binding_.getLoginProcessor();
    if (!processor) {
        return false;
    }
    return add ? processor->allowAddComfortFactor() : processor->allowRemoveComfortFactor();
}

}  // namespace vorn
