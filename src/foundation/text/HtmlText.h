#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The one way outside text enters a generated page. Every builder puts a
// value through the helper that fits where it lands; fixed markup of the
// program is written as it stands. A value without special characters comes
// out unchanged, so ordinary pages keep their exact markup.
class HtmlText {
public:
    HtmlText() = delete;

    // Text content or an attribute value: & < > " ' become character
    // references; every other byte stays.
    static std::string escape(std::string_view text);

    // An attribute value with its quotes: "'" + escape(text) + "'".
    static std::string quoted(std::string_view text);

    // The inside of a double-quoted script string (JSON rules): \ and "
    // are escaped, control characters, < > & ', U+2028 and U+2029 become
    // \uXXXX. Not yet fit for an attribute: put it through escape() there.
    static std::string scriptString(std::string_view text);

    // A value for a handler attribute such as onclick: escape(scriptString()).
    static std::string handlerString(std::string_view text);

    // The URL when its scheme is http or https (either case), with every byte
    // that may not stand in a URL percent-encoded (blanks, quotes, < > \ ` and
    // the like, control and non-ASCII bytes; a "%" that starts no escape).
    // Any other URL (javascript:, data:, relative, empty) gives none.
    static std::optional<std::string> httpUrl(std::string_view url);

    // Percent-encoding of a value for a URL query (URLEncoder's rules).
    static std::string queryValue(std::string_view value);

    // The text when it is Base64 (only A-Z a-z 0-9 + / =), otherwise empty.
    static std::string base64(std::string_view text);

    // Dialog markup from the workflow: the tags <b> <i> <u> <p> (and their
    // ends) and <br> (also <br/>, <br />) written without attributes are kept,
    // in lower case; well-formed character references are kept; everything
    // else is escaped as text.
    static std::string filterDialog(std::string_view html);
};

}  // namespace vorn
