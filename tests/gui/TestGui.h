#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FakeTables.h"
#include "TestBinding.h"
#include "core/records/BrowserControlSet.h"
#include "gui/screens/MainMenuParts.h"
#include "gui/screens/Prefs.h"
#include "gui/screens/Screens.h"
#include "platform/run/FakeClock.h"

namespace vorn::test {

// The main menu's parts as marked elements (stateless, so one serves every
// screens object).
class MarkedMenuParts : public MainMenuParts {
public:
    std::string htmlMainMenuBookmark() override { return "<nav id='test-bookmarks'></nav>"; }
    std::string htmlMainMenuIcons() override { return "<nav id='test-icons'></nav>"; }
    std::string htmlMainMenuEmpty() override { return "<nav id='test-empty'></nav>"; }
    static MarkedMenuParts& shared() {
        static MarkedMenuParts parts;
        return parts;
    }
};

// The screen generator with its screens' hooks replaced by marked elements,
// so a page shows which hook wrote which part. It records page loads and
// counts refreshes; a test can wait for the next refresh without sleeping.
class TestGui : public TestBinding, public Screens {
public:
    TestGui() : TestBinding(static_cast<Screens&>(*this)), Screens(static_cast<ScreenBinding&>(*this)), prefs_(std::make_shared<Prefs>()), tables_(std::make_shared<FakeTables>()) {
        prefs_->setSetup(2);
        context().setPersistence(tables_);
        mainPage().setMenuParts(&MarkedMenuParts::shared());
    }
    ~TestGui() override { close(); }

    // Closes the open dialog and joins the background tasks. A task calls
    // the screens' hooks: every class below this one calls close() in its
    // destructor, as its own part is gone before the next one's runs.
    void close() {
        cancelDialogs();
        context().shutdown();
    }

    // ---- hooks
    std::string htmlTopBar() override { return "<header id='test-top-bar'></header>"; }
    std::string htmlWelcome() override { return "<section id='test-welcome'><h1>Hello</h1></section>"; }
    std::string htmlWorkspace() override { return "<section id='test-workspace'></section>"; }
    std::string htmlSettings() override { return "<section id='test-settings'></section>"; }
    std::string htmlTabsMobile() override { return "<section id='test-tabs-mobile'></section>"; }
    std::string htmlWorking() override { return "<section id='test-working'></section>"; }
    std::string htmlFinish() override { return "<section id='test-finish'></section>"; }
    std::string htmlUBCDialog() override { return "<section id='test-ubc'></section>"; }
    std::shared_ptr<Prefs> getPrefsRecord() override { return prefs_; }
    std::optional<std::string> getMyVornAddress() override { return home; }
    std::optional<std::string> findUrl(const std::string& text) override {
        return text == "mail" ? std::optional<std::string>("https://mail.example/") : std::nullopt;
    }
    void cancelSoundPlay() override { ++alertsStopped; }

    void refreshResources() override {
        {
            std::lock_guard lock(refreshMutex_);
            ++refreshes_;
            refreshScreens_.push_back(context().getScreenType());
        }
        refreshed_.notify_all();
    }
    void loadPage(const std::string& url) override {
        loads.push_back(url);
        Screens::loadPage(url);
    }

    // Waits until the refresh count passes `seen`; the count then.
    int waitForRefreshAfter(int seen) {
        std::unique_lock lock(refreshMutex_);
        refreshed_.wait(lock, [&] { return refreshes_ > seen; });
        return refreshes_;
    }
    int refreshes() const {
        std::lock_guard lock(refreshMutex_);
        return refreshes_;
    }
    // The screen each refresh was asked on, in order.
    std::vector<VornCommand> refreshScreens() const {
        std::lock_guard lock(refreshMutex_);
        return refreshScreens_;
    }

    // ---- the screens' dialogs and the browser's operations, not drawn here
    void setupDisplay(const Text&, std::optional<VornProcessStatus>, const Text&, const Text&, const Text&,
                      std::int32_t, const Text&) override {}
    void authenticationFinished(const Text&) override {}
    void displayWarning(const Text&, const Text&, const Text&) override {}
    void displayNonBlockingDialog(const Text&, const Text&) override {}
    void displayIconBlockingDialog(const Text&, const Text&) override {}
    void displayBlockingHtmlDialog(const Text&) override {}
    void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>&) override {}
    void hideDialog() override {}
    void hideQRCode() override {}
    void htmlWaitingReplicaDialog(const Text&, const OptBytes&, VornScreenPort&) override {}
    void displayQRCode(const Text&, std::function<void()>) override {}
    void storeProvider(const std::shared_ptr<VornProviderRecord>&, const OptBytes&) override {}
    void wipe() override {}
    void clearContentCache() override {}

    // Services the main page finds in the tables.
    void addService(const std::string& name) {
        auto service = std::make_shared<VornServiceRecord>();
        service->setName(name);
        tables_->insertOrUpdateService(service);
    }
    FakeTables& tables() { return *tables_; }

    // Closes whatever dialog is open, so waiting threads end.
    void cancelDialogs() { dialogs().setDialog(std::nullopt); }

    Prefs& prefs() { return *prefs_; }
    std::optional<std::string> home = std::string("home.example");
    std::vector<std::string> loads;
    int alertsStopped = 0;
    std::vector<std::shared_ptr<BrowserControlSet>> controls;

protected:
    std::vector<std::shared_ptr<BrowserControlSet>> storedBrowserControls() override { return controls; }

private:
    std::shared_ptr<Prefs> prefs_;
    std::shared_ptr<FakeTables> tables_;
    mutable std::mutex refreshMutex_;
    std::condition_variable refreshed_;
    int refreshes_ = 0;
    std::vector<VornCommand> refreshScreens_;
};

// The installed monotonic clock is a fake one while this lives.
class FakeClockScope {
public:
    explicit FakeClockScope(std::int64_t start = 1000) : clock(std::make_shared<FakeClock>(start)) {
        Clock::ref.set(clock);
    }
    ~FakeClockScope() { Clock::ref.set(nullptr); }
    FakeClockScope(const FakeClockScope&) = delete;
    FakeClockScope& operator=(const FakeClockScope&) = delete;
    void advance(std::int64_t millis) { clock->advance(millis); }

    std::shared_ptr<FakeClock> clock;
};

}  // namespace vorn::test
