#include "native/PropertyList.h"

#include <limits>
#include <string_view>
#include <vector>

#include "foundation/text/Utf8.h"

namespace vorn {
namespace {

constexpr std::string_view MAGIC = "bplist00";
constexpr std::size_t TRAILER = 32;
constexpr std::uint8_t FALSE_MARK = 0x08;
constexpr std::uint8_t TRUE_MARK = 0x09;
constexpr std::uint8_t INT_MARK = 0x10;
constexpr std::uint8_t DATA_MARK = 0x40;
constexpr std::uint8_t ASCII_MARK = 0x50;
constexpr std::uint8_t UTF16_MARK = 0x60;
constexpr std::uint8_t DICT_MARK = 0xD0;

void putBigEndian(Bytes& out, std::uint64_t value, std::size_t size) {
    for (std::size_t i = size; i-- > 0;) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void putInteger(Bytes& out, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    if (value >= 0 && bits <= 0xFF) {
        out.push_back(INT_MARK | 0);
        putBigEndian(out, bits, 1);
    } else if (value >= 0 && bits <= 0xFFFF) {
        out.push_back(INT_MARK | 1);
        putBigEndian(out, bits, 2);
    } else if (value >= 0 && bits <= 0xFFFFFFFFu) {
        out.push_back(INT_MARK | 2);
        putBigEndian(out, bits, 4);
    } else {
        out.push_back(INT_MARK | 3);  // negative numbers take all 8 bytes
        putBigEndian(out, bits, 8);
    }
}

void putMarker(Bytes& out, std::uint8_t kind, std::size_t count) {
    if (count < 15) {
        out.push_back(static_cast<std::uint8_t>(kind | count));
        return;
    }
    out.push_back(static_cast<std::uint8_t>(kind | 0x0F));
    putInteger(out, static_cast<std::int64_t>(count));
}

bool putText(Bytes& out, const std::string& text) {
    bool ascii = true;
    for (const char c : text) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) {
        putMarker(out, ASCII_MARK, text.size());
        out.insert(out.end(), text.begin(), text.end());
        return true;
    }
    CharArray units;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto cp = Utf8::decodeCodePoint(text, pos);
        if (!cp) {
            return false;
        }
        Utf8::appendUtf16(units, *cp);
    }
    putMarker(out, UTF16_MARK, units.size());
    for (const char16_t unit : units) {
        putBigEndian(out, unit, 2);
    }
    return true;
}

bool putValue(Bytes& out, const PropertyList::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return putText(out, *text);
    }
    if (const auto* bytes = std::get_if<Bytes>(&value)) {
        putMarker(out, DATA_MARK, bytes->size());
        out.insert(out.end(), bytes->begin(), bytes->end());
        return true;
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        out.push_back(*flag ? TRUE_MARK : FALSE_MARK);
        return true;
    }
    putInteger(out, std::get<std::int64_t>(value));
    return true;
}

std::size_t sizeFor(std::uint64_t value) {
    if (value <= 0xFF) {
        return 1;
    }
    if (value <= 0xFFFF) {
        return 2;
    }
    return value <= 0xFFFFFFFFu ? 4 : 8;
}

// Reads within the data; every read is checked.
class Reader {
public:
    // Objects lie before `end` (the offset table).
    Reader(const Bytes& data, std::size_t end, std::size_t refSize, std::vector<std::uint64_t> offsets)
        : data_(data), end_(end), refSize_(refSize), offsets_(std::move(offsets)) {}

    std::optional<std::uint64_t> bigEndian(std::size_t at, std::size_t size) const {
        if (size == 0 || size > 8 || at > data_.size() || size > data_.size() - at) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value = (value << 8) | data_[at + i];
        }
        return value;
    }

    // The object's first byte, its count and where its content starts.
    struct Header {
        std::uint8_t kind = 0;
        std::uint64_t count = 0;
        std::size_t content = 0;
    };

    std::optional<Header> header(std::uint64_t object) const {
        if (object >= offsets_.size()) {
            return std::nullopt;
        }
        const std::uint64_t at = offsets_[object];
        if (at < MAGIC.size() || at >= end_) {
            return std::nullopt;
        }
        Header h;
        const std::uint8_t marker = data_[at];
        h.kind = marker & 0xF0;
        h.count = marker & 0x0F;
        h.content = static_cast<std::size_t>(at) + 1;
        if (h.kind != INT_MARK && h.kind != 0x00 && h.count == 0x0F) {
            if (h.content >= end_ || (data_[h.content] & 0xF0) != INT_MARK || (data_[h.content] & 0x0F) > 3) {
                return std::nullopt;
            }
            const std::size_t size = std::size_t{1} << (data_[h.content] & 0x0F);
            const auto count = fits(h.content + 1, size) ? bigEndian(h.content + 1, size) : std::nullopt;
            if (!count) {
                return std::nullopt;
            }
            h.count = *count;
            h.content += 1 + size;
        }
        if (h.kind == 0x00) {
            h.kind = marker;  // the booleans
        }
        return h;
    }

    std::optional<std::uint64_t> ref(std::size_t at) const { return bigEndian(at, refSize_); }

    bool fits(std::size_t at, std::uint64_t bytes) const { return at <= end_ && bytes <= end_ - at; }

    std::optional<std::string> text(std::uint64_t object) const {
        const auto h = header(object);
        if (!h) {
            return std::nullopt;
        }
        if (h->kind == ASCII_MARK && fits(h->content, h->count)) {
            return std::string(data_.begin() + static_cast<std::ptrdiff_t>(h->content),
                               data_.begin() + static_cast<std::ptrdiff_t>(h->content + h->count));
        }
        if (h->kind == UTF16_MARK && h->count <= data_.size() / 2 && fits(h->content, h->count * 2)) {
            CharArray units;
            for (std::uint64_t i = 0; i < h->count; ++i) {
                units.push_back(static_cast<char16_t>(*bigEndian(h->content + 2 * i, 2)));
            }
            return Utf8::fromUtf16(units, U'\uFFFD');
        }
        return std::nullopt;
    }

    std::optional<PropertyList::Value> value(std::uint64_t object) const {
        const auto h = header(object);
        if (!h) {
            return std::nullopt;
        }
        switch (h->kind) {
            case FALSE_MARK:
                return PropertyList::Value(false);
            case TRUE_MARK:
                return PropertyList::Value(true);
            case INT_MARK: {
                const std::size_t size = h->count > 3 ? 0 : std::size_t{1} << h->count;
                const auto number = size != 0 && fits(h->content, size) ? bigEndian(h->content, size) : std::nullopt;
                if (!number) {
                    return std::nullopt;
                }
                return PropertyList::Value(static_cast<std::int64_t>(*number));
            }
            case DATA_MARK:
                if (!fits(h->content, h->count)) {
                    return std::nullopt;
                }
                return PropertyList::Value(Bytes(data_.begin() + static_cast<std::ptrdiff_t>(h->content),
                                                 data_.begin() + static_cast<std::ptrdiff_t>(h->content + h->count)));
            case ASCII_MARK:
            case UTF16_MARK:
                if (auto t = text(object)) {
                    return PropertyList::Value(std::move(*t));
                }
                return std::nullopt;
            default:
                return std::nullopt;
        }
    }

