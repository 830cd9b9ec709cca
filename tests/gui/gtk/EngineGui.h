#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "FakeTables.h"
#include "foundation/lang/VornRes.h"
#include "gui/screens/Prefs.h"
#include "gui/views/WebGuiViews.h"
#include "gui/gtk/GtkWebHost.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/run/Sleeper.h"

namespace vorn::test {

// Dialog pauses give the engine a turn instead of sleeping.
class YieldSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
};

// The screens with their real assets and texts, drawn in the host's control view.
inline std::shared_ptr<WebGuiViews> engineGui(const std::shared_ptr<GtkWebHost>& host,
                                            const std::shared_ptr<Prefs>& prefs) {
    auto gui = std::make_shared<WebGuiViews>(DirectoryResourceLoader(std::string(VORN_WEB_ASSETS_DIR)));
    gui->screens().context().setVornRes(
        VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
    gui->setPrefsRecord(prefs);
    gui->screens().context().setPersistence(std::make_shared<FakeTables>());
    gui->screens().dialogs().setDialogSleeper(std::make_shared<YieldSleeper>());
    gui->setHost(host);
    return gui;
}

// No callback of the engine may reach the screens once they are gone.
inline void releaseEngineGui(GtkWebHost& host, std::shared_ptr<WebGuiViews>& gui) {
    gui->screens().cleanup();
    host.setSchemeHandler(nullptr);
    host.setNavigationHandler(nullptr);
    host.setPageLoadedHandler(nullptr);
    host.runOnUiThreadAndWait([] {});
    gui.reset();
}

// Asks the control view's page until the script answers "y" (each question
// a round trip to the engine), at most 30 s.
inline bool waitForPage(GtkWebHost& host, const std::string& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (host.evaluate(std::string(WebHost::CONTROL_VIEW), "(" + condition + ") ? 'y' : 'n'") ==
            std::optional<std::string>("y")) {
            return true;
        }
    }
    return false;
}

}  // namespace vorn::test
