#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gui/views/WebHost.h"

namespace vorn {

class Screens;

// The answers of the "vorndirective" scheme: the control page (the screen
// rendered at the moment of the request), the search panel and the page's
// assets, all from the user interface's memory. The rows are tried in order,
// each on a key the address contains (letter case counting): "favicon" an
// empty answer without type; "style.css"; "vorn.js"; "jquery.js"; the four
// fonts; "sprite.svg"; ".jpg" ("bcg-home.jpg" image 0, "bcg-home-in.jpg"
// image 1, any other an empty JPEG answer); ".png" ("bcg-home-2.png" image
// 2, any other an empty PNG answer); "vorn-search" the search panel;
// anything else the screen. The asset rows look at the address without its
// query and fragment, so a search term naming an asset still gets the search
// panel; the search row sees the whole address, since the panel reads its
// query. Only the control view is answered; a content view's request is
// refused. Screens and the search panel are never cached, the assets may be.
class VornDirectiveScheme {
public:
    // What an address is answered with, in the order the rows are tried.
    enum class Content {
        NONE,  // an empty answer
        CSS,
        JS,
        JQUERY,
        FONT_0,
        FONT_1,
        FONT_2,
        FONT_3,
        SPRITE,
        IMAGE_0,
        IMAGE_1,
        IMAGE_2,
        SEARCH,
        SCREEN,
    };
    struct Route {
        Content content = Content::SCREEN;
        std::optional<std::string> mimeType;
        bool operator==(const Route&) const = default;
    };

    // The row that answers the address; decided on the text alone.
    static Route route(std::string_view url);

    static WebHost::SchemeAnswer answer(Screens& gui, const WebHost::ViewId& view, const std::string& url);

    // Whether a view may load the address: only this scheme, "http://" and
    // "https://" (exact letter case of the scheme, as the views hand them
    // over). Everything else, a launch address or a file path included, is
    // refused and never read as a file.
    static bool mayLoad(std::string_view url);
};

}  // namespace vorn
