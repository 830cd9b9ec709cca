/*
 * Checks which background colour the next browser view gets after a series of requests. The
 * requests and the views taken share static state in BrowserBackground, so the cases are written
 * as step lists and played by run(), which returns the colours in order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/display/BrowserBackground.h"

namespace vorn {
namespace {

using Colour = BrowserBackground::Colour;

// Requests ("black", "clear") and web views made ("view"), in order; the
// colours the views got.
std::vector<std::optional<Colour>> run(const std::vector<std::string>& steps) {
    // Resets before the steps so that a case starts with no request made, and again afterwards so
    // that nothing is left for other tests.
    BrowserBackground::reset();
    std::vector<std::optional<Colour>> views;
    for (const std::string& step : steps) {
        if (step == "view") {
            views.push_back(BrowserBackground::next());
        } else {
            // The flag means clear: "clear" passes true, and any other step except "view" passes
            // false, which asks for black.
            BrowserBackground::set(step == "clear");
        }
    }
    BrowserBackground::reset();
    return views;
}

TEST(BrowserBackground, BlackHoldsForTheNextViewOnly) {
    const std::optional<Colour> none;
    // Before any request a view gets no colour at all, which differs from CLEAR. A second "black"
    // before the view does not add up: one view is black and the next is clear.
    const struct {
        std::vector<std::string> steps;
        std::vector<std::optional<Colour>> views;
    } cases[] = {
        {{"view"}, {none}},
        {{"black", "view", "clear", "view", "view"}, {Colour::BLACK, Colour::CLEAR, Colour::CLEAR}},
        {{"black", "black", "view", "view"}, {Colour::BLACK, Colour::CLEAR}},
        {{"black", "clear", "view", "view"}, {Colour::BLACK, Colour::CLEAR}},  // clear ignored before the view
        {{"clear", "view", "view"}, {Colour::CLEAR, Colour::CLEAR}},
        {{"black", "view", "black", "view", "view"}, {Colour::BLACK, Colour::BLACK, Colour::CLEAR}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.steps), c.views) << ::testing::PrintToString(c.steps);
    }
}

}  // namespace
}  // namespace vorn
