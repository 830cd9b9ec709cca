#include "foundation/records/Lexan.h"

#include <openssl/crypto.h>

namespace vorn {

namespace {

// Stored texts carry keys; token buffers are wiped before reuse.
void wipe(std::string& text) {
    if (!text.empty()) {
        OPENSSL_cleanse(text.data(), text.size());
    }
    text.clear();
}

}  // namespace

Lexan::~Lexan() { wipe(token_); }

int Lexan::next() {
    wipe(token_);
    text_ = {};
    return stateS();
}

int Lexan::stateS() {
    while (true) {
        const int c = get();
        switch (c) {
            case '"':
                return stateU();
            case ',':
                return SEPARATOR;
            case '=':
                return EQUALS;
            case '[':
                return LIST_OPEN;
            case ']':
                return LIST_CLOSE;
            case '{':
                return OBJECT_OPEN;
            case '}':
                return OBJECT_CLOSE;
            case -1:
                return END;
            default:
                break;
        }
        if (isWhitespace(c)) {
            continue;
        }
        if (isLetter(c)) {
            unget();
            return stateN();
        }
        return ERROR;  // carriage return included
    }
}

int Lexan::stateN() {
    // A name runs over letters and digits; the run "null" alone is the null word.
    const std::string_view rest = reader_.remaining();
    std::size_t n = 1;
    while (n < rest.size() && nameCharacter(rest[n]) != 0) {
        ++n;
    }
    reader_.advance(n);
    text_ = rest.substr(0, n);
    return text_ == "null" ? NULL_WORD : NAME;
}

int Lexan::stateU() {
    // Plain text up to the closing quote is taken where it stands.
    const std::string_view rest = reader_.remaining();
    std::size_t n = 0;
    while (n < rest.size() && rest[n] != '"' && rest[n] != '\\') {
        ++n;
    }
    if (n < rest.size() && rest[n] == '"') {
        reader_.advance(n + 1);
        text_ = rest.substr(0, n);
        return QUOTED;
    }
    token_.append(rest.data(), n);
    reader_.advance(n);
    while (true) {
        int c = get();
        if (c == -1) {
            return ERROR;
        }
        if (c == '\\') {
            c = get();  // taken literally, whatever it is
            if (c == -1) {
                return ERROR;
            }
            append(c);
        } else if (c == '"') {
            text_ = token_;
            return QUOTED;
        } else {
            append(c);
        }
        // Plain text up to the next backslash or quote, as one run.
        const std::string_view more = reader_.remaining();
        std::size_t m = 0;
        while (m < more.size() && more[m] != '"' && more[m] != '\\') {
            ++m;
        }
        token_.append(more.data(), m);
        reader_.advance(m);
    }
}

std::string Lexan::escapeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendEscaped(out, text);
    return out;
}

void Lexan::appendEscaped(std::string& out, std::string_view text) {
    // Runs without a backslash or quote go in whole.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' || text[i] == '"') {
            out.append(text, start, i - start);
            out.push_back('\\');
            start = i;
        }
    }
    out.append(text, start, text.size() - start);
}

}  // namespace vorn
