#pragma once

// The screens of the GUI targets: the web interface over a headless host,
// in memory, touched only on the host's thread.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/gui/FakeTables.h"
#include "core/records/BrowserControlSet.h"
#include "foundation/lang/LangTables.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/screens/Prefs.h"
#include "gui/views/WebGuiViews.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/run/Sleeper.h"

namespace vorn::fuzz {

inline void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Every text is its key.
class KeyTexts : public VornRes {
public:
    KeyTexts() : VornRes(std::make_shared<LangTables>()) {}
    std::optional<std::string> get(std::string_view key) const override { return std::string(key); }
};

class NoSleep : public Sleeper {
public:
    void sleepMillis(std::int64_t) override {}
};

// The stored browser controls are the given ones.
class RigControls : public Screens {
public:
    using Screens::Screens;
    std::vector<std::shared_ptr<BrowserControlSet>> controls;

protected:
    std::vector<std::shared_ptr<BrowserControlSet>> storedBrowserControls() override { return controls; }
};

// Background tasks are dropped, so a run stays on the host's thread and
// nothing waits on a user.
class RigScreens : public WebGuiViews {
public:
    explicit RigScreens(const ResourceLoader& resources)
        : WebGuiViews(resources, [](ScreenBinding& binding) { return std::make_unique<RigControls>(binding); }) {}
    void invokeLater(std::function<void()>) override {}
    std::vector<std::shared_ptr<BrowserControlSet>>& controls() {
        return static_cast<RigControls&>(screens()).controls;
    }
};

struct ScreensRig {
    ScreensRig() {
        gui->screens().context().setVornRes(std::make_shared<KeyTexts>());
        gui->screens().context().setPersistence(std::make_shared<test::FakeTables>());
        gui->setPrefsRecord(prefs);
        gui->screens().dialogs().setDialogSleeper(std::make_shared<NoSleep>());
    }
    // The host stops before the screens go, so no late page reaches them.
    ~ScreensRig() {
        onUi([this] { gui->screens().cleanup(); });
        onUi([] {});
        gui->setHost(nullptr);
        host.reset();
        gui.reset();
    }
    ScreensRig(const ScreensRig&) = delete;
    ScreensRig& operator=(const ScreensRig&) = delete;

    // Binds the views; from here on the screens are touched through onUi.
    void bind() { gui->setHost(host); }
    void onUi(const std::function<void()>& task) { host->runOnUiThreadAndWait(task); }
    std::string contentView() { return host->currentContentView().value_or(std::string("0")); }

    MemoryResourceLoader noAssets;
    std::shared_ptr<RigScreens> gui = std::make_shared<RigScreens>(noAssets);
    std::shared_ptr<HeadlessWebHost> host = std::make_shared<HeadlessWebHost>(1000);
    std::shared_ptr<Prefs> prefs = std::make_shared<Prefs>();
};

}  // namespace vorn::fuzz
