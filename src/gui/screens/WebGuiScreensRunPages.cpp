// WebGuiScreens: the pages around a run, handed to RunPages.
#include "gui/screens/WebGuiScreens.h"

#include <algorithm>

#include "gui/screens/WebGuiScreensInternal.h"
#include "core/records/BrowserControlSet.h"
#include "core/VornCoreChars.h"
#include "env/VornLocalTablesPort.h"
#include "gui/commands/ServerCommand.h"
#include "env/VornServiceRecord.h"
#include "foundation/lang/VornRes.h"
#include "foundation/log/Log.h"

namespace vorn {

using webgui_detail::TAG;

// ---- the pages around a run (RunPages)

bool WebGuiScreens::endRun(const RunEnd& end) {
    noticeUntil_.store(0);  // the run it spoke of is over
    const bool failed = runPages().endRun(end);
    if (failed) {
        forgetServicesOfGoneServers();
    }
    return failed;
}

// A failed run leaves the workspace as it found it: a failed link withdraws
// the identity the server made for it, and the commands that came with it;
// their services, set-up step and workspace go with them.
void WebGuiScreens::forgetServicesOfGoneServers() {
    const std::vector<std::string> brought = runPages().servicesBroughtByTheRun();
    std::vector<std::string> scopes;
    bool workspace = false;
    for (const auto& control : storedBrowserControls()) {
        if (const auto spid = control ? VornCoreChars::toUtf8(control->getBcSpid()) : std::nullopt) {
            scopes.push_back(*spid);
        }
        const auto command = control ? parseCommand(control->getBcValue()) : nullptr;
        workspace = workspace || (command && command->getType() == ControlType::WORKSPACE);
    }
    if (!workspace && mainPage().getWorkspaceUrl()) {
        // Its command went with the identity the failed link withdrew.
        mainPage().setWorkspaceUrl(std::nullopt);
    }
    bool dropped = false;
    if (const auto tables = brought.empty() ? nullptr : getPersistence1()) {
        for (const auto& name : brought) {
            const auto service = tables->getServiceBySpId(name);
            const auto scope = service ? service->getScope() : std::nullopt;
            if (service && (!scope || std::find(scopes.begin(), scopes.end(), *scope) == scopes.end())) {
                Log::d(TAG, "a failed run's service without its server goes: " + name);
                tables->deleteServiceBySpId(name);
                dropped = true;
            }
        }
    }
    if (dropped) {
        readServerCommands();
        invokeLater([this] {
            if (const auto tables = getPersistence1()) {
                tables->storeServices(getSyncServer());
            }
        });
    }
}

}  // namespace vorn
