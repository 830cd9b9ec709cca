// ContentAddresses: the content-URL filter, pushed commands on content pages, pre-authentication, site certificates.
#include "gui/screens/ContentAddresses.h"

#include "gui/screens/CodeScreens.h"
#include "gui/screens/ControlAddresses.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/ProviderValues.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/TopBar.h"

#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/navigation/DirectiveUrl.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/TabControl.h"
#include "env/VornScreenPort.h"
#include "env/VornServiceRecord.h"

#include "gui/screens/LaunchAddress.h"
#include "gui/screens/ScreenContext.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreSystemIO.h"
#include "env/VornCorePublic.h"
#include "foundation/text/Base64.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/URLDecoder.h"
#include "foundation/text/URLEncoder.h"
#include "foundation/lang/VornRes.h"
#include "gui/navigation/MethodUrl.h"
#include "gui/navigation/WebAddress.h"
#include "platform/run/Clock.h"

#include <re2/re2.h>

namespace vorn {

constexpr std::string_view TAG = ScreenContext::LOG_TAG;
constexpr auto startsWithIgnoreCase = &LaunchAddress::startsWithIgnoreCase;
constexpr auto loadTarget = &LaunchAddress::loadTarget;
constexpr auto launchUrl = &LaunchAddress::launchUrl;
constexpr auto typedLaunchUrl = &LaunchAddress::typedLaunchUrl;

// ---- content views

std::int64_t ContentAddresses::now() { return VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis(); }

// Covers what processContentUrl() handles as a directive or as a load target. Launch links and
// pre-authentication addresses are not included, though processContentUrl() answers those itself
// as well.
bool ContentAddresses::isContentDirective(const std::string& url) {
    return DirectiveUrl::isDirective(url) || startsWithIgnoreCase(url, "vorndirective:") || loadTarget(url).has_value();
}

// Decides what the view does with an address. The first match wins, in this order: directive,
// launch link, answer to a running pre-authentication, address that needs one, load target;
// anything else is passed on unchanged.
WebGuiAction ContentAddresses::processContentUrl(const std::string& url) {
    Log::d(TAG, "processContentUrl: " + LogRedact::url(url));
    WebGuiAction action;
    if (DirectiveUrl::isDirective(url) || startsWithIgnoreCase(url, "vorndirective:")) {
        return contentDirective(url);
    }
    if (const auto launch = launchUrl(url)) {
        action.setActionType(WebGuiActionType::KELMAR);
        action.setUrl(*launch);
        return action;
    }
    // Has to be asked before getPreAauth(), which finds nothing while a pre-authentication is
    // running.
    if (isAfterPreAuth(url)) {
        std::shared_ptr<ServerMethod> method;
        std::optional<std::string> target;
        {
            // Copied under the lock, because clearPreAuth() below empties both fields while the
            // method and the target are still needed.
            std::lock_guard lock(context_.guiMutex());
            method = preAuthMethod_;
            target = preAuthUrl_;
        }
        Log::d(TAG, "After auth match: " + LogRedact::url(url));
        Log::d(TAG, "After auth  target: " + LogRedact::url(method->getUrlCheck().value_or(std::string())));
        action.setActionType(WebGuiActionType::NTD);
        // Level 2 means passed: getPreAauth() skips such a method, so its addresses are no longer
        // redirected.
        method->setLevel(2);
        method->setSessionExpiration(now() + method->getSessionTime());
        // Ended before the target is loaded; if it were still running, the target's own address
        // could be taken for its answer.
        clearPreAuth();
        if (target) {
            flow_.loadPage(*target);
        }
        return action;
    }
    if (getPreAauth(url)) {
        Log::d(TAG, "Preauth url: " + LogRedact::url(url));
        const std::shared_ptr<ServerMethod> method = getPreAauth(url);
        if (method) {
            action.setActionType(WebGuiActionType::OPEN);
            const auto tabs = tabs_.getTabControl();
            // The view gets the redirect in place of the address asked for. That address is
            // remembered with the current tab and loaded once the answer has come.
            action.setUrl(
                startPreAuth(url, method, tabs ? std::optional<std::string>(tabs->getCurrentTab()) : std::nullopt));
            return action;
        }
    }
    if (const auto target = loadTarget(url)) {
        topBar_.setSearchText(std::string());
        // A load target that is present but empty names no page, so there is nothing to load.
        if (target->empty()) {
            action.setActionType(WebGuiActionType::NTD);
            return action;
        }
        // The view loads it once, as for OPEN; its own scheme stays.
        action.setActionType(WebGuiActionType::EMPTY);
        action.setUrl(WebAddress::withScheme(*target));
        context_.setLastScreen(VornCommand::BROWSER);
        return action;
    }
    action.setActionType(WebGuiActionType::PASS);
    action.setUrl(url);
    return action;
}

// Carries out the few directives a content page may give: "command", "openurl" and "search",
// looked at in that order, so only the first one present counts. The action starts as NTD, and
// every refusal returns it unchanged.
WebGuiAction ContentAddresses::contentDirective(const std::string& url) {
    WebGuiAction action;
    action.setActionType(WebGuiActionType::NTD);
    const std::optional<DirectiveUrl> directive = DirectiveUrl::parse(url);
    if (!directive) {
        Log::d(TAG, "processContentUrl: directive refused");
        return action;
    }
    // While a dialog is open a page's directive is refused, so the page cannot change the screen
    // under a question the user has yet to answer.
    const bool dialogOpen = dialogs_.getDialog().has_value();
    const bool contentCommand = directive->has("command") || directive->has("openurl") || directive->has("search");
    if (!contentCommand || dialogOpen) {
        Log::d(TAG, dialogOpen ? "processContentUrl: a dialog is open" : "processContentUrl: not a content directive");
        return action;
    }
    if (directive->has("command")) {
        const auto command = VornCommand::create(directive->get("command"));
        // SCAN and MAIN are the only commands accepted from a page; any other is logged and
        // dropped.
        if (command == VornCommand::SCAN) {
            codes_.startScan();
            binding_.refreshResources();
            action.setActionType(WebGuiActionType::EMPTY);
        } else if (command == VornCommand::MAIN) {
            if (const auto tabs = tabs_.getTabControl()) {
                if (const auto tab = tabs->getCurrent()) {
                    tab->clear();
                }
            }
            context_.hideBrowser(binding_);
            flow_.setScreen(VornCommand::MAIN);
            binding_.refreshResources();
        } else {
            Log::d(TAG, "processContentUrl: command refused");
        }
        return action;
    }
    if (directive->has("openurl")) {
        // The action is whatever openTyped() decides, not the NTD prepared above.
        return controls_.openTyped(directive->get("openurl").value_or(std::string()));
    }
    const std::string text = directive->get("search").value_or(std::string());
    // Tested before the search for a dot below, which would turn a launch link into a web address
    // or a search.
    if (const auto launch = typedLaunchUrl(text)) {
        // As a launch link of the page: the view starts it only for a click.
        topBar_.setSearchText(std::string());
        action.setActionType(WebGuiActionType::KELMAR);
        action.setUrl(*launch);
        return action;
    }
    topBar_.setSearchText(text);
    // An empty search is a way home: it shows MAIN and asks for a refresh in place of a page.
    if (text.empty()) {
        topBar_.setSearchText(std::string());
        flow_.setScreen(VornCommand::MAIN);
        action.setActionType(WebGuiActionType::REFRESH);
        return action;
    }
    action.setActionType(WebGuiActionType::OPEN);
    // A dot or a web scheme anywhere in the text makes it an address: "a.b" is opened, while "red
    // apples" goes to the web search.
    const bool address = text.find('.') != std::string::npos || text.find("https://") != std::string::npos ||
                         text.find("http://") != std::string::npos;
    if (!address) {
        // Encoded so that blanks and signs such as & stay part of the search text and do not split
        // the query.
        action.setUrl(context_.getWebSearchPrefix() + URLEncoder::encode(text));
    } else {
        // A typed address without a scheme is completed with https, never http.
        action.setUrl(WebAddress::withScheme(text));
        context_.setLastScreen(VornCommand::BROWSER);
    }
    topBar_.setSearchText(std::string());
    return action;
}

// True when the address carries a final action that was dealt with here. NONE counts only on the
// SCAN screen and changes nothing; MAIN counts on any screen and switches to it.
bool ContentAddresses::processReturnUrl(const std::string& url) {
    if (url.find("&finalAction=NONE") != std::string::npos && context_.getScreenType() == VornCommand::SCAN) {
        return true;
    }
    if (url.find("&finalAction=MAIN") != std::string::npos) {
        flow_.setScreen(VornCommand::MAIN);
        return true;
    }
    return false;
}

bool ContentAddresses::isMyvorn() {
    const auto link = binding_.getMyVornAddressLink();
    // An empty link is ruled out first, since it would be a prefix of every page.
    if (!link || link->empty()) {
        return false;
    }
    const auto page = binding_.getContentUrl();
    if (!page || page->empty()) {
        return false;
    }
    return startsWithIgnoreCase(*page, *link);
}

// None as long as there is no workflow or the workflow has no core environment; both can be
// absent, so each is tested.
std::optional<std::string> ContentAddresses::getMyVornAddress() {
    const auto workflow = binding_.getWorkflow();
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        return std::nullopt;
    }
    VornCorePublic core(0, *env);
    return core.getHomeVuxGuiUrl(nullptr);
}

