#include "foundation/Lexan.h"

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
    const int c = get();
    append(c);
    if (c == 'n') {
        return stateNull("null", 1);
    }
    return stateC();
}

int Lexan::stateC() {
    // The rest of the name, letters and digits, as one run.
    const std::string_view rest = reader_.remaining();
    std::size_t n = 0;
    while (n < rest.size() && isLetterOrNumber(static_cast<unsigned char>(rest[n]))) {
        ++n;
    }
    token_.append(rest.data(), n);
    reader_.skip(static_cast<std::int64_t>(n));
    return NAME;
}

int Lexan::stateNull(std::string_view word, std::size_t position) {
    while (true) {
        const int c = get();
        if (position == word.size()) {
            if (isLetterOrNumber(c)) {
                append(c);  // only the start of a longer name ("nullable")
                return stateC();
            }
            if (c != -1) {
                unget();
            }
            return NULL_WORD;
        }
        if (c == static_cast<unsigned char>(word[position])) {
            append(c);
            ++position;
            continue;
        }
        if (c != -1) {
            unget();
        }
        return stateC();
    }
}

int Lexan::stateU() {
    while (true) {
        // Plain text up to the next backslash or quote, as one run.
        const std::string_view rest = reader_.remaining();
        std::size_t n = 0;
        while (n < rest.size() && rest[n] != '"' && rest[n] != '\\') {
            ++n;
        }
        token_.append(rest.data(), n);
        reader_.skip(static_cast<std::int64_t>(n));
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
            continue;
        }
        if (c == '"') {
            return QUOTED;
        }
        append(c);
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
