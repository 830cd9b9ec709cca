#pragma once

#include <optional>
#include <string>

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

private:
    static std::string imageBlock(const std::string& image);
};

}  // namespace vorn
