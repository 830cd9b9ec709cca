// WebGuiScreens: the QR-code screens and the picture keyboards, handed to CodeScreens; the pin registry's markup.
#include "gui/screens/WebGuiScreens.h"

#include "foundation/text/HtmlText.h"

namespace vorn {

// ---- QR codes







// ---- picture keyboards and stories








// ---- what the code screens take of the others



}  // namespace vorn
