#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/forms/AppFormController.h"
#include "app/forms/LoginRunner.h"
#include "app/forms/MainController.h"
#include "gui/views/MainFormPort.h"
#include "gui/tabs/TabViewBinding.h"
#include "gui/views/WebLayout.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class Command;
class Container;
class CustomBrowserComponent;
class IQRNativeCalls;
class Tab;
class VornRes;
class WebGuiViews;
class WebHost;

// The controller of the main form "HtmlForm": the control view (every
// screen) on top and the content view of the selected tab below, one per tab,
// all views of the installed web host. It sizes the two views, loads pages
// and page texts into them, makes, shows and destroys the tabs' views, and is
// where a request to authenticate enters: a scanned code, the kept launch URL
// or a typed address each start one login, which the process's
// `LoginRunner` runs on a thread of its own.
//
// Threads: lifecycle hooks on the dispatch thread; view and tab operations
// from any thread, their work always on the dispatch thread (at once when
// called there, else queued; only operations with a result wait).
class HtmlFormController : public AppFormController,
                           public MainController::ActionListener,
                           public MainController::LoginButtonHandler,
                           public MainFormPort,
                           public TabViewBinding {
public:
    static constexpr const char* TAG = "HtmlFormController";
    static constexpr const char* FORM_NAME = "HtmlForm";
    static constexpr const char* QR_KEY = "QRKey";

    HtmlFormController();
    ~HtmlFormController() override;

    // Both views send it: a mobile browser's text, "KELMAR;" and the
    // application's version.
    static const std::string& userAgent();

    // ---- lifecycle
    void beforeShow() override;
    void afterShow() override;
    void onExit() override;
    bool allowBackFrom() override { return false; }
    void resetCenterArea() override;
    void initLoginArea(const std::shared_ptr<Container>& loginTab);
    void onResume() override;

    // ---- the two views
    void setLargeControl() override;
    void setMediumControl() override;
    void setSmallControl() override;
    void displayBrowserContent() override;
    void hideBrowserContent() override;
    void hideBrowserControl() override;
    void setControlUrl(const std::string& url);
    void setControlHtml(const std::string& html);
    void setContentUrl(const std::string& url);
    void setContentHtml(const std::string& html);
    void evaluateSecure() {}
    void onContentLoading() {}
    std::optional<std::string> getContentUrl() const;
    std::optional<std::string> getContentTitle() const;
    void executeScript(const std::string& script);
    void clearContentCache();
    void browserReload();
    OptBytes getContentCertificate() const;
    // The layout last given to the views, and the height the form leaves them.
    WebLayout getLayout() const;
    std::int32_t formHeight() const;
    std::shared_ptr<CustomBrowserComponent> getContent() const;

    // ---- tabs
    void addTab(const std::shared_ptr<Tab>& tab) override;
    void selectTab(const std::shared_ptr<Tab>& tab) override;
    void closeTab(const std::shared_ptr<Tab>& tab) override;
    std::shared_ptr<CustomBrowserComponent> createContent(const std::string& tabId);

    // ---- scanning and logins
    void startScan() override;
    void stopScan() override;
    void takeCode(const std::string& text) override;
    void loginButtonCmd() override;
    void ifScanningRelease();
    // Stops a running scan (the application's stop and destroy).
    static void stopRunningScan();
    // Starts the kept launch URL, taking it from the keeper.
    void handlePush();
    // Starts a login on the process's runner (LoginRunner::start): one at a
    // time on every channel, refused with the screens' notice while one runs.
    void processLogin(std::string_view url, bool qr);
    void processLogin(std::shared_ptr<SecretText> url, bool qr);

    // The process's logins, as the program's end and the tests see them.
    using LoginOutcome = LoginRunner::Outcome;
    using LoginObserver = LoginRunner::Observer;
    // Hears of every login's end on its thread. None removes it.
    static void setLoginObserver(LoginObserver observer);
    // Waits until every login thread started by processLogin has ended (tests, the end).
    static void joinLogins();
    static std::int32_t runningLogins();

private:
    void scan(std::shared_ptr<IQRNativeCalls> qr);
    void handleOpeningScan(const std::shared_ptr<Container>& scanner);
    void handleNativeScan(const std::shared_ptr<IQRNativeCalls>& qr, const std::shared_ptr<Container>& scanner);
    // A code's text, read from a picture or typed: a launch text starts its
    // run (one at a time), anything else says so and starts nothing.
    void takeScannedText(const std::string& text);
    // A picture that starts nothing says why (no code, or a code that is no
    // launch text), back on the screen the scan started from.
    void refuseScan(std::optional<std::string> (VornRes::*reason)() const);
    void finishScanner(const std::shared_ptr<Container>& scanner, const std::shared_ptr<Container>& preview,
                       const std::shared_ptr<Command>& cancel);
    void pageLoaded(const std::shared_ptr<CustomBrowserComponent>& view, const std::string& url);
    // The view's load failed; resp. its page's title changed.
    void pageFailed(const std::shared_ptr<CustomBrowserComponent>& view);
    void pageTitled(const std::shared_ptr<CustomBrowserComponent>& view, const std::string& title);
    static std::shared_ptr<Tab> tabOf(WebGuiViews& web, const CustomBrowserComponent& view);
    // Moves the layout on the dispatch thread and hands it to the views.
    void changeLayout(void (WebLayout::*change)(), const char* line);
    void pushLayout();
    std::shared_ptr<Container> findContainer(const std::string& name) const;
    std::shared_ptr<WebGuiViews> gui() const;
    std::weak_ptr<HtmlFormController> weakSelf();

    const std::string name_;
    std::shared_ptr<WebHost> host_;
    std::shared_ptr<Component> control_;
    mutable std::mutex mutex_;  // content_, layout_, cancel_
    std::shared_ptr<CustomBrowserComponent> content_;
    WebLayout layout_;
    std::shared_ptr<Command> cancel_;
    std::shared_ptr<Container> camera_;
    std::atomic<bool> resumed_{false};
};

}  // namespace vorn
