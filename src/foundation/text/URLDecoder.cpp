#include "foundation/text/URLDecoder.h"

#include <cstddef>
#include <string>

#include "foundation/bytes/SecureBytes.h"
#include "foundation/text/Utf8.h"
#include "foundation/text/Utf8Check.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

enum class Charset { Utf8, Latin1, Ascii };

Charset charsetFor(std::string_view name) {
    for (std::string_view known : {"UTF-8", "UTF8"}) {
        if (AsciiCase::equalsIgnoreCase(name, known)) return Charset::Utf8;
    }
    for (std::string_view known : {"ISO-8859-1", "ISO8859_1", "ISO-LATIN-1", "LATIN1"}) {
        if (AsciiCase::equalsIgnoreCase(name, known)) return Charset::Latin1;
    }
    for (std::string_view known : {"US-ASCII", "ASCII"}) {
        if (AsciiCase::equalsIgnoreCase(name, known)) return Charset::Ascii;
    }
    throw IllegalArgumentException("Unsupported character set: " + std::string(name));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of one run of escapes, as UTF-8 text.
void appendConverted(std::string& out, const std::string& bytes, Charset charset) {
    switch (charset) {
        case Charset::Utf8:
            if (!Utf8Check::isValid(bytes)) {
                throw IllegalArgumentException(std::string("Escaped bytes are no valid UTF-8"));
            }
            out += bytes;
            return;
        case Charset::Ascii:
            for (const char b : bytes) {
                if (static_cast<unsigned char>(b) >= 0x80) {
                    throw IllegalArgumentException(std::string("Escaped bytes are no valid US-ASCII"));
                }
            }
            out += bytes;
            return;
        case Charset::Latin1:
            for (const char b : bytes) {
                Utf8::appendCodePoint(out, static_cast<unsigned char>(b));
            }
            return;
    }
}

}  // namespace

std::string URLDecoder::decode(std::string_view text) { return decode(text, "UTF-8"); }

std::string URLDecoder::decode(std::string_view input, std::string_view characterSet) {
    const Charset charset = charsetFor(characterSet);
    // A decoded value may be a key (a launch text's): every text made on
    // the way is wiped when it goes, and none grows into a new buffer (a
    // Latin-1 text, at most twice as long, aside).
    struct Wiped {
        std::string text;
        ~Wiped() { SecureBytes::wipe(text); }
    };
    Wiped source{std::string(input)};
    std::string& text = source.text;
    for (char& c : text) {
        if (c == '+') {
            c = ' ';
        }
    }
    const std::size_t length = text.size();
    Wiped decoded;
    std::string& out = decoded.text;
    out.reserve(charset == Charset::Latin1 ? 2 * length : length);
    Wiped run;
    std::string& bytes = run.text;  // one run's bytes; reused by the following runs
    bytes.reserve(length);
    std::size_t p = 0;
    for (;;) {
        const std::size_t percent = text.find('%', p);
        if (percent == std::string::npos) {
            out.append(text, p, std::string::npos);
            return std::move(out);
        }
        out.append(text, p, percent - p);
        p = percent;
        std::size_t end = p;
        while (end < length && text[end] == '%' && end + 2 < length) {
            end += 3;
        }
        bytes.clear();
        while (p < end) {
            const int high = hexValue(text[p + 1]);
            const int low = hexValue(text[p + 2]);
            if (high < 0 || low < 0) {
                break;
            }
            bytes.push_back(static_cast<char>(high * 16 + low));
            p += 3;
        }
        appendConverted(out, bytes, charset);
        if (p < length && text[p] == '%') {
            out.push_back('%');
            ++p;
        }
    }
}

}  // namespace vorn