private:
    const Bytes& data_;
    std::size_t end_;
    std::size_t refSize_;
    std::vector<std::uint64_t> offsets_;
};

}  // namespace

OptBytes PropertyList::write(const Dictionary& dictionary) {
    // Objects: the dictionary, then each key, then each value.
    const std::uint64_t objects = 1 + 2 * static_cast<std::uint64_t>(dictionary.size());
    const std::size_t refSize = sizeFor(objects);
    Bytes out(MAGIC.begin(), MAGIC.end());
    std::vector<std::uint64_t> offsets;
    offsets.push_back(out.size());
    putMarker(out, DICT_MARK, dictionary.size());
    for (std::uint64_t i = 0; i < dictionary.size(); ++i) {
        putBigEndian(out, 1 + i, refSize);
    }
    for (std::uint64_t i = 0; i < dictionary.size(); ++i) {
        putBigEndian(out, 1 + dictionary.size() + i, refSize);
    }
    for (const auto& entry : dictionary) {
        offsets.push_back(out.size());
        if (!putText(out, entry.first)) {
            return std::nullopt;
        }
    }
    for (const auto& entry : dictionary) {
        offsets.push_back(out.size());
        if (!putValue(out, entry.second)) {
            return std::nullopt;
        }
    }
    const std::uint64_t tableAt = out.size();
    const std::size_t offsetSize = sizeFor(tableAt);
    for (const std::uint64_t offset : offsets) {
        putBigEndian(out, offset, offsetSize);
    }
    out.insert(out.end(), 6, 0);
    out.push_back(static_cast<std::uint8_t>(offsetSize));
    out.push_back(static_cast<std::uint8_t>(refSize));
    putBigEndian(out, objects, 8);
    putBigEndian(out, 0, 8);
    putBigEndian(out, tableAt, 8);
    return out;
}

std::optional<PropertyList::Dictionary> PropertyList::read(const Bytes& data) {
    if (data.size() < MAGIC.size() + TRAILER ||
        std::string_view(reinterpret_cast<const char*>(data.data()), MAGIC.size()) != MAGIC) {
        return std::nullopt;
    }
    const std::size_t trailer = data.size() - TRAILER;
    const std::size_t offsetSize = data[trailer + 6];
    const std::size_t refSize = data[trailer + 7];
    const Reader probe(data, data.size(), 8, {});
    const auto objects = probe.bigEndian(trailer + 8, 8);
    const auto top = probe.bigEndian(trailer + 16, 8);
    const auto tableAt = probe.bigEndian(trailer + 24, 8);
    if (!objects || !top || !tableAt || offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 ||
        *objects == 0 || *top >= *objects || *tableAt < MAGIC.size() || *tableAt > trailer ||
        *objects > (trailer - *tableAt) / offsetSize) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> offsets;
    offsets.reserve(static_cast<std::size_t>(*objects));
    for (std::uint64_t i = 0; i < *objects; ++i) {
        const auto offset = probe.bigEndian(static_cast<std::size_t>(*tableAt + i * offsetSize), offsetSize);
        if (!offset || *offset >= *tableAt) {
            return std::nullopt;
        }
        offsets.push_back(*offset);
    }
    const Reader reader(data, static_cast<std::size_t>(*tableAt), refSize, std::move(offsets));
    const auto dict = reader.header(*top);
    if (!dict || dict->kind != DICT_MARK || dict->count > *objects ||
        !reader.fits(dict->content, dict->count * 2 * refSize)) {
        return std::nullopt;
    }
    Dictionary result;
    for (std::uint64_t i = 0; i < dict->count; ++i) {
        const auto keyRef = reader.ref(dict->content + static_cast<std::size_t>(i * refSize));
        const auto valueRef = reader.ref(dict->content + static_cast<std::size_t>((dict->count + i) * refSize));
        if (!keyRef || !valueRef || *keyRef == *top || *valueRef == *top) {
            return std::nullopt;
        }
        auto key = reader.text(*keyRef);
        auto value = reader.value(*valueRef);
        if (!key || !value) {
            return std::nullopt;
        }
        result[std::move(*key)] = std::move(*value);
    }
    return result;
}

}  // namespace vorn
