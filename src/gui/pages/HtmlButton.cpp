/*
 * Turns one button's state into the HTML element that reports its tap. The type picks between a
 * link that carries answer_ or input_ in its address and a span that runs the script named by
 * handlerScript. Text, class, id and input are escaped on the way out, while the icon goes in as
 * it stands.
 */
#include "gui/pages/HtmlButton.h"

#include "foundation/text/HtmlText.h"

namespace vorn {

HtmlButton::HtmlButton(std::string text, std::int32_t answer, ButtonType type, std::string css)
    : text_(std::move(text)), answer_(answer), type_(type), css_(std::move(css)) {}

std::optional<std::string> HtmlButton::handlerScript() const {
    switch (type_) {
        case ButtonType::TEXT:
            return std::string("sendText();");
        case ButtonType::WORKSPACE:
            return std::string("confirmWorkspace();");
        case ButtonType::NUMBER:
        case ButtonType::KEYBOARD:
        case ButtonType::REPLICA:
        case ButtonType::COMMAND:
        case ButtonType::SELECTION:
        case ButtonType::NAVIGATION:
            break;
    }
    return std::nullopt;
}

std::string HtmlButton::html() const {
    const std::string css = HtmlText::escape(css_);
    std::string out;
    std::string_view closing;
    switch (type_) {
        case ButtonType::TEXT:
        case ButtonType::WORKSPACE:
            // The dereference is valid because handlerScript returns a value for exactly these two
            // types; a new span type needs a case there first.
            out = "<span class='" + css + " '  onclick=\"" + HtmlText::escape(*handlerScript()) + "\"";
            closing = "</span>   ";
            break;
        case ButtonType::COMMAND:
            // Encoded for the query first, then for the attribute, as the browser undoes the two
            // in reverse order.
            out = "<a class='" + css + "'  href='http://vorndirective?command=" +
                  HtmlText::escape(HtmlText::queryValue(input_)) + "'";
            closing = "</a>";
            break;
        case ButtonType::SELECTION:
            out = "<a class=' " + css + " '  href='http://vorndirective?selection=" + std::to_string(answer_) + "'";
            closing = "</a>   ";
            break;
        case ButtonType::NUMBER:
        case ButtonType::KEYBOARD:
        case ButtonType::REPLICA:
        case ButtonType::NAVIGATION:
            out = "<a class=' " + css + " '  href='http://vorndirective?button=" + std::to_string(answer_) + "'";
            closing = "</a>   ";
            break;
    }
    if (id_) {
        out += " id=" + HtmlText::quoted(*id_);
    }
    out += ">";
    out += icon_.str();
    out += HtmlText::escape(text_);
    out += closing;
    return out;
}

}  // namespace vorn
