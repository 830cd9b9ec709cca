/*
 * Names the kind a MapValue holds and renders its content as readable text, each through one
 * std::visit that picks its branch from the held type. Lists recurse: text() hands them to
 * listText or numbersText, which call text() again on each item, so a list within a list gives
 * brackets within brackets. Mapped::createMapped joins both results in the message for a value it
 * refuses. Strings go in without quotes or escapes.
 */
#include "foundation/records/MapValue.h"

#include <charconv>
#include <type_traits>

#include "foundation/records/MappingUtils.h"
#include "foundation/records/Mapped.h"
#include "foundation/records/TypeName.h"

namespace vorn {

namespace {

// Gives the shortest digits that read back as the same F: 0.1f becomes 0.1, where widening to
// double first would give 0.10000000149011612. That form fits well within 64 characters, so
// to_chars does not run out of room.
template <class F>
std::string floatText(F value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string listText(const std::vector<MapValue>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : ", ") + items[i].text();
    }
    return out + "]";
}

template <class V>
std::string numbersText(const std::vector<V>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : ", ") + MapValue(items[i]).text();
    }
    return out + "]";
}

}  // namespace

std::string MapValue::typeName() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using Held = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<Held, Null>) {
                return "null";
            } else if constexpr (std::is_same_v<Held, Node>) {
                return "node";
            } else if constexpr (std::is_same_v<Held, ObjArray>) {
                return "object[]";
            } else if constexpr (std::is_same_v<Held, Collection>) {
                return "list";
            } else if constexpr (std::is_same_v<Held, Record>) {
                return "record";
            } else {
                return TypeName::of<Held>();
            }
        },
        value_);
}

std::string MapValue::text() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using Held = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<Held, Null>) {
                return "null";
            } else if constexpr (std::is_same_v<Held, Node>) {
                // The constructor from a shared_ptr turns an empty pointer into Null, so a Node
                // made there can be dereferenced.
                return v->toString();
            } else if constexpr (std::is_same_v<Held, std::int32_t> || std::is_same_v<Held, std::int8_t> ||
                                 std::is_same_v<Held, std::int16_t> || std::is_same_v<Held, std::int64_t>) {
                return std::to_string(static_cast<std::int64_t>(v));
            } else if constexpr (std::is_same_v<Held, float> || std::is_same_v<Held, double>) {
                return floatText(v);
            } else if constexpr (std::is_same_v<Held, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<Held, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<Held, char16_t>) {
                return MappingUtils::toUtf8(CharArray{v});
            } else if constexpr (std::is_same_v<Held, Bytes>) {
                // Only the size is shown, not the contents: 16 bytes give byte[16].
                return "byte[" + std::to_string(v.size()) + "]";
            } else if constexpr (std::is_same_v<Held, CharArray>) {
                return MappingUtils::toUtf8(v);
            } else if constexpr (std::is_same_v<Held, std::vector<bool>>) {
                std::string out = "[";
                for (std::size_t i = 0; i < v.size(); ++i) {
                    // The first piece is made a std::string because two character pointers cannot
                    // be added.
                    out += std::string(i == 0 ? "" : ", ") + (v[i] ? "true" : "false");
                }
                return out + "]";
            } else if constexpr (std::is_same_v<Held, std::vector<std::int64_t>> ||
                                 std::is_same_v<Held, std::vector<std::int32_t>> ||
                                 std::is_same_v<Held, std::vector<float>> || std::is_same_v<Held, std::vector<double>>) {
                return numbersText(v);
            } else if constexpr (std::is_same_v<Held, ObjArray> || std::is_same_v<Held, Collection>) {
                return listText(v.items);
            } else {
                // A Record is what remains here; its map() is not run, so none of its fields show.
                return "record";
            }
        },
        value_);
}

}  // namespace vorn
