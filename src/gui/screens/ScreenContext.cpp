// ScreenContext: the state every screen group shares, and the markup kit.
#include "gui/screens/ScreenContext.h"

#include <algorithm>

#include "foundation/lang/VornRes.h"
#include "foundation/log/Log.h"
#include "foundation/records/Serializer.h"
#include "foundation/text/Base64.h"
#include "foundation/text/HtmlText.h"
#include "gui/screens/ScreenBinding.h"

namespace vorn {

void ScreenContext::keepDisplayMode(DisplayMode mode) {
    Log::d("WebGui", "setDisplayMode, displayMode=" + mode.toString());
    displayMode_.store(mode.id());
}

void ScreenContext::setDisplayMode(ScreenBinding& binding, DisplayMode mode) {
    keepDisplayMode(mode);
    binding.setDisplayMode(mode);
}

void ScreenContext::hideBrowser(ScreenBinding& binding) {
    binding.hideBrowser();
    keepDisplayMode(DisplayMode::DEFAULT);
}

namespace {

// Whether the text names a scheme of its own ("mailto:", "javascript:"),
// rather than starting with a host and its port ("127.0.0.1:8443/portal",
// "localhost:8080").
bool namesScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > url.find_first_of("/?#")) {
        return false;
    }
    const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!alpha(url[0])) {
        return false;
    }
    for (const char c : url.substr(0, colon)) {
        if (!alpha(c) && !digit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    const std::string_view after = url.substr(colon + 1);
    const std::string_view port = after.substr(0, after.find_first_of("/?#"));
    return port.empty() || !std::all_of(port.begin(), port.end(), digit);
}

}  // namespace

ScreenContext::ScreenContext() = default;

ScreenContext::~ScreenContext() { tasks_.shutdown(); }

void ScreenContext::setVornRes(std::shared_ptr<VornRes> res) {
    std::lock_guard lock(guiMutex_);
    vornRes_ = std::move(res);
}

std::shared_ptr<VornRes> ScreenContext::getVornRes() const {
    std::lock_guard lock(guiMutex_);
    return vornRes_;
}

std::optional<std::string> ScreenContext::getDisplayName() const {
    std::lock_guard lock(guiMutex_);
    return displayName_;
}

void ScreenContext::setDisplayName(std::optional<std::string> name) {
    std::lock_guard lock(guiMutex_);
    displayName_ = std::move(name);
}

std::optional<std::string> ScreenContext::getProviderName() const {
    std::lock_guard lock(guiMutex_);
    return providerName_;
}

void ScreenContext::setProviderName(std::optional<std::string> name) {
    std::lock_guard lock(guiMutex_);
    providerName_ = std::move(name);
}

std::shared_ptr<VornProviderRecord> ScreenContext::getCurrentProvider() const {
    std::lock_guard lock(guiMutex_);
    return currentProvider_;
}

void ScreenContext::setCurrentProvider(std::shared_ptr<VornProviderRecord> provider) {
    std::lock_guard lock(guiMutex_);
    currentProvider_ = std::move(provider);
}

std::shared_ptr<VornServiceRecord> ScreenContext::getCurrentService() const {
    std::lock_guard lock(guiMutex_);
    return currentService_;
}

void ScreenContext::setCurrentService(std::shared_ptr<VornServiceRecord> service) {
    std::lock_guard lock(guiMutex_);
    currentService_ = std::move(service);
}

std::shared_ptr<HtmlButton> ScreenContext::addButton(std::string text, std::int32_t answer,
                                                       HtmlButton::Action action, std::optional<std::string> css) {
    auto button = std::make_shared<HtmlButton>();
    button->setAnswer(answer);
    button->setText(std::move(text));
    button->setAction(std::move(action));
    if (css) {
        button->setCss(std::move(*css));
    }
    std::lock_guard lock(guiMutex_);
    buttons_.push_back(button);
    return button;
}

std::shared_ptr<HtmlButton> ScreenContext::addMenuButton(std::string text, std::int32_t answer,
                                                           HtmlButton::Action action, std::optional<std::string> css) {
    auto button = addButton(std::move(text), answer, std::move(action), std::move(css));
    button->setType(ButtonType::NAVIGATION);
    return button;
}

