#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/VornProviderRecord.h"
#include "env/VornServiceRecord.h"
#include "gui/pages/HtmlButton.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/FactorPrompts.h"
#include "gui/screens/MainPage.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/TopBar.h"
#include "gui/screens/VornCommand.h"
#include "gui/screens/WebAssets.h"
#include "gui/screens/WebGuiBase.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The floor of the screens: what the screen groups' hosts ask of the shared
// state (the GUI lock, the screen state, the button registries, the text
// table and the markup kit, the addresses and the web assets), handed on to
// the ScreenContext the base holds.
//
// It takes on the `Host` of each screen group that still has one, and
// ScreenFlow, so that the level of the chain that owns a function (this one,
// the dialogs', the pages' or the facade) fills it in once for every group
// that asks for it.
class ScreenCore : public WebGuiBase, protected ScreenFlow, protected MainPage::Host, protected TopBar::Host,
                   protected TabStrip::Host, protected RunPages::Host, protected CodeScreens::Host,
                   protected DialogDesk::Host, protected FactorPrompts::Host {
public:
    ScreenCore();
    ~ScreenCore() override;

    std::recursive_mutex& guiMutex() const { return context().guiMutex(); }
    void refreshResources() override {}
    void setVornRes(std::shared_ptr<VornRes> res) override;
    std::shared_ptr<VornRes> getVornRes() const override;
    // The settings record's name, colour and level (a new record's without one).
    VornGuiPrefs getPrefs() override;
    // The settings record (the binding's); none here.
    std::shared_ptr<Prefs> getPrefsRecord() override { return nullptr; }
    // The record's set-up step (0 without a record).
    std::int32_t setupStep() override;

    // ---- what the groups' hosts ask of the base and of the levels above
    void setScreen(std::optional<VornCommand> screen) override = 0;
    void cleanButtons() override = 0;
    std::optional<std::string> getAnswerStr() const override = 0;
    std::shared_ptr<ServerCommands> getServerCommands() override { return WebGuiBase::getServerCommands(); }
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStore() override { return WebGuiBase::holdStore(); }
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStoreAtOnce() override { return WebGuiBase::holdStoreAtOnce(); }

    // ---- screen state, buttons, addresses, web assets and markup: the
    // context's (ScreenContext says what each does), for callers of the screens
    VornCommand getScreenType() const { return context().getScreenType(); }
    VornCommand getLastScreen() const { return context().getLastScreen(); }
    void setLastScreen(VornCommand screen) { context().setLastScreen(screen); }
    std::optional<std::string> getDisplayName() const;
    void setDisplayName(std::optional<std::string> name);
    std::optional<std::string> getProviderName() const;
    void setProviderName(std::optional<std::string> name);
    std::shared_ptr<VornProviderRecord> getCurrentProvider() const;
    void setCurrentProvider(std::shared_ptr<VornProviderRecord> provider);
    std::shared_ptr<VornServiceRecord> getCurrentService() const;
    void setCurrentService(std::shared_ptr<VornServiceRecord> service);

    std::shared_ptr<HtmlButton> addButton(std::string text, std::int32_t answer, HtmlButton::Action action,
                                          std::optional<std::string> css);
    std::shared_ptr<HtmlButton> addMenuButton(std::string text, std::int32_t answer, HtmlButton::Action action,
                                              std::optional<std::string> css);
    std::shared_ptr<HtmlButton> addPinButton(std::int32_t answer, std::optional<std::string> id, OptBytes value,
                                             ButtonType type);
    std::shared_ptr<HtmlButton> getButton(std::int32_t answer) const;
    std::shared_ptr<HtmlButton> getPinButton(std::int32_t answer) const;
    std::string createCancelButton(std::string text, HtmlButton::Action action);
    std::string createBackButton(std::string text, HtmlButton::Action action);
    std::string renderPinButtons();

    std::string getVornDirective() { return ScreenContext::getVornDirective(); }
    virtual std::string getCatalogAddress();
    void setCatalogHost(std::string host);
    std::string getSupportAddress() const;
    std::string getLicencesAddress() const;
    void setSupportHost(std::string host);
    std::string getWebSearchPrefix() const;
    void setWebSearchPrefix(std::string prefix);

    WebAssets& assets() { return context().assets(); }
    const WebAssets& assets() const { return context().assets(); }
    virtual std::string getFontResource(const std::string& /*name*/) { return std::string(); }
    virtual std::string getCsstResource(const std::string& /*name*/) { return std::string(); }

    std::string htmlCall(VornCommand command);
    std::string htmlCall(VornCommand command, std::string_view value);
    std::string htmlHref(std::string_view url);
    std::string htmlImage(const Bytes& png, std::string_view css);
    std::string htmlImage(const std::optional<std::string>& base64, std::string_view css);

    // ---- the alert that calls the user's attention to a question; nothing here
    virtual void initSoundPlay() {}
    virtual void initVibration() {}
    virtual void cancelSoundPlay() {}
    virtual void cancelVibration() {}

protected:
    // The context's, for the levels above.
    std::string res(std::optional<std::string> (VornRes::*getter)() const) const;
    void clearPageButtons();
    void renewButtons();
    void buttonsBuilt();
    void clearPinButtons();
    std::shared_ptr<HtmlButton> pressedButton(std::int32_t answer, bool pin) const;
    void keepButton(std::shared_ptr<HtmlButton> button);
    void startAlerts() override;
    void stopAlerts() override;
    void setScreenType(VornCommand screen) { context().setScreenType(screen); }
};

}  // namespace vorn
