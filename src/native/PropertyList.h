#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// A flat dictionary as a binary property list ("bplist00"): text keys, and
// values that are texts, byte strings, booleans or 64-bit integers. Texts
// that are all ASCII are stored as ASCII, others as UTF-16 (big-endian).
// The reader takes only this shape (a dictionary at the top, no nesting) and
// checks every offset, count and reference against the data.
class PropertyList {
public:
    using Value = std::variant<std::string, Bytes, bool, std::int64_t>;
    using Dictionary = std::map<std::string, Value>;

    PropertyList() = delete;

    // None for a dictionary whose texts are no UTF-8.
    static OptBytes write(const Dictionary& dictionary);
    // None for data that is no such property list.
    static std::optional<Dictionary> read(const Bytes& data);
};

}  // namespace vorn