std::shared_ptr<HtmlButton> ScreenContext::addPinButton(std::int32_t answer, std::optional<std::string> id,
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

std::shared_ptr<HtmlButton> ScreenContext::getButton(std::int32_t answer) const {
    std::lock_guard lock(guiMutex_);
    for (const auto& button : buttons_) {
        if (button->getAnswer() == answer) {
            return button;
        }
    }
    return nullptr;
}

std::shared_ptr<HtmlButton> ScreenContext::getPinButton(std::int32_t answer) const {
    std::lock_guard lock(guiMutex_);
    for (const auto& button : pinButtons_) {
        if (button->getAnswer() == answer) {
            return button;
        }
    }
    return nullptr;
}

void ScreenContext::renewButtons() {
    std::lock_guard lock(guiMutex_);
    // The page on the screen offers the old buttons until the page of the
    // new registry is built: a press meanwhile finds them.
    if (!renewing_) {
        shownButtons_ = std::move(buttons_);
        shownPinButtons_ = std::move(pinButtons_);
        renewing_ = true;
    }
    buttons_.clear();
    pinButtons_.clear();
}

void ScreenContext::clearPinButtons() {
    std::lock_guard lock(guiMutex_);
    pinButtons_.clear();
}

void ScreenContext::buttonsBuilt() {
    std::lock_guard lock(guiMutex_);
    renewing_ = false;
    shownButtons_.clear();
    shownPinButtons_.clear();
}

std::shared_ptr<HtmlButton> ScreenContext::pressedButton(std::int32_t answer, bool pin) const {
    std::lock_guard lock(guiMutex_);
    const auto& registry = pin ? pinButtons_ : buttons_;
    const auto& shown = pin ? shownPinButtons_ : shownButtons_;
    for (const auto* buttons : {&registry, renewing_ ? &shown : nullptr}) {
        if (!buttons) {
            continue;
        }
        for (const auto& button : *buttons) {
            if (button->getAnswer() == answer) {
                return button;
            }
        }
    }
    return nullptr;
}

std::string ScreenContext::createCancelButton(std::string text, HtmlButton::Action action) {
    return addButton(std::move(text), 0, std::move(action), std::string())->html();
}

std::string ScreenContext::createBackButton(std::string /*text*/, HtmlButton::Action action) {
    HtmlButton::Action task;
    if (action) {
        task = [action = std::move(action)]() { action(); };
    }
    auto button = addButton(std::string(), 0, std::move(task), std::string("app-button "));
    button->setIcon(TrustedMarkup::spriteIcon("chevron-left"));
    return button->html();
}

std::string ScreenContext::getCatalogAddress() const {
    std::lock_guard lock(guiMutex_);
    return "https://" + catalogHost_ + "/workspace/find?name=";
}

void ScreenContext::setCatalogHost(std::string host) {
    std::lock_guard lock(guiMutex_);
    catalogHost_ = std::move(host);
}

std::string ScreenContext::getSupportAddress() const {
    std::lock_guard lock(guiMutex_);
    return supportHost_ + "/support";
}

std::string ScreenContext::getLicencesAddress() const {
    std::lock_guard lock(guiMutex_);
    return supportHost_ + "/licences.html";
}

void ScreenContext::setSupportHost(std::string host) {
    std::lock_guard lock(guiMutex_);
    supportHost_ = std::move(host);
}

std::string ScreenContext::getWebSearchPrefix() const {
    std::lock_guard lock(guiMutex_);
    return webSearchPrefix_;
}

void ScreenContext::setWebSearchPrefix(std::string prefix) {
    std::lock_guard lock(guiMutex_);
    webSearchPrefix_ = std::move(prefix);
}

std::string ScreenContext::res(std::optional<std::string> (VornRes::*getter)() const) const {
    const auto table = getVornRes();
    if (!table) {
        return std::string();
    }
    return HtmlText::escape(((*table).*getter)().value_or(std::string()));
}

void ScreenContext::clearPageButtons() {
    std::lock_guard lock(guiMutex_);
    buttons_.clear();
}

std::string ScreenContext::htmlCall(VornCommand command) {
    return " onclick='callVorn(\"" + getVornDirective() + "?command=" + command.toString() +
           "\"); return true;' ";
}

std::string ScreenContext::htmlCall(VornCommand command, std::string_view value) {
    return " onclick='event.stopPropagation(); callVorn(\"" + getVornDirective() + "?command=" + command.toString() +
           "&VALUE=" + HtmlText::handlerString(HtmlText::queryValue(value)) + "\"); return true;' ";
}

std::string ScreenContext::htmlHref(std::string_view url) {
    std::optional<std::string> target = HtmlText::httpUrl(url);
    if (!target && !namesScheme(url)) {
        // A host without scheme loads over https all the same.
        target = HtmlText::httpUrl("https://" + std::string(url));
    }
    return " href='https://load?" + HtmlText::escape(target.value_or(std::string())) + "' ";
}

std::string ScreenContext::htmlImage(const Bytes& png, std::string_view css) {
    return "<img class='" + HtmlText::escape(css) + "' src='data:image/png;base64," + Base64::encode(png) + "' />";
}

std::string ScreenContext::htmlImage(const std::optional<std::string>& base64, std::string_view css) {
    return "<img class='" + HtmlText::escape(css) + "' src='data:image/png;base64," +
           HtmlText::base64(base64.value_or(std::string())) + "' />";
}

void ScreenContext::keepButton(std::shared_ptr<HtmlButton> button) {
    std::lock_guard lock(guiMutex_);
    buttons_.push_back(std::move(button));
}

std::string ScreenContext::renderPinButtons() {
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

std::shared_ptr<VornLocalTablesPort> ScreenContext::getPersistence1() const {
    std::lock_guard lock(stateMutex_);
    return persistence_;
}

void ScreenContext::setPersistence(std::shared_ptr<VornLocalTablesPort> tables) {
    std::lock_guard lock(stateMutex_);
    persistence_ = std::move(tables);
}

std::shared_ptr<VornScreenPort> ScreenContext::givenWorkflow() const {
    std::lock_guard lock(stateMutex_);
    return workflow_;
}

void ScreenContext::setUserWorkflow(std::shared_ptr<VornScreenPort> workflow) {
    std::lock_guard lock(stateMutex_);
    workflow_ = std::move(workflow);
}

std::optional<std::string> ScreenContext::getMainStatus() const {
    std::lock_guard lock(stateMutex_);
    return mainStatus_;
}

void ScreenContext::setMainStatus(const std::optional<std::string>& status) {
    std::lock_guard lock(stateMutex_);
    mainStatus_ = status;
}

std::shared_ptr<ServerCommands> ScreenContext::currentServerCommands() const {
    std::lock_guard lock(stateMutex_);
    return serverCommands_;
}

void ScreenContext::setServerCommands(std::shared_ptr<ServerCommands> commands) {
    std::lock_guard lock(stateMutex_);
    serverCommands_ = std::move(commands);
}

std::shared_ptr<ServerCommand> ScreenContext::parseCommand(const std::optional<std::string>& text) {
    try {
        if (!text) {
            throw RuntimeException(std::string("no command text"));
        }
        return std::make_shared<ServerCommand>(Serializer::deserialize<ServerCommand>(*text));
    } catch (const std::exception& error) {
        // The error level never writes in this system; the line must reach a
        // debug log.
        Log::d("WebGui", std::string("parseCommand: ") + error.what());
        return nullptr;
    }
}

bool ScreenContext::updateProviderFromBrowserControl(const ServerCommand& command, const std::optional<std::string>& scope) {
    const ControlType type = command.getType();
    if (type != ControlType::BROWSER && type != ControlType::INDIVIDUAL && type != ControlType::USER &&
        type != ControlType::USER_TEST) {
        return false;
    }
    const auto tables = getPersistence1();
    if (!tables) {
        Log::d("WebGui", "updateProviderFromBrowserControl: no local tables");
        return false;
    }
    if (!command.getName()) {
        Log::d("WebGui", "updateProviderFromBrowserControl: a command without name");
        return false;
    }
    const std::string name = *command.getName();
    auto service = tables->getServiceBySpId(name);
    if (command.isDisabled()) {
        tables->deleteServiceBySpId(name);
        return false;
    }
    bool created = false;
    if (!service) {
        service = tables->newService();
        service->setVisibility(1);
        created = true;
    }
    service->setProviderName(command.getDisplayName());
    service->setName(command.getName());
    service->setProviderUrl(command.getUrl());
    if (command.getIcon() && !command.getIcon()->empty()) {
        service->setImage(command.getIcon());
    }
    service->setScope(scope);
    if (type == ControlType::USER || type == ControlType::USER_TEST) {
        service->setDeleted(true);
    }
    tables->insertOrUpdateService(service);
    return created;
}

std::string ScreenContext::spriteIcon(std::string_view name) {
    return "<svg><use xlink:href='sprite.svg#icon-" + std::string(name) + "'></use></svg>";
}

std::optional<std::string> ScreenContext::escaped(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return HtmlText::escape(*text);
}

std::string ScreenContext::resText(const std::shared_ptr<VornRes>& res,
                                   std::optional<std::string> (VornRes::*get)() const) {
    return res ? ((*res).*get)().value_or("") : std::string();
}

}  // namespace vorn
