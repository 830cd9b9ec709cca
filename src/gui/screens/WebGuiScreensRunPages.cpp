// WebGuiScreens: the pages around a run, handed to RunPages.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "core/records/BrowserControlSet.h"
#include "env/VornLocalTablesPort.h"
#include "gui/commands/ServerCommand.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

// ---- the pages around a run (RunPages)

bool WebGuiScreens::endRun(const RunEnd& end) {
    noticeUntil_.store(0);  // the run it spoke of is over
    return runPages().endRun(end);
}

// A failed link withdrew the identity the server made for it, with the
// commands that came with it (the workflow dropped their services): the
// set-up step follows the commands left, and the workspace goes with its own.
void WebGuiScreens::browserControlsWithdrawn(const OptChars& /*spId*/) {
    readServerCommands();
    bool workspace = false;
    for (const auto& control : storedBrowserControls()) {
        const auto command = control ? ScreenContext::parseCommand(control->getBcValue()) : nullptr;
        workspace = workspace || (command && command->getType() == ControlType::WORKSPACE);
    }
    if (!workspace && mainPage().getWorkspaceUrl()) {
        mainPage().setWorkspaceUrl(std::nullopt);
    }
    invokeLater([this] {
        if (const auto tables = context().getPersistence1()) {
            tables->storeServices(getSyncServer());
        }
    });
}

}  // namespace vorn
