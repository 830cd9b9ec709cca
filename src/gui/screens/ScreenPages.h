#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "env/DeviceInfo.h"
#include "env/VornBrowsingEntry.h"
#include "env/VornServiceRecord.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/FactorPrompts.h"
#include "gui/screens/MainPage.h"
#include "gui/screens/ScreenDialogs.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/TopBar.h"
#include "gui/tabs/TabControl.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The pages over the dialogs: the QR codes and picture keyboards
// (CodeScreens) and the local factors' prompts (FactorPrompts), which fill
// the open dialog's placeholders, and the page kit around every screen: the
// main page, the top bar and the tabs (MainPage, TopBar, TabStrip).
class ScreenPages : public ScreenDialogs {
public:
    // The 15 bytes of "PICTURE_DIVIDER" that separate the parts of a byte answer.
    static const Bytes& pictureDivider() { return CodeScreens::pictureDivider(); }
    void setSearchText(std::string text) override;
    void setSearchPosition(std::int32_t position) { topBar_.setSearchPosition(position); }
    std::shared_ptr<TabControl> getTabControl() const { return tabStrip_.getTabControl(); }
    void displayQRCode(const Text& qrText, std::function<void()> cancelAction) override;
    void hideQRCode() override;
    void startScan() override;
    // Where the typed text goes: here nowhere (no form), the binding hands it to its form.
    void takeCode(const std::string& text) override;
    CodeScreens& codes() { return codes_; }
    // For a new code (mode 1) of a user without a personal code, the hint
    // that one is made now comes first; either of its buttons leads on to
    // the keyboard, a close from outside ends the entry with none.
    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                  const Text& factorName, std::int32_t mode) override;
    OptBytes getReplicaStory(std::int32_t sizeA, std::int32_t sizeB, const std::vector<OptBytes>& pictures) override;
    OptBytes createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                const std::vector<OptBytes>& pictures) override;
    void htmlWaitingReplicaDialog(const Text& text, const OptBytes& story, VornScreenPort& workflow) override;
    FactorPrompts& prompts() { return prompts_; }
    std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorTechnologySelector(
        const Text& title, const Text& text, const Text& detail,
        const std::vector<LocalFactorTechnology>& technologies) override;
    OptBytes htmlBluetoothSelector() override;
    OptBytes htmlBluetoothConfirm(const Text& expectedDigest, const Text& title, const Text& text,
                                  const Text& factorName) override;
    // Bluetooth listening; nothing is found here (the binding listens).
    void initBtListening() override {}
    void destroyBtListening() override {}
    std::vector<std::shared_ptr<DeviceInfo>> getBtList() const override { return {}; }
    void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) override;
    std::int32_t htmlFingerprintTouchId(const Text& title, const Text& text, const Text& factorName) override;
    OptBytes htmlNfc(const Text& title, const Text& text, const Text& factorName) override;
    OptBytes verifyNfc() override { return std::nullopt; }
    void cancelVerifyNfc() override {}
    // The screen groups of the main page, the top bar and the tabs.
    MainPage& mainPage() { return mainPage_; }
    TopBar& topBar() { return topBar_; }
    TabStrip& tabStrip() { return tabStrip_; }
    // The bar on top of every page (TopBar::htmlTopBar).
    virtual std::string htmlTopBar();
    // The tab strip for a phone's layout (TabStrip).
    virtual std::string htmlTabsMobile();
    // The first screens of a new installation: a greeting, then the name of
    // the workspace to join (MainPage).
    virtual std::string htmlWelcome();
    virtual std::string htmlWorkspace();
    // The open dialog's markup with its first placeholder ("/*DIALOG_PF*/",
    // "/*DIALOG_REPLICA*/", "/*BTLIST*/") filled; "" without a dialog or
    // when building fails.
    virtual std::string updateDialog();
    // The browsing history and the saved tabs (TabStrip).
    virtual std::optional<std::string> findUrl(const std::string& text);
    virtual void addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                   const std::optional<std::string>& icon);
    std::shared_ptr<Tab> addTab();
    std::shared_ptr<Tab> selectTab(const std::string& index);
    std::shared_ptr<Tab> closeTab(const std::string& index);
    void browserForward();
    void browserBack();
    // The page events the platform binding fills in; nothing here.
    void displayLoading() override {}
    virtual void onPageFinished() {}
    void stopBrowserActions() override {}
    // The platform binding reloads, resp. bookmarks, the current page.
    void browserReload() override {}
    void browserBookmark() override {}
    std::string manageStyle() override;
    std::string manageJs() override;

private:
    CodeScreens codes_{context(), *this, *this, dialogs()};
    TabStrip tabStrip_{context(), *this, *this, dialogs(), runPages(), codes_};
    MainPage mainPage_{context(), *this, *this, dialogs(), tabStrip_};
    TopBar topBar_{context(), *this, *this, runPages(), tabStrip_};
    FactorPrompts prompts_{context(), *this, dialogs()};
};

}  // namespace vorn
