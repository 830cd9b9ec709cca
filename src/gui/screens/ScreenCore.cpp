// ScreenCore: the screen groups' hosts handed on to the shared context.
#include "gui/screens/ScreenCore.h"

#include "gui/screens/Prefs.h"

namespace vorn {

ScreenCore::ScreenCore() = default;

ScreenCore::~ScreenCore() = default;

void ScreenCore::setVornRes(std::shared_ptr<VornRes> res) { context().setVornRes(std::move(res)); }

std::shared_ptr<VornRes> ScreenCore::getVornRes() const { return context().getVornRes(); }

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

std::optional<std::string> ScreenCore::getDisplayName() const { return context().getDisplayName(); }

void ScreenCore::setDisplayName(std::optional<std::string> name) { context().setDisplayName(std::move(name)); }

std::optional<std::string> ScreenCore::getProviderName() const { return context().getProviderName(); }

void ScreenCore::setProviderName(std::optional<std::string> name) { context().setProviderName(std::move(name)); }

std::shared_ptr<VornProviderRecord> ScreenCore::getCurrentProvider() const { return context().getCurrentProvider(); }

void ScreenCore::setCurrentProvider(std::shared_ptr<VornProviderRecord> provider) {
    context().setCurrentProvider(std::move(provider));
}

std::shared_ptr<VornServiceRecord> ScreenCore::getCurrentService() const { return context().getCurrentService(); }

void ScreenCore::setCurrentService(std::shared_ptr<VornServiceRecord> service) {
    context().setCurrentService(std::move(service));
}

void ScreenCore::startAlerts() {
    initSoundPlay();
    initVibration();
}

void ScreenCore::stopAlerts() {
    cancelSoundPlay();
    cancelVibration();
}

std::shared_ptr<HtmlButton> ScreenCore::addButton(std::string text, std::int32_t answer, HtmlButton::Action action,
                                                  std::optional<std::string> css) {
    return context().addButton(std::move(text), answer, std::move(action), std::move(css));
}

std::shared_ptr<HtmlButton> ScreenCore::addMenuButton(std::string text, std::int32_t answer,
                                                      HtmlButton::Action action, std::optional<std::string> css) {
    return context().addMenuButton(std::move(text), answer, std::move(action), std::move(css));
}

std::shared_ptr<HtmlButton> ScreenCore::addPinButton(std::int32_t answer, std::optional<std::string> id,
                                                     OptBytes value, ButtonType type) {
    return context().addPinButton(answer, std::move(id), std::move(value), type);
}

std::shared_ptr<HtmlButton> ScreenCore::getButton(std::int32_t answer) const { return context().getButton(answer); }

std::shared_ptr<HtmlButton> ScreenCore::getPinButton(std::int32_t answer) const {
    return context().getPinButton(answer);
}

void ScreenCore::renewButtons() { context().renewButtons(); }

void ScreenCore::clearPinButtons() { context().clearPinButtons(); }

void ScreenCore::buttonsBuilt() { context().buttonsBuilt(); }

std::shared_ptr<HtmlButton> ScreenCore::pressedButton(std::int32_t answer, bool pin) const {
    return context().pressedButton(answer, pin);
}

std::string ScreenCore::createCancelButton(std::string text, HtmlButton::Action action) {
    return context().createCancelButton(std::move(text), std::move(action));
}

std::string ScreenCore::createBackButton(std::string text, HtmlButton::Action action) {
    return context().createBackButton(std::move(text), std::move(action));
}

std::string ScreenCore::getCatalogAddress() { return context().getCatalogAddress(); }

void ScreenCore::setCatalogHost(std::string host) { context().setCatalogHost(std::move(host)); }

std::string ScreenCore::getSupportAddress() const { return context().getSupportAddress(); }

std::string ScreenCore::getLicencesAddress() const { return context().getLicencesAddress(); }

void ScreenCore::setSupportHost(std::string host) { context().setSupportHost(std::move(host)); }

std::string ScreenCore::getWebSearchPrefix() const { return context().getWebSearchPrefix(); }

void ScreenCore::setWebSearchPrefix(std::string prefix) { context().setWebSearchPrefix(std::move(prefix)); }

std::string ScreenCore::res(std::optional<std::string> (VornRes::*getter)() const) const {
    return context().res(getter);
}

void ScreenCore::clearPageButtons() { context().clearPageButtons(); }

std::string ScreenCore::htmlCall(VornCommand command) { return ScreenContext::htmlCall(command); }

std::string ScreenCore::htmlCall(VornCommand command, std::string_view value) {
    return ScreenContext::htmlCall(command, value);
}

std::string ScreenCore::htmlHref(std::string_view url) { return ScreenContext::htmlHref(url); }

std::string ScreenCore::htmlImage(const Bytes& png, std::string_view css) {
    return ScreenContext::htmlImage(png, css);
}

std::string ScreenCore::htmlImage(const std::optional<std::string>& base64, std::string_view css) {
    return ScreenContext::htmlImage(base64, css);
}

void ScreenCore::keepButton(std::shared_ptr<HtmlButton> button) { context().keepButton(std::move(button)); }

std::string ScreenCore::renderPinButtons() { return context().renderPinButtons(); }

std::int32_t ScreenCore::setupStep() {
    const auto prefs = getPrefsRecord();
    return prefs ? prefs->getSetup() : 0;
}

}  // namespace vorn
