/*
 * Answers requests for the control page and its assets from the WebGuiPrototype that is passed in.
 * The address is tested against fixed keys in a fixed order, the first hit picks the getter, and
 * two small helpers turn text or stored bytes into an answer with a type and a cache mark. Nothing
 * is kept between calls, so the result depends on the view, the address and the state of the user
 * interface at that moment.
 */
#include "gui/VornDirectiveScheme.h"

#include <array>
#include <string_view>

#include "foundation/Log.h"
#include "foundation/LogRedact.h"
#include "gui/WebGuiPrototype.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "VornDirectiveScheme";

// A plain substring test, so a key also matches inside a query or a longer name; that is why the
// order of the tests in answer() matters.
bool has(const std::string& url, std::string_view key) { return url.find(key) != std::string::npos; }

WebHost::SchemeAnswer text(std::string_view mime, std::string_view body, bool noStore) {
    WebHost::SchemeAnswer answer;
    answer.mimeType = std::string(mime);
    answer.body.assign(body.begin(), body.end());
    answer.noStore = noStore;
    return answer;
}

WebHost::SchemeAnswer bytes(std::string_view mime, const Bytes* body) {
    WebHost::SchemeAnswer answer;
    answer.mimeType = std::string(mime);
    // A null pointer leaves the body as it was built, and the answer still goes out with its type.
    if (body) {
        answer.body = *body;
    }
    answer.noStore = false;
    return answer;
}

// Turns the exception for an index beyond the loaded files into a null pointer, which bytes()
// accepts.
const Bytes* entry(bool font, const WebGuiPrototype& gui, std::size_t index) {
    try {
        return font ? &gui.getFileFont(index) : &gui.getFileImg(index);
    } catch (const std::exception&) {
        return nullptr;  // not loaded: an empty answer
    }
}

}  // namespace

WebHost::SchemeAnswer VornDirectiveScheme::answer(WebGuiPrototype& gui, const WebHost::ViewId& view,
                                                  const std::string& url) {
    if (view != WebHost::CONTROL_VIEW) {
        Log::e(TAG, "refused for a content view: " + LogRedact::url(url));
        WebHost::SchemeAnswer refused;
        refused.refused = true;
        return refused;
    }
    if (has(url, "favicon")) {
        WebHost::SchemeAnswer empty;
        empty.noStore = false;
        return empty;
    }
    if (has(url, "style.css")) {
        return text("text/css", gui.getFileCss(), false);
    }
    if (has(url, "vorn.js")) {
        return text("text/javascript", gui.getFileJs().value_or(std::string()), false);
    }
    if (has(url, "jquery.js")) {
        return text("text/javascript", gui.getFilejQuery(), false);
    }
    // The place in this array is the index given to getFileFont, so it has to match the order in
    // which the fonts were added.
    static constexpr std::array<std::string_view, 4> kFonts = {"poppins_medium.ttf", "poppins_semibold.ttf",
                                                               "poppins_bold.ttf", "poppins_italic.ttf"};
    for (std::size_t i = 0; i < kFonts.size(); ++i) {
        if (has(url, kFonts[i])) {
            return bytes("font/ttf", entry(true, gui, i));
        }
    }
    if (has(url, "sprite.svg")) {
        return text("image/svg+xml", gui.getFileSprite(), false);
    }
    if (has(url, ".jpg")) {
        const Bytes* image = nullptr;
        if (has(url, "bcg-home.jpg")) {
            image = entry(false, gui, 0);
        }
        if (has(url, "bcg-home-in.jpg")) {
            image = entry(false, gui, 1);
        }
        return bytes("image/jpeg", image);
    }
    if (has(url, ".png")) {
        return bytes("image/png", has(url, "bcg-home-2.png") ? entry(false, gui, 2) : nullptr);
    }
    if (has(url, "vorn-search")) {
        return text("text/html", gui.htmlMainSearch(url), true);
    }
    return text("text/html", gui.renderScreen(), true);
}

}  // namespace vorn
