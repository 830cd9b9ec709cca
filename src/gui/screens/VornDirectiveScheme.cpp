#include "gui/screens/VornDirectiveScheme.h"

#include <array>
#include <exception>

#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "gui/screens/Screens.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "VornDirectiveScheme";

bool has(std::string_view url, std::string_view key) { return url.find(key) != std::string_view::npos; }

// The address up to its query or fragment.
std::string_view withoutQuery(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

VornDirectiveScheme::Route row(VornDirectiveScheme::Content content, std::optional<std::string> mime) {
    return VornDirectiveScheme::Route{content, std::move(mime)};
}

WebHost::SchemeAnswer text(const std::optional<std::string>& mime, std::string_view body, bool noStore) {
    WebHost::SchemeAnswer answer;
    answer.mimeType = mime;
    answer.body.assign(body.begin(), body.end());
    answer.noStore = noStore;
    return answer;
}

WebHost::SchemeAnswer bytes(const std::optional<std::string>& mime, const Bytes* body) {
    WebHost::SchemeAnswer answer;
    answer.mimeType = mime;
    if (body) {
        answer.body = *body;
    }
    answer.noStore = false;
    return answer;
}

const Bytes* entry(bool font, const Screens& gui, std::size_t index) {
    try {
        return font ? &gui.context().assets().getFileFont(index) : &gui.context().assets().getFileImg(index);
    } catch (const std::exception&) {
        return nullptr;  // not loaded: an empty answer
    }
}

}  // namespace

VornDirectiveScheme::Route VornDirectiveScheme::route(std::string_view url) {
    const std::string_view path = withoutQuery(url);
    if (has(path, "favicon")) {
        return row(Content::NONE, std::nullopt);
    }
    if (has(path, "style.css")) {
        return row(Content::CSS, "text/css");
    }
    if (has(path, "vorn.js")) {
        return row(Content::JS, "text/javascript");
    }
    if (has(path, "jquery.js")) {
        return row(Content::JQUERY, "text/javascript");
    }
    static constexpr std::array<std::string_view, 4> kFonts = {"poppins_medium.ttf", "poppins_semibold.ttf",
                                                               "poppins_bold.ttf", "poppins_italic.ttf"};
    static constexpr std::array<Content, 4> kFontContent = {Content::FONT_0, Content::FONT_1, Content::FONT_2,
                                                            Content::FONT_3};
    for (std::size_t i = 0; i < kFonts.size(); ++i) {
        if (has(path, kFonts[i])) {
            return row(kFontContent[i], "font/ttf");
        }
    }
    if (has(path, "sprite.svg")) {
        return row(Content::SPRITE, "image/svg+xml");
    }
    if (has(path, ".jpg")) {
        Content content = Content::NONE;
        if (has(path, "bcg-home.jpg")) {
            content = Content::IMAGE_0;
        }
        if (has(path, "bcg-home-in.jpg")) {
            content = Content::IMAGE_1;
        }
        return row(content, "image/jpeg");
    }
    if (has(path, ".png")) {
        return row(has(path, "bcg-home-2.png") ? Content::IMAGE_2 : Content::NONE, "image/png");
    }
    if (has(url, "vorn-search")) {
        return row(Content::SEARCH, "text/html");
    }
    return row(Content::SCREEN, "text/html");
}

WebHost::SchemeAnswer VornDirectiveScheme::answer(Screens& gui, const WebHost::ViewId& view,
                                                  const std::string& url) {
    if (view != WebHost::CONTROL_VIEW) {
        Log::e(TAG, "refused for a content view: " + LogRedact::url(url));
        WebHost::SchemeAnswer refused;
        refused.refused = true;
        return refused;
    }
    const Route route = VornDirectiveScheme::route(url);
    switch (route.content) {
        case Content::NONE:
            return bytes(route.mimeType, nullptr);
        case Content::CSS:
            return text(route.mimeType, gui.context().assets().getFileCss(), false);
        case Content::JS:
            return text(route.mimeType, gui.context().assets().getFileJs().value_or(std::string()), false);
        case Content::JQUERY:
            return text(route.mimeType, gui.context().assets().getFilejQuery(), false);
        case Content::FONT_0:
        case Content::FONT_1:
        case Content::FONT_2:
        case Content::FONT_3:
            return bytes(route.mimeType,
                         entry(true, gui, static_cast<std::size_t>(route.content) -
                                              static_cast<std::size_t>(Content::FONT_0)));
        case Content::SPRITE:
            return text(route.mimeType, gui.context().assets().getFileSprite(), false);
        case Content::IMAGE_0:
        case Content::IMAGE_1:
        case Content::IMAGE_2:
            return bytes(route.mimeType,
                         entry(false, gui, static_cast<std::size_t>(route.content) -
                                               static_cast<std::size_t>(Content::IMAGE_0)));
        case Content::SEARCH:
            return text(route.mimeType, gui.mainPage().htmlMainSearch(url), true);
        case Content::SCREEN:
            return text(route.mimeType, gui.renderScreen(), true);
    }
    return text(route.mimeType, gui.renderScreen(), true);
}

bool VornDirectiveScheme::mayLoad(std::string_view url) {
    if (startsWith(url, "vorndirective://") || startsWith(url, "http://") || startsWith(url, "https://")) {
        return true;
    }
    Log::e(TAG, "not loaded: " + LogRedact::url(std::string(url)));
    return false;
}

}  // namespace vorn
