// ScreenCore: the screen state, the button registries, the markup kit and the addresses every screen group is handed.
#include "gui/screens/ScreenCore.h"

#include <algorithm>

#include "gui/screens/Prefs.h"
#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/text/Base64.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

using webgui_detail::TAG;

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

ScreenCore::ScreenCore() = default;

ScreenCore::~ScreenCore() = default;

void ScreenCore::setVornRes(std::shared_ptr<VornRes> res) {
    std::lock_guard lock(guiMutex_);
    vornRes_ = std::move(res);
}

std::shared_ptr<VornRes> ScreenCore::getVornRes() const {
    std::lock_guard lock(guiMutex_);
    return vornRes_;
}

VornGuiPrefs ScreenCore::getPrefs() {
    const auto record = getPrefsRecord();
    const Prefs fresh;
    const Prefs& prefs = record ? *record : fresh;
    VornGuiPrefs out;
    out.appName = prefs.getAppName();
    out.realColor = prefs.getRealColor();
    out.securityLevel = prefs.getSecurityLevel();
    return out;
}

std::optional<std::string> ScreenCore::getDisplayName() const {
    std::lock_guard lock(guiMutex_);
    return displayName_;
}

void ScreenCore::setDisplayName(std::optional<std::string> name) {
    std::lock_guard lock(guiMutex_);
    displayName_ = std::move(name);
}

std::optional<std::string> ScreenCore::getProviderName() const {
    std::lock_guard lock(guiMutex_);
    return providerName_;
}

void ScreenCore::setProviderName(std::optional<std::string> name) {
    std::lock_guard lock(guiMutex_);
    providerName_ = std::move(name);
}

std::shared_ptr<VornProviderRecord> ScreenCore::getCurrentProvider() const {
    std::lock_guard lock(guiMutex_);
    return currentProvider_;
}

void ScreenCore::setCurrentProvider(std::shared_ptr<VornProviderRecord> provider) {
    std::lock_guard lock(guiMutex_);
    currentProvider_ = std::move(provider);
}

std::shared_ptr<VornServiceRecord> ScreenCore::getCurrentService() const {
    std::lock_guard lock(guiMutex_);
    return currentService_;
}

void ScreenCore::setCurrentService(std::shared_ptr<VornServiceRecord> service) {
    std::lock_guard lock(guiMutex_);
    currentService_ = std::move(service);
}

void ScreenCore::startAlerts() {
    initSoundPlay();
    initVibration();
}

void ScreenCore::stopAlerts() {
    cancelSoundPlay();
    cancelVibration();
}

