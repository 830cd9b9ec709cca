#include "core/protocol/VornCoreTextCoding.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <array>
#include <cerrno>
#include <optional>

#include "foundation/text/Utf8.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

enum class Charset { Utf8, Ascii, Latin1, Utf16Bom, Utf16Be, Utf16Le };

struct CharsetName {
    std::string_view name;
    Charset charset;
};

constexpr std::array kNames{
    CharsetName{"UTF-8", Charset::Utf8},       CharsetName{"UTF8", Charset::Utf8},
    CharsetName{"US-ASCII", Charset::Ascii},   CharsetName{"ASCII", Charset::Ascii},
    CharsetName{"ISO-8859-1", Charset::Latin1}, CharsetName{"ISO8859_1", Charset::Latin1},
    CharsetName{"UTF-16", Charset::Utf16Bom},  CharsetName{"UTF-16BE", Charset::Utf16Be},
    CharsetName{"UTF-16LE", Charset::Utf16Le},
};

std::optional<Charset> lookup(std::string_view name) {
    for (const auto& row : kNames) {
        if (AsciiCase::equalsIgnoreCase(row.name, name)) {
            return row.charset;
        }
    }
    return std::nullopt;
}

// Converts one well-formed code point with iconv; false when the set cannot hold it.
class IconvEncoder {
public:
    explicit IconvEncoder(const char* target) : cd_(iconv_open(target, "UTF-8")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            unsupported();
        }
    }
    IconvEncoder(const IconvEncoder&) = delete;
    IconvEncoder& operator=(const IconvEncoder&) = delete;
    ~IconvEncoder() { iconv_close(cd_); }

    bool append(std::string_view utf8Char, Bytes& out) {
        std::array<char, 8> buffer{};
        char* in = const_cast<char*>(utf8Char.data());
        std::size_t inLeft = utf8Char.size();
        char* dst = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t rc = iconv(cd_, &in, &inLeft, &dst, &outLeft);
        if (rc == static_cast<std::size_t>(-1) || rc > 0) {
            // rc > 0 counts irreversible (approximated) conversions: not an exact mapping.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            return false;
        }
        out.insert(out.end(), buffer.data(), dst);
        return true;
    }

private:
    iconv_t cd_;
};

locale_t rootLocale() {
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

bool VornCoreTextCoding::isSupported(std::string_view charsetName) { return lookup(charsetName).has_value(); }

Bytes VornCoreTextCoding::encode(std::string_view utf8, std::string_view charsetName) {
    const auto charset = lookup(charsetName);
    if (!charset) {
        unsupported();
    }
    Bytes out;
    out.reserve(utf8.size());
    const char* target = nullptr;
    switch (*charset) {
        case Charset::Utf8:
            break;
        case Charset::Ascii:
            target = "US-ASCII";
            break;
        case Charset::Latin1:
            target = "ISO-8859-1";
            break;
        case Charset::Utf16Bom:
            // The byte-order mark leads encoded text only: an empty text stays empty.
            if (!utf8.empty()) {
                out.push_back(0xFE);
                out.push_back(0xFF);
            }
            target = "UTF-16BE";
            break;
        case Charset::Utf16Be:
            target = "UTF-16BE";
            break;
        case Charset::Utf16Le:
            target = "UTF-16LE";
            break;
    }
    std::optional<IconvEncoder> encoder;
    if (target != nullptr) {
        encoder.emplace(target);
    }
    const bool wide = *charset == Charset::Utf16Bom || *charset == Charset::Utf16Be || *charset == Charset::Utf16Le;
    auto appendReplacement = [&] {
        if (!wide) {
            out.push_back('?');
        } else if (*charset == Charset::Utf16Le) {
            out.push_back('?');
            out.push_back(0);
        } else {
            out.push_back(0);
            out.push_back('?');
        }
    };
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const auto cp = Utf8::decodeCodePoint(utf8, pos);
        if (!cp) {
            appendReplacement();
            continue;
        }
        const std::string_view one = utf8.substr(start, pos - start);
        if (!encoder) {
            out.insert(out.end(), one.begin(), one.end());
        } else if (!encoder->append(one, out)) {
            appendReplacement();
        }
    }
    return out;
}

Bytes VornCoreTextCoding::encodeChars(const CharArray& chars, std::string_view charsetName) {
    const auto charset = lookup(charsetName);
    // UTF-8 writes '?' for a lone surrogate, as for any unmappable character;
    // other sets receive U+FFFD and replace it by their own rule.
    if (charset == Charset::Utf8) {
        return encode(Utf8::fromUtf16(chars, U'?'), charsetName);
    }
    return encode(Utf8::fromUtf16(chars, U'\uFFFD'), charsetName);
}

CharArray VornCoreTextCoding::decodeChars(std::span<const std::uint8_t> bytes, std::string_view charsetName) {
    const auto charset = lookup(charsetName);
    if (!charset) {
        unsupported();
    }
    CharArray out;
    const auto wideUnits = [&](bool bigEndian, std::size_t from) {
        CharArray units;
        for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
            units.push_back(bigEndian ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                                      : static_cast<char16_t>((bytes[i + 1] << 8) | bytes[i]));
        }
        // A lone surrogate reads as U+FFFD, as does a trailing odd byte.
        std::string utf8 = Utf8::fromUtf16(units, U'\uFFFD');
        if ((bytes.size() - from) % 2 != 0) {
            Utf8::appendCodePoint(utf8, U'\uFFFD');
        }
        return Utf8::toUtf16(utf8, Utf8::Surrogates::Reject);
    };
    switch (*charset) {
        case Charset::Utf8:
            return Utf8::toUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                 Utf8::Surrogates::Reject);
        case Charset::Ascii:
            for (const std::uint8_t b : bytes) {
                out.push_back(b < 0x80 ? static_cast<char16_t>(b) : u'\uFFFD');
            }
            return out;
        case Charset::Latin1:
            for (const std::uint8_t b : bytes) {
                out.push_back(static_cast<char16_t>(b));
            }
            return out;
        case Charset::Utf16Bom:
            if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
                return wideUnits(false, 2);
            }
            return wideUnits(true, bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF ? 2 : 0);
        case Charset::Utf16Be:
            return wideUnits(true, 0);
        case Charset::Utf16Le:
            return wideUnits(false, 0);
    }
    return out;
}

std::string VornCoreTextCoding::toUpperCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const locale_t loc = rootLocale();
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const auto cp = Utf8::decodeCodePoint(utf8, pos);
        if (!cp) {
            out.append(utf8.substr(start, pos - start));
            continue;
        }
        if (*cp < 0x80) {
            out.push_back(AsciiCase::toUpper(static_cast<char>(*cp)));
        } else if (*cp == 0xDF) {
            out.append("SS");  // the one-to-many mapping of sharp s
        } else if (loc != static_cast<locale_t>(nullptr)) {
            Utf8::appendCodePoint(out, static_cast<char32_t>(towupper_l(static_cast<wint_t>(*cp), loc)));
        } else {
            Utf8::appendCodePoint(out, *cp);
        }
    }
    return out;
}

}  // namespace vorn
