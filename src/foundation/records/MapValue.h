#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "foundation/text/CharArray.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class Mapped;

// A value handed to the record tree (MappedObject::add, MappedSequence::add):
// one dynamically typed value, converted into a node by Mapped::createMapped.
// It only lives for the call it is passed to: a record is held by reference.
class MapValue {
public:
    struct Null {};
    struct Collection {  // a list or other collection, in iteration order
        std::vector<MapValue> items;
    };
    struct ObjArray {  // an array of values, in index order
        std::vector<MapValue> items;
    };
    using Record = std::reference_wrapper<const Mapable>;
    using Node = std::shared_ptr<Mapped>;

    using Variant = std::variant<Null, Node, std::int32_t, std::int8_t, std::int16_t, std::int64_t, float, double,
                                 std::string, bool, char16_t, Bytes, CharArray, std::vector<std::int64_t>,
                                 std::vector<std::int32_t>, std::vector<float>, std::vector<double>, std::vector<bool>,
                                 ObjArray, Collection, Record>;

    MapValue() = default;
    MapValue(std::nullptr_t) {}
    MapValue(std::nullopt_t) {}
    MapValue(std::int32_t v) : value_(v) {}
    MapValue(std::int8_t v) : value_(v) {}
    MapValue(std::int16_t v) : value_(v) {}  // not a number for the tree: refused when mapped
    MapValue(std::int64_t v) : value_(v) {}
    MapValue(long long v) : value_(static_cast<std::int64_t>(v)) {}
    MapValue(float v) : value_(v) {}
    MapValue(double v) : value_(v) {}
    MapValue(bool v) : value_(v) {}
    MapValue(char16_t v) : value_(v) {}
    MapValue(std::string v) : value_(std::move(v)) {}
    MapValue(std::string_view v) : value_(std::string(v)) {}
    MapValue(const char* v) {
        if (v != nullptr) {
            value_ = std::string(v);
        }
    }
    MapValue(Bytes v) : value_(std::move(v)) {}
    MapValue(CharArray v) : value_(std::move(v)) {}
    MapValue(std::vector<std::int64_t> v) : value_(std::move(v)) {}
    MapValue(std::vector<std::int32_t> v) : value_(std::move(v)) {}
    MapValue(std::vector<float> v) : value_(std::move(v)) {}
    MapValue(std::vector<double> v) : value_(std::move(v)) {}
    MapValue(std::vector<bool> v) : value_(std::move(v)) {}  // refused when mapped
    MapValue(ObjArray v) : value_(std::move(v)) {}
    MapValue(Collection v) : value_(std::move(v)) {}

    // A node of any kind: stored itself, not copied.
    template <class T>
        requires std::is_base_of_v<Mapped, T>
    MapValue(std::shared_ptr<T> node) {
        if (node) {
            value_ = Node(std::move(node));
        }
    }
    // A record: mapped into a new object node.
    template <class T>
        requires(std::is_base_of_v<Mapable, T> && !std::is_base_of_v<Mapped, T>)
    MapValue(const T& record) : value_(Record(record)) {}
    template <class T>
        requires(std::is_base_of_v<Mapable, T> && !std::is_base_of_v<Mapped, T>)
    MapValue(const std::shared_ptr<T>& record) {
        if (record) {
            value_ = Record(*record);
        }
    }
    template <class T>
    MapValue(const std::optional<T>& value) {
        if (value) {
            *this = MapValue(*value);
        }
    }
    // Any other list: a collection of its items.
    template <class T>
    MapValue(const std::vector<T>& items) : value_(collectionOf(items)) {}
    template <class T>
    MapValue(const std::list<T>& items) : value_(collectionOf(items)) {}

    // Kinds the tree does not take at all are compile errors.
    MapValue(char) = delete;
    MapValue(unsigned char) = delete;
    MapValue(unsigned short) = delete;
    MapValue(unsigned int) = delete;
    MapValue(unsigned long) = delete;
    MapValue(unsigned long long) = delete;

    const Variant& variant() const noexcept { return value_; }
    template <class T>
    const T* as() const noexcept {
        return std::get_if<T>(&value_);
    }
    template <class T>
    T* asMutable() noexcept {
        return std::get_if<T>(&value_);
    }
    bool isAbsent() const noexcept { return std::holds_alternative<Null>(value_); }

    // The value's type name and its own text, as error messages show them.
    std::string typeName() const;
    std::string text() const;

private:
    template <class Range>
    static Collection collectionOf(const Range& items) {
        Collection out;
        out.items.reserve(items.size());
        for (const auto& item : items) {
            out.items.emplace_back(item);
        }
        return out;
    }

    Variant value_{Null{}};
};

}  // namespace vorn