std::shared_ptr<HtmlButton> ScreenCore::addButton(std::string text, std::int32_t answer,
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

std::shared_ptr<HtmlButton> ScreenCore::addMenuButton(std::string text, std::int32_t answer,
                                                           HtmlButton::Action action, std::optional<std::string> css) {
    auto button = addButton(std::move(text), answer, std::move(action), std::move(css));
    button->setType(ButtonType::NAVIGATION);
    return button;
}

std::shared_ptr<HtmlButton> ScreenCore::addPinButton(std::int32_t answer, std::optional<std::string> id,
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

std::shared_ptr<HtmlButton> ScreenCore::getButton(std::int32_t answer) const {
    std::lock_guard lock(guiMutex_);
    for (const auto& button : buttons_) {
        if (button->getAnswer() == answer) {
            return button;
        }
    }
    return nullptr;
}

std::shared_ptr<HtmlButton> ScreenCore::getPinButton(std::int32_t answer) const {
    std::lock_guard lock(guiMutex_);
    for (const auto& button : pinButtons_) {
        if (button->getAnswer() == answer) {
            return button;
        }
    }
    return nullptr;
}

void ScreenCore::renewButtons() {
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

void ScreenCore::clearPinButtons() {
    std::lock_guard lock(guiMutex_);
    pinButtons_.clear();
}

void ScreenCore::buttonsBuilt() {
    std::lock_guard lock(guiMutex_);
    renewing_ = false;
    shownButtons_.clear();
    shownPinButtons_.clear();
}

std::shared_ptr<HtmlButton> ScreenCore::pressedButton(std::int32_t answer, bool pin) const {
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

std::string ScreenCore::createCancelButton(std::string text, HtmlButton::Action action) {
    return addButton(std::move(text), 0, std::move(action), std::string())->html();
}

std::string ScreenCore::createBackButton(std::string /*text*/, HtmlButton::Action action) {
    HtmlButton::Action task;
    if (action) {
        task = [action = std::move(action)]() { action(); };
    }
    auto button = addButton(std::string(), 0, std::move(task), std::string("app-button "));
    button->setIcon(TrustedMarkup::spriteIcon("chevron-left"));
    return button->html();
}

std::string ScreenCore::getCatalogAddress() {
    std::lock_guard lock(guiMutex_);
    return "https://" + catalogHost_ + "/workspace/find?name=";
}

void ScreenCore::setCatalogHost(std::string host) {
    std::lock_guard lock(guiMutex_);
    catalogHost_ = std::move(host);
}

std::string ScreenCore::getSupportAddress() const {
    std::lock_guard lock(guiMutex_);
    return supportHost_ + "/support";
}

std::string ScreenCore::getLicencesAddress() const {
    std::lock_guard lock(guiMutex_);
    return supportHost_ + "/licences.html";
}

void ScreenCore::setSupportHost(std::string host) {
    std::lock_guard lock(guiMutex_);
    supportHost_ = std::move(host);
}

std::string ScreenCore::getWebSearchPrefix() const {
    std::lock_guard lock(guiMutex_);
    return webSearchPrefix_;
}

void ScreenCore::setWebSearchPrefix(std::string prefix) {
    std::lock_guard lock(guiMutex_);
    webSearchPrefix_ = std::move(prefix);
}

std::int64_t ScreenCore::now() const { return ContentAddresses::now(); }

std::string ScreenCore::res(std::optional<std::string> (VornRes::*getter)() const) const {
    const auto table = getVornRes();
    if (!table) {
        return std::string();
    }
    return HtmlText::escape(((*table).*getter)().value_or(std::string()));
}

void ScreenCore::clearPageButtons() {
    std::lock_guard lock(guiMutex_);
    buttons_.clear();
}



std::string ScreenCore::htmlCall(VornCommand command) {
    return " onclick='callVorn(\"" + getVornDirective() + "?command=" + command.toString() +
           "\"); return true;' ";
}

std::string ScreenCore::htmlCall(VornCommand command, std::string_view value) {
    return " onclick='event.stopPropagation(); callVorn(\"" + getVornDirective() + "?command=" + command.toString() +
           "&VALUE=" + HtmlText::handlerString(HtmlText::queryValue(value)) + "\"); return true;' ";
}

std::string ScreenCore::htmlHref(std::string_view url) {
    std::optional<std::string> target = HtmlText::httpUrl(url);
    if (!target && !namesScheme(url)) {
        // A host without scheme loads over https all the same.
        target = HtmlText::httpUrl("https://" + std::string(url));
    }
    return " href='https://load?" + HtmlText::escape(target.value_or(std::string())) + "' ";
}

std::string ScreenCore::htmlImage(const Bytes& png, std::string_view css) {
    return "<img class='" + HtmlText::escape(css) + "' src='data:image/png;base64," + Base64::encode(png) + "' />";
}

std::string ScreenCore::htmlImage(const std::optional<std::string>& base64, std::string_view css) {
    return "<img class='" + HtmlText::escape(css) + "' src='data:image/png;base64," +
           HtmlText::base64(base64.value_or(std::string())) + "' />";
}


void ScreenCore::keepButton(std::shared_ptr<HtmlButton> button) {
    std::lock_guard lock(guiMutex_);
    buttons_.push_back(std::move(button));
}

std::string ScreenCore::renderPinButtons() {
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

std::int32_t ScreenCore::setupStep() {
    const auto prefs = getPrefsRecord();
    return prefs ? prefs->getSetup() : 0;
}

}  // namespace vorn