std::optional<std::string> ContentAddresses::getLastUrl() {
    const auto tabs = tabs_.getTabControl();
    return tabs ? tabs->getLastUrl() : std::nullopt;
}

// Finds the first command, in list order, that is enabled and has a method the caller's test
// accepts. Null when nothing fits or no commands are there. The shared pointer keeps the command
// alive after the list is gone.
std::shared_ptr<ServerCommand> ContentAddresses::commandWith(const std::function<bool(const ServerMethod&)>& matches) {
    const auto commands = flow_.getServerCommands();
    if (!commands) {
        return nullptr;
    }
    const ServerCommands::List list = commands->getServerCommands();
    for (const auto& command : list) {
        if (!command || command->isDisabled() || !command->getMethods()) {
            continue;
        }
        for (const ServerMethod& method : command->getMethods()->getList()) {
            if (matches(method)) {
                return command;
            }
        }
    }
    return nullptr;
}

// A transfer is allowed unless an enabled command has a method of the forbidden type whose address
// covers this one. Without an address it is refused. canUpload() and canDownload() differ only in
// the type they pass.
bool ContentAddresses::transferAllowed(const std::optional<std::string>& url, CommandType forbidden) {
    if (!url) {
        return false;
    }
    try {
        return !commandWith([&](const ServerMethod& method) {
            // The case of the path is ignored here, unlike in the checks for scripts, logins and
            // certificates, which use the default comparison.
            return method.getType() == forbidden && method.getUrl() &&
                   MethodUrl::covers(*method.getUrl(), *url, MethodUrl::PathCase::IGNORED);
        });
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("transfer check: ") + error.what());
    }
    return true;
}

