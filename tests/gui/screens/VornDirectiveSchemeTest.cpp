#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gui/screens/VornDirectiveScheme.h"

namespace vorn {
namespace {

using Content = VornDirectiveScheme::Content;

TEST(VornDirectiveSchemeRouteTest, EachAddressGoesToItsRowWithItsType) {
    struct Row {
        std::string url;
        Content content;
        std::optional<std::string> mime;
    };
    const std::string d = "vorndirective://vorndirective/";
    const std::vector<Row> rows = {
        {"vorndirective://vorndirective", Content::SCREEN, "text/html"},
        {d + "favicon.ico", Content::NONE, std::nullopt},
        {d + "style.css", Content::CSS, "text/css"},
        {d + "style.css?v=2", Content::CSS, "text/css"},
        {d + "vorn.js", Content::JS, "text/javascript"},
        {d + "jquery.js", Content::JQUERY, "text/javascript"},
        {d + "poppins_medium.ttf", Content::FONT_0, "font/ttf"},
        {d + "poppins_semibold.ttf", Content::FONT_1, "font/ttf"},
        {d + "poppins_bold.ttf", Content::FONT_2, "font/ttf"},
        {d + "poppins_italic.ttf", Content::FONT_3, "font/ttf"},
        {d + "sprite.svg", Content::SPRITE, "image/svg+xml"},
        {d + "sprite.svg#icon-star", Content::SPRITE, "image/svg+xml"},
        {d + "bcg-home.jpg", Content::IMAGE_0, "image/jpeg"},
        {d + "bcg-home-in.jpg", Content::IMAGE_1, "image/jpeg"},
        {d + "holiday.jpg", Content::NONE, "image/jpeg"},
        {d + "bcg-home-2.png", Content::IMAGE_2, "image/png"},
        {d + "other.png", Content::NONE, "image/png"},
        {d + "picture.gif", Content::SCREEN, "text/html"},
        {d + "Style.CSS", Content::SCREEN, "text/html"},
        {d + "some/page", Content::SCREEN, "text/html"},
        {d + "vorn-search", Content::SEARCH, "text/html"},
        {d + "vorn-search?q=mail", Content::SEARCH, "text/html"},
        // A search term naming an asset still gets the search panel.
        {d + "vorn-search?q=style.css", Content::SEARCH, "text/html"},
        {d + "vorn-search?q=holiday.jpg", Content::SEARCH, "text/html"},
        {d + "vorn-search#favicon", Content::SEARCH, "text/html"},
        {d + "?q=vorn.js", Content::SCREEN, "text/html"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        const auto route = VornDirectiveScheme::route(row.url);
        EXPECT_EQ(route.content, row.content);
        EXPECT_EQ(route.mimeType, row.mime);
    }
}

TEST(VornDirectiveSchemeLoadRuleTest, OnlyTheSchemeAndTheWebLoad) {
    struct Row {
        const char* url;
        bool loads;
    };
    const std::vector<Row> rows = {
        {"vorndirective://vorndirective", true},
        {"http://site.example/page", true},
        {"https://site.example/page?x=1", true},
        {"file://localhost/folder/page%20one.html", false},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"kelmar://callback?authId=QUJD", false},
        {"data:text/html,<p>x</p>", false},
        {"", false},
        {"httpx://site.example", false},
        {" https://site.example", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(VornDirectiveScheme::mayLoad(row.url), row.loads);
    }
}

}  // namespace
}  // namespace vorn
