#pragma once

#include <string>

#include "gui/WebHost.h"

namespace vorn {

class WebGuiPrototype;

// The answers of the "vorndirective" scheme: the control page (the screen
// rendered at the moment of the request), the search panel and the page's
// assets, all from the user interface's memory. The first matching key of
// the address (anywhere in it, letter case counting) decides:
// "favicon" an empty answer; "style.css"; "vorn.js"; "jquery.js"; the four
// fonts; "sprite.svg"; ".jpg" ("bcg-home.jpg" image 0, "bcg-home-in.jpg"
// image 1, any other an empty JPEG answer); ".png" ("bcg-home-2.png" image 2);
// "vorn-search" the search panel; anything else the screen. Only the control
// view is answered; a content view's request is refused. Screens and the
// search panel are never cached, the assets may be.
class VornDirectiveScheme {
public:
    static WebHost::SchemeAnswer answer(WebGuiPrototype& gui, const WebHost::ViewId& view, const std::string& url);
};

}  // namespace vorn
