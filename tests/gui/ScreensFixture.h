#pragma once

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "FakeTables.h"
#include "ScriptedUser.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/run/Sleeper.h"

namespace vorn::test {

// A dialog's poll that only lets the other threads run.
class YieldSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
};

// The screens over a headless host with the real assets and texts, and a
// user in front of them.
class ScreensFixture : public ::testing::Test {
protected:
    ScreensFixture()
        : assets(std::string(VORN_WEB_ASSETS_DIR)), gui(std::make_shared<WebGuiViews>(assets)),
          host(std::make_shared<HeadlessWebHost>(1000)), user(*host) {
        gui->screens().context().setVornRes(
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        gui->screens().context().setPersistence(tables);
        auto prefs = std::make_shared<Prefs>();
        prefs->setSetup(2);
        gui->setPrefsRecord(prefs);
        gui->screens().dialogs().setDialogSleeper(std::make_shared<YieldSleeper>());
        gui->setHost(host);
        host->addContentView("0");
    }
    ~ScreensFixture() override { gui->close(); }

    // Runs a call that waits on the user, on a thread of its own.
    template <class F>
    auto background(F call) {
        return std::async(std::launch::async, std::move(call));
    }
    std::string res(std::optional<std::string> (VornRes::*getter)() const) {
        return (*gui->screens().context().getVornRes().*getter)().value_or(std::string());
    }

    DirectoryResourceLoader assets;
    std::shared_ptr<FakeTables> tables = std::make_shared<FakeTables>();
    std::shared_ptr<WebGuiViews> gui;
    std::shared_ptr<HeadlessWebHost> host;
    ScriptedUser user;
};

}  // namespace vorn::test
