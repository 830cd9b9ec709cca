#include "foundation/records/MapValue.h"

#include <charconv>
#include <type_traits>

#include "foundation/records/MapingUtils.h"
#include "foundation/records/Mapped.h"
#include "foundation/records/TypeName.h"

namespace vorn {

namespace {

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
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                return "null";
            } else if constexpr (std::is_same_v<T, Node>) {
                return "node";
            } else if constexpr (std::is_same_v<T, ObjArray>) {
                return "object[]";
            } else if constexpr (std::is_same_v<T, Collection>) {
                return "list";
            } else if constexpr (std::is_same_v<T, Record>) {
                return "record";
            } else {
                return TypeName::of<T>();
            }
        },
        value_);
}

std::string MapValue::text() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                return "null";
            } else if constexpr (std::is_same_v<T, Node>) {
                return v->toString();
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int8_t> ||
                                 std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int64_t>) {
                return std::to_string(static_cast<std::int64_t>(v));
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return floatText(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, char16_t>) {
                return MapingUtils::toUtf8(CharArray{v});
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return "byte[" + std::to_string(v.size()) + "]";
            } else if constexpr (std::is_same_v<T, CharArray>) {
                return MapingUtils::toUtf8(v);
            } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
                std::string out = "[";
                for (std::size_t i = 0; i < v.size(); ++i) {
                    out += std::string(i == 0 ? "" : ", ") + (v[i] ? "true" : "false");
                }
                return out + "]";
            } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>> ||
                                 std::is_same_v<T, std::vector<std::int32_t>> ||
                                 std::is_same_v<T, std::vector<float>> || std::is_same_v<T, std::vector<double>>) {
                return numbersText(v);
            } else if constexpr (std::is_same_v<T, ObjArray> || std::is_same_v<T, Collection>) {
                return listText(v.items);
            } else {
                return "record";
            }
        },
        value_);
}

}  // namespace vorn
