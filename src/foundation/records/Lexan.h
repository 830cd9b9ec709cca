#pragma once

#include <string>
#include <string_view>

#include "foundation/records/StringReader.h"

namespace vorn {

// The KSON tokenizer: a small state machine over a character source.
class Lexan {
public:
    static constexpr int END = 0;
    static constexpr int OBJECT_OPEN = 1;
    static constexpr int OBJECT_CLOSE = 2;
    static constexpr int LIST_OPEN = 3;
    static constexpr int LIST_CLOSE = 4;
    static constexpr int SEPARATOR = 5;
    static constexpr int NAME = 6;
    static constexpr int QUOTED = 7;
    static constexpr int EQUALS = 8;
    static constexpr int NULL_WORD = 9;
    static constexpr int ERROR = -1;

    explicit Lexan(StringReader& reader) : reader_(reader) {}
    ~Lexan();
    Lexan(const Lexan&) = delete;
    Lexan& operator=(const Lexan&) = delete;

    // The next token's code; space, tab and line feed between tokens are skipped.
    int next();
    // Takes an "=" that follows at once (what next() would read as EQUALS)
    // without the state machine; false, and nothing taken, for anything else.
    bool takeEquals() noexcept {
        const std::string_view rest = reader_.remaining();
        if (rest.empty() || rest.front() != '=') {
            return false;
        }
        reader_.advance(1);
        return true;
    }
    // The text of the last name or quoted text (escapes resolved): a view of
    // the source text itself where it holds no escape, valid while the source
    // text is and until the next token.
    std::string_view getString() const noexcept { return text_; }

    // Text for use between quotes: a backslash before every backslash and quote.
    static std::string escapeValue(std::string_view text);
    static void appendEscaped(std::string& out, std::string_view text);

    static constexpr bool isWhitespace(int c) { return c == ' ' || c == '\t' || c == '\n'; }
    static constexpr bool isSmallLetter(int c) { return c >= 'a' && c <= 'z'; }
    static constexpr bool isBigLetter(int c) { return c >= 'A' && c <= 'Z'; }
    static constexpr bool isLetter(int c) { return isSmallLetter(c) || isBigLetter(c); }
    static constexpr bool isNumber(int c) { return c >= '0' && c <= '9'; }
    static constexpr bool isLetterOrNumber(int c) { return isLetter(c) || isNumber(c); }
    // The same by table (1 or 0), for the loops over names.
    static unsigned char nameCharacter(char c) noexcept;

private:
    int get() { return reader_.read(); }
    void unget() { reader_.skip(-1); }
    void append(int c) { token_.push_back(static_cast<char>(c)); }

    int stateS();
    int stateN();
    int stateU();

    StringReader& reader_;
    std::string token_;      // a quoted text with escapes, resolved
    std::string_view text_;  // the last token's text
};

namespace lexan {
struct NameTable {
    unsigned char allowed[256] = {};
    constexpr NameTable() {
        for (int c = 0; c < 256; ++c) {
            allowed[c] = Lexan::isLetterOrNumber(c) ? 1 : 0;
        }
    }
};
inline constexpr NameTable NAME_CHARACTERS{};
}  // namespace lexan

inline unsigned char Lexan::nameCharacter(char c) noexcept {
    return lexan::NAME_CHARACTERS.allowed[static_cast<unsigned char>(c)];
}

}  // namespace vorn