bool ContentAddresses::canUpload(const std::optional<std::string>& url) {
    return transferAllowed(url, CommandType::UPLOAD);
}

bool ContentAddresses::canDownload(const std::optional<std::string>& url) {
    return transferAllowed(url, CommandType::DOWNLOAD);
}

// ---- server-pushed commands applied to content pages

void ContentAddresses::processUserCommands() {
    // The commands the user edits there come back with the next synchronisation.
    Log::d(TAG, "commandEditPage");
}

// Applies the pushed commands to a page by walking all enabled ones in list order. A matching
// script runs and the walk goes on; a matching login or pre-authentication has its provider values
// read and ends the walk, so methods after it are not reached.
void ContentAddresses::checkServerCommands(const std::optional<std::string>& url) {
    if (!url || url->empty()) {
        return;
    }
    if (url->find("commandEditPage") != std::string::npos) {
        processUserCommands();
    }
    try {
        const auto commands = flow_.getServerCommands();
        if (!commands) {
            return;
        }
        Log::d(TAG, "checkServerCommands: " + LogRedact::url(*url));
        // While a certificate check is under way no values are read for the page and no script is
        // run on it.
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
                // Caught for each method, so one that fails does not keep the others from being
                // applied.
                try {
                    if (!method.getUrl() || !MethodUrl::covers(*method.getUrl(), *url)) {
                        continue;
                    }
                    const auto type = method.getType();
                    // A LOGIN method is left out when its command is of type USER; SERVER_LOGIN
                    // and PREAUTH count for every type.
                    if ((type == CommandType::LOGIN && command->getType() != ControlType::USER) ||
                        type == CommandType::SERVER_LOGIN || type == CommandType::PREAUTH) {
                        // This pointer refers to the method inside the command and shares
                        // ownership of the command. The method is not copied, so changes reach the
                        // command's own entry, and the command stays alive as long as the pointer
                        // does.
                        values_.readProviderValues(command, std::shared_ptr<ServerMethod>(command, &method));
                        return;
                    }
                    if (type == CommandType::SCRIPT) {
                        Log::d(TAG, "Exceuting SCRIPT for: " + LogRedact::url(*url));
                        // Only on the page it was matched for.
                        if (method.getScript() && mayRunOn(url, std::nullopt)) {
                            binding_.executeSrcipt(*method.getScript());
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

// Finds the enabled command that has the same name as the service, the first one if several do. A
// missing name on either side matches nothing, so two nameless entries are never paired.
std::shared_ptr<ServerCommand> ContentAddresses::getServerCommand(const VornServiceRecord& service) {
    const auto commands = flow_.getServerCommands();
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

std::string ContentAddresses::contentAddress(const std::string& url) {
    // rfind() with position 0 tests the start of the text only. An address that begins with an
    // encoded scheme is decoded as a whole, turning "%3A%2F%2F" into "://"; one that is already
    // plain is returned untouched, so its own escapes survive.
    if (url.rfind("https%3A%2F%2", 0) != 0 && url.rfind("http%3A%2F%2", 0) != 0) {
        return url;
    }
    try {
        return URLDecoder::decode(url);
    } catch (const std::exception&) {
        return url;  // escapes that are no text: as given
    }
}

// True without an address, for one containing "kelmar-binder", for one containing the address of a
// BROWSER_TITLE command, and for one that matches the redirect of a PREAUTH method. Without pushed
// commands only the first two apply.
bool ContentAddresses::isFilteredUrl(const std::optional<std::string>& url) {
    if (!url || url->find("kelmar-binder") != std::string::npos) {
        return true;
    }
    const auto commands = flow_.getServerCommands();
    if (!commands) {
        return false;
    }
    const ServerCommands::List list = commands->getServerCommands();
    for (const auto& command : list) {
        if (!command) {
            continue;
        }
        const ControlType type = command->getType();
        // The empty address is excluded because find() would locate it in every url and filter
        // them all.
        if (type == ControlType::BROWSER_TITLE && command->getUrl() && !command->getUrl()->empty() &&
            url->find(*command->getUrl()) != std::string::npos) {
            return true;
        }
        if ((type == ControlType::COMMAND || type == ControlType::TEMPLATE) && command->getMethods()) {
            for (const ServerMethod& method : command->getMethods()->getList()) {
                // The redirect is used as a pattern here and may match anywhere in the url, while
                // startPreAuth() opens the same string as an address.
                if (method.getType() == CommandType::PREAUTH && method.getUrlRedirect() &&
                    checkRegex(*method.getUrlRedirect(), *url)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The time goes first: at -1 preAuthRunning() reports that nothing runs, and only then are the
// fields emptied.
void ContentAddresses::clearPreAuth() {
    setPreAuthTime(-1);
    std::lock_guard lock(context_.guiMutex());
    preAuthMethod_.reset();
    preAuthUrl_.reset();
    preAuthTab_.reset();
}

// Not a plain query: a pre-authentication that has run out, or whose tab is no longer the current
// one, is cleared here. No timer is needed, as the callers ask before they use the state.
bool ContentAddresses::preAuthRunning() {
    const std::int64_t start = getPreAuthTime();
    if (start <= 0) {
        return false;
    }
    std::optional<std::string> tab;
    {
        std::lock_guard lock(context_.guiMutex());
        tab = preAuthTab_;
    }
    const auto tabs = tabs_.getTabControl();
    // With no tab recorded or no tab control there is nothing to compare, and the tab counts as
    // unchanged.
    const bool sameTab = !tab || !tabs || tabs->getCurrentTab() == *tab;
    const std::int64_t elapsed = now() - start;
    // A negative time, as after the clock was set back, ends the pre-authentication too; otherwise
    // it could go on far beyond PRE_AUTH_MILLIS.
    if (sameTab && elapsed >= 0 && elapsed < PRE_AUTH_MILLIS) {
        return true;
    }
    Log::d(TAG, "pre-authentication ended unanswered");
    clearPreAuth();
    return false;
}

// Finds the PREAUTH method an address must go through first, or null. One runs at a time: while it
// does, no other is offered, which also lets the pages of the redirect load without being
// redirected again.
std::shared_ptr<ServerMethod> ContentAddresses::getPreAauth(const std::optional<std::string>& url) {
    if (!url || preAuthRunning()) {
        return nullptr;
    }
    const auto commands = flow_.getServerCommands();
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
            // A method counts only while it has not been passed and when it has both an address
            // pattern and a redirect that is a web address.
            if (method.getType() != CommandType::PREAUTH || method.getLevel() == 2 || !method.getUrl() ||
                !method.getUrlRedirect() || !WebAddress::isWebAddress(*method.getUrlRedirect())) {
                continue;
            }
            // The pattern must match the whole address, not a part of it; the answer in
            // isAfterPreAuth() needs only a partial match.
            if (checkWholeRegex(*method.getUrl(), *url)) {
                return std::shared_ptr<ServerMethod>(command, &method);
            }
        }
    }
    return nullptr;
}

// Remembers the address, method and tab, then returns the redirect to open. isAfterPreAuth() later
// recognises the answer from these fields.
std::string ContentAddresses::startPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                                          std::optional<std::string> tab) {
    {
        std::lock_guard lock(context_.guiMutex());
        preAuthUrl_ = url;
        preAuthMethod_ = method;
        preAuthTab_ = std::move(tab);
    }
    // Level 1 means begun. getPreAauth() skips only level 2, so a method whose attempt ran out is
    // offered again.
    method->setLevel(1);
    // Set last, because this time is what makes preAuthRunning() true; by then the fields it goes
    // with are in place. clearPreAuth() works in the opposite order.
    setPreAuthTime(now());
    const std::string redirect = method->getUrlRedirect().value_or(std::string());
    Log::d(TAG, "Preauth redirect: " + LogRedact::url(redirect));
    return redirect;
}

std::optional<std::string> ContentAddresses::getPreAuthUrl() const {
    std::lock_guard lock(context_.guiMutex());
    return preAuthUrl_;
}

void ContentAddresses::setPreAuthUrl(std::optional<std::string> url) {
    std::lock_guard lock(context_.guiMutex());
    preAuthUrl_ = std::move(url);
}

std::shared_ptr<ServerMethod> ContentAddresses::getPreAuthMethod() const {
    std::lock_guard lock(context_.guiMutex());
    return preAuthMethod_;
}

void ContentAddresses::setPreAuthMethod(std::shared_ptr<ServerMethod> method) {
    std::lock_guard lock(context_.guiMutex());
    preAuthMethod_ = std::move(method);
}

// True when a pre-authentication is running and the address matches its method's check pattern. A
// method without that pattern is never answered this way; it ends in preAuthRunning().
bool ContentAddresses::isAfterPreAuth(const std::optional<std::string>& url) {
    if (!url || !preAuthRunning()) {
        return false;
    }
    std::shared_ptr<ServerMethod> method;
    std::optional<std::string> target;
    {
        std::lock_guard lock(context_.guiMutex());
        method = preAuthMethod_;
        target = preAuthUrl_;
    }
    return method && target && method->getUrlCheck() && checkRegex(*method->getUrlCheck(), *url);
}

// Compiles each pattern once and keeps it under its text. A refused pattern is kept as well, so it
// is neither compiled nor logged again on every address; callers must test ok() before they match.
std::shared_ptr<const re2::RE2> ContentAddresses::compiledPattern(const std::string& pattern) {
    std::lock_guard lock(patternsMutex_);
    if (const auto found = patterns_.find(pattern); found != patterns_.end()) {
        return found->second;
    }
    auto compiled = std::make_shared<const RE2>(pattern, RE2::Quiet);
    if (!compiled->ok()) {
        Log::d(TAG, "checkRegex: pattern refused: " + compiled->error());
    }
    if (patterns_.size() >= MAX_PATTERNS) {
        // Callers still matching hold their own shared pointer, so emptying the map does not take
        // a pattern away from them.
        patterns_.clear();  // the pushed commands changed: start again
    }
    patterns_.emplace(pattern, compiled);
    return compiled;
}

// Matches anywhere in the text: "b" is found in "abc" here, while checkWholeRegex() would need a
// pattern such as "a.c" that covers all of it. A refused pattern matches nothing.
bool ContentAddresses::checkRegex(const std::string& pattern, const std::string& text) {
    const auto compiled = compiledPattern(pattern);
    return compiled->ok() && RE2::PartialMatch(text, *compiled);
}

bool ContentAddresses::checkWholeRegex(const std::string& pattern, const std::string& text) {
    const auto compiled = compiledPattern(pattern);
    return compiled->ok() && RE2::FullMatch(text, *compiled);
}

// ---- site certificate checks

bool ContentAddresses::checkSiteCertificate(const std::optional<std::string>& url) {
    if (!url || url->empty()) {
        return true;
    }
    try {
        // Only the first enabled command with a VALIDATE or ENFORCE method for this address is
        // used. An address that no such command covers needs no certificate and passes.
        const auto command = commandWith([&](const ServerMethod& method) {
            const auto type = method.getType();
            return (type == CommandType::VALIDATE || type == CommandType::ENFORCE) && method.getUrl() &&
                   MethodUrl::covers(*method.getUrl(), *url);
        });
        if (command) {
            return checkCertificate(*url, *command);
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("checkSiteCertificate: ") + error.what());
    }
    return true;
}

// Compares the page's certificate with the one the command expects. A match is recorded for the
// host and returns true; a mismatch, or a page without a certificate, blocks the page, tells the
// user and returns false.
bool ContentAddresses::checkCertificate(const std::string& url, const ServerCommand& command) {
    const auto& expected = command.getCertificate();
    if (!expected) {
        return true;
    }
    std::int32_t idle = 0;
    // Swaps 0 for 1 in one step, so of two simultaneous calls only one goes on; the other gets
    // false without a comparison. checkServerCommands() and mayRunOn() read the same flag.
    if (!checkingCertificate().compare_exchange_strong(idle, 1)) {
        return false;
    }
    const auto host = StringUtils::parseServerAddress(url).value_or(std::string());
    const OptBytes page = binding_.getBrowserCertificate();
    if (page) {
        const std::string text = Base64::encode(*page);
        // The comparison is of the Base64 texts, so the command's text must equal the encoder's
        // output exactly, padding included.
        if (text == *expected) {
            addAuthCertificate(host, text);
            {
                std::lock_guard lock(context_.guiMutex());
                // A match also lifts the mark left by an earlier failure, whichever page that was.
                certificateFailedUrl_.reset();
            }
            checkingCertificate().store(0);
            return true;
        }
    }
    Log::d(TAG, "certificate mismatch for " + LogRedact::url(url));
    {
        std::lock_guard lock(context_.guiMutex());
        // From here on mayRunOn() refuses this page, even after the flag is released below.
        certificateFailedUrl_ = url;
    }
    flow_.setScreen(VornCommand::AUTH);
    context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
    binding_.refreshResources();
    binding_.clearContentCache();
    // The error dialog waits for the user, so it is handed to invokeLater() and this method can
    // return. The flag stays at 1 until the dialog is answered and MAIN is shown, which holds back
    // further checks and scripts meanwhile.
    binding_.invokeLater([this] {
        dialogs_.errorBlockingDialog(context_.getVornRes() ? context_.getVornRes()->get_certificate_error() : std::nullopt);
        context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
        flow_.setScreen(VornCommand::MAIN);
        binding_.refreshResources();
        checkingCertificate().store(0);
    });
    return false;
}

void ContentAddresses::addAuthCertificate(const std::optional<std::string>& url,
                                         const std::optional<std::string>& certificate) {
    if (!url || !certificate) {
        return;
    }
    const auto host = StringUtils::parseServerAddress(*url).value_or(std::string());
    std::lock_guard lock(context_.guiMutex());
    // Stored by host, so all pages of one host share an entry and a newer certificate replaces the
    // older one.
    authCertificates_[host] = *certificate;
}

void ContentAddresses::removeAuthCertificate(const std::optional<std::string>& url) {
    if (!url) {
        return;
    }
    const auto host = StringUtils::parseServerAddress(*url).value_or(std::string());
    std::lock_guard lock(context_.guiMutex());
    authCertificates_.erase(host);
}

// True when the page now shown presents the very certificate recorded for the host of this
// address. No record or no certificate on the page gives false.
bool ContentAddresses::isAuthCertificate(const std::optional<std::string>& url) {
    if (!url) {
        return false;
    }
    const auto host = StringUtils::parseServerAddress(*url).value_or(std::string());
    std::string recorded;
    {
        std::lock_guard lock(context_.guiMutex());
        const auto found = authCertificates_.find(host);
        if (found == authCertificates_.end()) {
            return false;
        }
        recorded = found->second;
    }
    // Asked outside the GUI lock: the binding reads it from the views.
    const OptBytes page = binding_.getBrowserCertificate();
    return page && Base64::encode(*page) == recorded;
}

// Asked right before something is run on a page. The page must still be the one shown, the tab (if
// one is given) still the current one, no certificate check may be pending, and the last failed
// check must not have been for this page.
bool ContentAddresses::mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) {
    if (!page || binding_.getContentUrl() != page) {
        return false;
    }
    if (tab) {
        const auto tabs = tabs_.getTabControl();
        if (!tabs || tabs->getCurrentTab() != *tab) {
            return false;
        }
    }
    if (checkingCertificate().load() != 0) {
        return false;
    }
    std::lock_guard lock(context_.guiMutex());
    // With no failure recorded the left side is empty, which differs from any page, so the result
    // is true.
    return certificateFailedUrl_ != page;
}

}  // namespace vorn
