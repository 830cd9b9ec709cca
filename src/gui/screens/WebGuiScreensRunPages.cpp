// WebGuiScreens: the pages around a run, handed to RunPages.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

// ---- the pages around a run (RunPages)

std::string WebGuiScreens::htmlWorking() { return runPages_.htmlWorking(); }

std::string WebGuiScreens::finishHeading() { return runPages_.finishHeading(); }

std::string WebGuiScreens::htmlFinish() { return runPages_.htmlFinish(); }

void WebGuiScreens::setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& /*picture*/,
                                   const Text& providerName, const Text& name, std::int32_t /*securityLevel*/,
                                   const Text& /*guiControl*/) {
    runPages_.setupDisplay(text, status, providerName, name);
}

void WebGuiScreens::authenticationFinished(const Text& guiControl) { runPages_.authenticationFinished(guiControl); }

void WebGuiScreens::signalReplicaUse(VornCoreMessageCode /*code*/) { runPages_.linkStarted(); }

void WebGuiScreens::cancelReplicaUse() { runPages_.linkEnded(); }

void WebGuiScreens::signalReplicaFinish() { runPages_.linkEnded(); }

void WebGuiScreens::displayOtherCodeWait(bool waiting) {
    if (!runPages_.otherCodeWait(waiting)) {
        return;
    }
    dialogs_.redrawRoomPicture();
    if (getScreenType() == VornCommand::AUTH) {
        refreshResources();
    }
}

bool WebGuiScreens::recallLink() { return runPages_.recallLink(); }

bool WebGuiScreens::endRun(const RunEnd& end) {
    noticeUntil_.store(0);  // the run it spoke of is over
    return runPages_.endRun(end);
}

}  // namespace vorn
