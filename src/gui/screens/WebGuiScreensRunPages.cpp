// WebGuiScreens: the pages around a run, handed to RunPages.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

// ---- the pages around a run (RunPages)











bool WebGuiScreens::endRun(const RunEnd& end) {
    noticeUntil_.store(0);  // the run it spoke of is over
    return runPages().endRun(end);
}

}  // namespace vorn
