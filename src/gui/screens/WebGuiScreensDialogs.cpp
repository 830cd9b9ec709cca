// WebGuiScreens: the port's dialogs and prompts, handed to DialogDesk and FactorPrompts.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

using webgui_detail::TAG;

// ---- what every group takes of the screens



// ---- the questions and cards (DialogDesk)


















// ---- the prompts of the local factors (FactorPrompts)







}  // namespace vorn
