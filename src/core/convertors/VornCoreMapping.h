#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

// Reading and writing the shared record lists and nested records that the
// core's stored records hold by pointer.
class VornCoreMapping {
public:
    template <class T>
    using List = std::vector<std::shared_ptr<T>>;

    // A list of records as a sequence of nested records (an absent element as null).
    template <class T>
    static MapValue listValue(const List<T>& items) {
        MapValue::Collection collection;
        collection.items.reserve(items.size());
        for (const auto& item : items) {
            collection.items.emplace_back(item);
        }
        return MapValue(std::move(collection));
    }

    // The sequence under the key read into a new list, each element made by
    // `make` and read by its unmap; the default when the key is missing,
    // absent for a null value, "Bad object type!" for another kind.
    template <class T>
    static std::optional<List<T>> readList(const MappedObject& node, std::string_view key,
                                           std::optional<List<T>> def,
                                           const std::function<std::shared_ptr<T>()>& make = defaultMake<T>) {
        if (!node.containsKey(key)) {
            return def;
        }
        const auto& value = node.getFromMap(key);
        if (value->isNull()) {
            return std::nullopt;
        }
        if (!value->isSequence()) {
            throw RuntimeException(std::string("Bad object type!"));
        }
        List<T> out;
        for (const auto& element : value->asSequence().getSequence()) {
            if (element->isNull()) {
                out.push_back(nullptr);
                continue;
            }
            if (!element->isObject()) {
                throw RuntimeException(std::string("Bad object type!"));
            }
            auto item = make();
            item->unmap(element->asObject());
            out.push_back(std::move(item));
        }
        return out;
    }

    // A constant stored by its value text under `textKey` (a null entry is the
    // unknown constant), else, when that key is missing or holds no text, by
    // the older number under `numberKey`; without either the read fails with
    // the unsupported-feature error.
    template <class T>
    static T readConstant(const MappedObject& node, std::string_view textKey, std::string_view numberKey) {
        if (node.containsKey(textKey)) {
            const auto& value = node.getFromMap(textKey);
            if (value->isNull() || value->isPrimitive()) {
                const auto text = node.getString(textKey);
                return text ? T::create(std::optional<std::string_view>(*text)) : T::create(std::nullopt);
            }
        }
        if (node.containsKey(numberKey)) {
            const auto& value = node.getFromMap(numberKey);
            if (value->isPrimitive()) {
                try {
                    if (const auto number = node.getInt(numberKey)) {
                        return T::create(*number);
                    }
                } catch (const RuntimeException&) {
                    // not a number: refused below
                }
            }
        }
        unsupported();
    }

    // The nested record under the key read into a new object; default and null as above.
    template <class T>
    static std::optional<std::shared_ptr<T>> readObject(const MappedObject& node, std::string_view key,
                                                        std::optional<std::shared_ptr<T>> def) {
        if (!node.containsKey(key)) {
            return def;
        }
        const auto& value = node.getFromMap(key);
        if (value->isNull()) {
            return std::shared_ptr<T>();
        }
        if (!value->isObject()) {
            throw RuntimeException(std::string("Bad object type!"));
        }
        auto item = std::make_shared<T>();
        item->unmap(value->asObject());
        return item;
    }

    template <class T>
    static std::shared_ptr<T> defaultMake() {
        return std::make_shared<T>();
    }

    // An int or long that must be present: a null value fails like a number read of null.
    static std::int32_t requireInt(const MappedObject& node, std::string_view key, std::int32_t def);
    static std::int64_t requireLong(const MappedObject& node, std::string_view key, std::int64_t def);
    static bool requireBoolean(const MappedObject& node, std::string_view key, bool def);
};

}  // namespace vorn
