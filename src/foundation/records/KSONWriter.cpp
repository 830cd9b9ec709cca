#include "foundation/records/KSONWriter.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "foundation/text/Base64.h"
#include "foundation/records/KSONStringMapable.h"
#include "foundation/records/Lexan.h"
#include "foundation/records/MappingUtils.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Parser.h"
#include "foundation/bytes/SecureBytes.h"

namespace vorn {

namespace {

// Eight characters at a step: names are short and only told apart here.
std::uint64_t nameHash(std::string_view name) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = name.size() * K;
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, 8);
        h = (h ^ word) * K;
        h ^= h >> 29;
    }
    if (i < name.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + i, name.size() - i);
        h = (h ^ word) * K;
        h ^= h >> 29;
    }
    return h * K;
}

// While comparing, what is written is compared once it is this long.
constexpr std::size_t COMPARED_PIECE = 256;

}  // namespace

KSONWriter::~KSONWriter() { SecureBytes::wipe(out_); }

namespace {

// The size of the last text written for a record type, per thread (a few
// types at a time): a store writes its whole body again and again, and a
// buffer grown step by step costs a fresh page for every step.
std::size_t& lastSize(const std::type_info& type) {
    struct Seen {
        const std::type_info* type = nullptr;
        std::size_t size = 0;
    };
    thread_local Seen seen[4];
    thread_local std::size_t next = 0;
    for (Seen& s : seen) {
        if (s.type != nullptr && *s.type == type) {
            return s.size;
        }
    }
    Seen& s = seen[next++ % 4];
    s = Seen{&type, 0};
    return s.size;
}

}  // namespace

std::optional<std::string> KSONWriter::write(const Mapable& record) {
    KSONWriter writer;
    std::size_t& last = lastSize(typeid(record));
    if (last > 0) {
        writer.out_.reserve(last + last / 8);
    }
    try {
        writer.record(record, 1);
    } catch (...) {
        // The tree gives the text or the error.
        return std::nullopt;
    }
    if (writer.failed_) {
        return std::nullopt;
    }
    last = writer.out_.size();
    return std::move(writer.out_);
}

bool KSONWriter::writeRaw(const Mapable& record, std::string& out) {
    KSONWriter writer;
    writer.raw_ = true;
    out.clear();
    writer.out_.swap(out);
    bool written = true;
    try {
        writer.record(record, 1);
    } catch (...) {
        written = false;
    }
    written = written && !writer.failed_;
    if (!written) {
        SecureBytes::wipe(writer.out_);
        writer.out_.clear();
    }
    writer.out_.swap(out);
    return written;
}

bool KSONWriter::startsText(const Mapable& record, std::string_view text, std::size_t& length) {
    KSONWriter writer;
    writer.comparing_ = true;
    writer.expected_ = text;
    // Compared pieces go as they come: the buffer stays small.
    writer.out_.reserve(2 * COMPARED_PIECE);
    try {
        writer.record(record, 1);
        writer.compareWritten();
    } catch (...) {
        return false;
    }
    if (writer.failed_) {
        return false;
    }
    length = writer.matched_;
    return true;
}

void KSONWriter::compareWritten() {
    const std::string_view rest = expected_.substr(matched_);
    if (rest.size() < out_.size() || rest.compare(0, out_.size(), out_) != 0) {
        giveUp();
    }
    matched_ += out_.size();
    out_.clear();  // wiped with the buffer at the end
}

void KSONWriter::rawLeaf(char kind, std::string_view bytes) {
    // Kinds and lengths tell members, values and ends apart; a length goes
    // seven bits a byte, the last byte's top bit clear.
    constexpr std::size_t MOST = 1 + 10;
    if (out_.capacity() - out_.size() < bytes.size() + MOST) {
        grow(bytes.size() + MOST);
    }
    out_.push_back(kind);
    std::size_t length = bytes.size();
    while (length >= 0x80) {
        out_.push_back(static_cast<char>(0x80 | (length & 0x7F)));
        length >>= 7;
    }
    out_.push_back(static_cast<char>(length));
    out_.append(bytes);
}

// By the value's own kind: the raw form is a function of the values the
// record hands over, as the text is.
void KSONWriter::rawValue(const MapValue& value, std::size_t depth) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, MapValue::Null>) {
                put('n');
            } else if constexpr (std::is_same_v<T, MapValue::Node>) {
                std::string text;
                KSONStringMapable::unmapNode(*v, text, depth);
                rawLeaf('N', text);
                SecureBytes::wipe(text);
            } else if constexpr (std::is_same_v<T, std::string>) {
                rawLeaf('s', v);
            } else if constexpr (std::is_arithmetic_v<T>) {
                put(static_cast<char>('0' + value.variant().index()));
                put(std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
            } else if constexpr (std::is_same_v<T, Bytes>) {
                rawLeaf('b', std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
            } else if constexpr (std::is_same_v<T, CharArray>) {
                rawLeaf('c', std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(char16_t)));
            } else if constexpr (std::is_same_v<T, MapValue::Record>) {
                record(v.get(), depth + 1);
            } else if constexpr (std::is_same_v<T, MapValue::Collection> || std::is_same_v<T, MapValue::ObjArray>) {
                if (depth + 1 > Parser::MAX_DEPTH) {
                    giveUp();
                }
                put('[');
                for (const MapValue& element : v.items) {
                    rawValue(element, depth + 1);
                }
                put(']');
            } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
                giveUp();  // the tree takes none
            } else {
                // Lists of numbers, each as its bytes.
                rawLeaf('v', std::string_view(reinterpret_cast<const char*>(v.data()),
                                              v.size() * sizeof(typename T::value_type)));
            }
        },
        value.variant());
}

void KSONWriter::giveUp() {
    failed_ = true;
    throw GiveUp{};
}

