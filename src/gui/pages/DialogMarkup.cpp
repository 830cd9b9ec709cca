/*
 * Builds dialog pages by joining strings and reads a heading back out of finished markup. Both
 * builders emit their top frame even when it stays empty and ask each HtmlButton for its own
 * markup, while an absent title, text, image or button leaves no element behind. The frame openers
 * are shared constants, so what the builders write is what headingOf searches for.
 */
#include "gui/pages/DialogMarkup.h"

#include <algorithm>

#include "gui/pages/HtmlButton.h"

namespace vorn {

namespace {

// Search keys matched byte for byte: the same element written with double quotes or a further
// class is not found.
constexpr std::string_view kTop = "<div class='home-intro__top'>";
constexpr std::string_view kHeader = "<div class='modal-header'>";
constexpr std::string_view kTextTop = "<div class='text-dialog__top'>";

}  // namespace

std::string DialogMarkup::imageBlock(const std::string& image) {
    return "<div class='home-intro__default d-flex align-items-center justify-content-center'>"
           "<div class=' home-intro__inner d-flex justify-content-center'>"
           "<div class='dialog-img d-flex align-items-center justify-content-center m-0 rounded-3'>" +
           image + "</div></div></div>";
}

std::string DialogMarkup::dialog(const Part& top, const Part& title, const Part& text, const HtmlButton* first,
                                 const HtmlButton* second, const Part& image) {
    std::string out = "<div class='home-template bg-abstract-primary-2'>";
    out += "<div class='home-intro bg-abstract-primary-in mb-4'>";
    out += std::string(kTop) + top.value_or(std::string()) + "</div>";
    if (title) {
        out += "<h4 class='text-center mt-2 mb-2'>" + *title + "</h4>";
    }
    if (text) {
        out += "<div class='text-center mt-2 mb-2'>" + *text + "</div>";
    }
    if (image) {
        out += imageBlock(*image);
    }
    out += "</div>";
    out += "<div class='d-flex flex-row flex-sm-row flex-md-row'>";
    if (first) {
        out += first->html();
    }
    if (second) {
        out += second->html();
    }
    out += "</div>";
    out += "</div>";
    return out;
}

std::string DialogMarkup::tiny(const Part& top, const Part& title, const Part& text, const HtmlButton* first,
                               const HtmlButton* second, const Part& image) {
    std::string out = "<div class='modal show modal--tiny' style='display:block;'>";
    out += "<div class='modal-dialog modal-dialog-centered '>";
    out += "<div class='modal-content'>";
    if (second) {
        out += second->html();
    }
    out += kHeader;
    if (top) {
        out += "<span class='text-danger'>" + *top + "</span>";
    }
    out += "</div>";
    out += "<div class='modal-body p-lg-1 p-xl-3'>";
    out += "<div class='modal-body__inner'>";
    out += "<div class='ms-auto me-auto' style='max-width: 30.5rem;'>";
    if (text) {
        out += "<div class='mb-sm-2 mb-md-4 md-xl-5'>" + *text + "</div>";
    }
    if (title) {
        out += "<p class='mb-sm-2 mb-md-4 md-xl-5'>" + *title + "</p>";
    }
    if (image) {
        out += imageBlock(*image);
    }
    out += "<div class='mb-1 text-center'>";
    if (first) {
        out += first->html();
    }
    out += "</div>";
    // Closes the inner column, modal-body__inner, modal-body, modal-content, modal-dialog and
    // modal, in that order; the header and the button row are already closed. A wrapper added
    // above changes this count.
    for (int i = 0; i < 6; ++i) {
        out += "</div>";
    }
    return out;
}

std::string DialogMarkup::headingOf(std::string_view markup) {
    // find returns npos, the largest size_t, for a missing opener, so min picks the earliest frame
    // present and is npos only when all three are missing.
    std::size_t start = std::min({markup.find(kTop), markup.find(kHeader), markup.find(kTextTop)});
    if (start == std::string_view::npos) {
        return std::string();
    }
    start = markup.find('>', start) + 1;
    // To the frame's own end: a heading may hold elements (a button) of its own.
    std::size_t end = start;
    // Counts div nesting from just inside the frame: with one inner div, depth goes 1, 2, 1, 0.
    // When no opener is left, open is npos and the closing branch runs.
    for (int depth = 1; depth > 0;) {
        const std::size_t open = markup.find("<div", end);
        const std::size_t close = markup.find("</div>", end);
        // A frame that is never closed has no heading; without this exit the loop would not end.
        if (close == std::string_view::npos) {
            return std::string();
        }
        if (open < close) {
            ++depth;
            end = open + 4;
        } else {
            --depth;
            // After an inner close the search resumes past its six characters; at the frame's own
            // close end stays in front of the tag, which keeps it out of the heading.
            end = depth > 0 ? close + 6 : close;
        }
    }
    std::string text;
    bool inTag = false;
    for (const char c : markup.substr(start, end - start)) {
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            text += c;
        }
    }
    // Past this check a non-blank exists, so find_last_not_of below cannot return npos.
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

}  // namespace vorn
