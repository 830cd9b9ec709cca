// WebGuiScreens: the top bar and the tabs handed to TopBar and TabStrip, and wipe.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/log/Log.h"

namespace vorn {

using webgui_detail::TAG;

// ---- the top bar (TopBar)



// ---- the tabs (TabStrip)











// ---- wipe

void WebGuiScreens::wipe() {
    // A std::exception from one step skips the steps after it and ends up in the log, not with the
    // caller.
    try {
        mainPage().setWorkspaceUrl(std::nullopt);
        setSearchText(std::string());
        setSearchPosition(0);
        context().setCurrentProvider(nullptr);
        context().setCurrentService(nullptr);
        // The preferences, commands, tables and tab set are each passed over when absent, and the
        // other steps still run.
        if (const auto prefs = getPrefsRecord()) {
            prefs->setSetup(0);
        }
        clearContentCache();
        if (const auto commands = getServerCommands()) {
            commands->getServerCommands().clear();
        }
        if (const auto tables = context().getPersistence1()) {
            tables->storeSessionEntries({});
            tables->wipeData();
        }
        context().setScreenType(VornCommand::WELCOME);
        context().setLastScreen(VornCommand::WELCOME);
        if (const auto tabs = getTabControl()) {
            // getTabs returns a copy, so closing tabs cannot upset this loop. A fresh tab opened
            // once the set runs empty is not in the copy, so it stays open.
            for (const auto& [key, tab] : tabs->getTabs()) {
                closeTab(key);
            }
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("wipe: ") + error.what());
    }
    // Outside the try block, so it also follows a failed wipe.
    refreshResources();
}

}  // namespace vorn
