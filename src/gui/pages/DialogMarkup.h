#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

class HtmlButton;

// The two frames every dialog is drawn in. The texts are markup as given:
// callers escape outside text (or filter the workflow's dialog markup) first.
// A missing piece is left out.
class DialogMarkup {
public:
    using Part = std::optional<std::string>;

    DialogMarkup() = delete;
    // The full-screen dialog: the top area, a heading, a text, an image block,
    // then the button row (first before second).
    static std::string dialog(const Part& top, const Part& title, const Part& text, const HtmlButton* first,
                              const HtmlButton* second, const Part& image);
    // The small modal box: the second button first (its close button), the
    // top text as the header, then the text before the title.
    static std::string tiny(const Part& top, const Part& title, const Part& text, const HtmlButton* first,
                            const HtmlButton* second, const Part& image);

    // The heading of the first frame in `markup` (the full dialog's top
    // area, the small box's header, the text field card's top) as the user reads it: its markup
    // without tags, entities kept, blanks trimmed. "" without one.
    static std::string headingOf(std::string_view markup);

private:
    static std::string imageBlock(const std::string& image);
};

}  // namespace vorn