void KSONWriter::grow(std::size_t more) {
    // The text carries keys: a buffer outgrown is wiped before it is let go.
    std::string bigger;
    bigger.reserve(std::max<std::size_t>({out_.capacity() * 2, out_.size() + more, 4096}));
    bigger.append(out_);
    SecureBytes::wipe(out_);
    out_.swap(bigger);
}

void KSONWriter::put(std::string_view text) {
    if (out_.capacity() - out_.size() < text.size()) {
        grow(text.size());
    }
    out_.append(text);
}

void KSONWriter::put(char c) {
    if (out_.capacity() == out_.size()) {
        grow(1);
    }
    out_.push_back(c);
}

void KSONWriter::quoted(std::string_view text) {
    // Room for the quotes and a backslash before every character at worst.
    if (out_.capacity() - out_.size() < text.size() * 2 + 2) {
        grow(text.size() * 2 + 2);
    }
    out_.push_back('"');
    Lexan::appendEscaped(out_, text);
    out_.push_back('"');
}

void KSONWriter::record(const Mapable& record, std::size_t depth) {
    if (depth > Parser::MAX_DEPTH) {
        giveUp();
    }
    put('{');
    frames_.push_back(Frame{hashes_.size(), 0, depth, true});
    MappedObject target(*this, frames_.size() - 1);
    record.map(target);
    hashes_.resize(frames_.back().hashesFrom);
    frames_.pop_back();
    put('}');
}

void KSONWriter::member(std::size_t frame, std::string_view name, const MapValue& value) {
    if (raw_) {
        // Names need no check here: a name given twice or refused is in the
        // raw form as given, and the text follows from the same calls.
        if (failed_ || frame + 1 != frames_.size()) {
            giveUp();
        }
        rawLeaf('m', name);
        rawValue(value, frames_.back().depth);
        return;
    }
    // Only the object written last takes members; a name the reader refuses fails in the tree.
    if (failed_ || frame + 1 != frames_.size() || !KSONStringMapable::isValidName(name)) {
        giveUp();
    }
    if (comparing_ && out_.size() >= COMPARED_PIECE) {
        compareWritten();
    }
    Frame& top = frames_.back();
    const std::uint64_t hash = nameHash(name);
    const std::uint64_t bit = std::uint64_t{1} << (hash >> 58);
    if ((top.filter & bit) != 0) {
        for (std::size_t i = top.hashesFrom; i < hashes_.size(); ++i) {
            if (hashes_[i] == hash) {
                giveUp();  // most likely the same name again: the tree keeps the first place
            }
        }
    }
    top.filter |= bit;
    hashes_.push_back(hash);
    if (out_.capacity() - out_.size() < name.size() + 2) {
        grow(name.size() + 2);
    }
    if (!top.empty) {
        out_.push_back(',');
    }
    top.empty = false;
    out_.append(name);
    out_.push_back('=');
    this->value(value, top.depth);
}

// The same cases in the same order as Mapped::createMapped, each written as
// KSONStringMapable writes the node it would make; `depth` is that of the
// object or list the value sits in.
void KSONWriter::value(const MapValue& value, std::size_t depth) {
    const InstanceOf& is = Mapped::instanceOf();
    if (raw_) {
        rawValue(value, depth);
    } else if (value.isAbsent()) {
        put("null");
    } else if (Mapped::instanceofMapping(value)) {
        const auto& node = *value.as<MapValue::Node>();
        KSONStringMapable::unmapNode(*node, out_, depth);
    } else if (Mapped::instanceofPrimitive(value)) {
        if (const auto* plain = value.as<std::string>()) {
            quoted(*plain);
        } else {
            std::string text = Mapped::primitiveText(value);
            quoted(text);
            SecureBytes::wipe(text);
        }
    } else if (is.oByteArray(value)) {
        std::string text = Base64::encode(*value.as<Bytes>());
        quoted(text);
        SecureBytes::wipe(text);
    } else if (is.oCharArray(value)) {
        std::string text = MappingUtils::toUtf8(*value.as<CharArray>());
        quoted(text);
        SecureBytes::wipe(text);
    } else if (Mapped::instanceofMapable(value)) {
        record(value.as<MapValue::Record>()->get(), depth + 1);
    } else if (Mapped::instanceofCollection(value) || Mapped::instanceofArray(value)) {
        sequence(value, depth + 1);
    } else {
        giveUp();
    }
}

// As MappedSequence fills itself from a collection or an array.
void KSONWriter::sequence(const MapValue& value, std::size_t depth) {
    if (depth > Parser::MAX_DEPTH) {
        giveUp();
    }
    put('[');
    bool first = true;
    const auto item = [&](const MapValue& element) {
        if (!first) {
            put(',');
        }
        first = false;
        this->value(element, depth);
    };
    if (const auto* collection = value.as<MapValue::Collection>()) {
        for (const MapValue& element : collection->items) {
            item(element);
        }
    } else if (const auto* ints = value.as<std::vector<std::int32_t>>()) {
        for (const auto n : *ints) {
            item(MapValue(n));
        }
    } else if (const auto* floats = value.as<std::vector<float>>()) {
        for (const auto n : *floats) {
            item(MapValue(n));
        }
    } else if (const auto* doubles = value.as<std::vector<double>>()) {
        for (const auto n : *doubles) {
            item(MapValue(n));
        }
    } else if (const auto* longs = value.as<std::vector<std::int64_t>>()) {
        for (const auto n : *longs) {
            item(MapValue(n));
        }
    } else if (const auto* objects = value.as<MapValue::ObjArray>()) {
        for (const MapValue& element : objects->items) {
            item(element);
        }
    } else {
        giveUp();
    }
    put(']');
}

}  // namespace vorn
