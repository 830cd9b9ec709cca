#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/convertors/VornCoreMapping.h"
#include "foundation/log/Log.h"
#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

// Reading and writing the record lists of the local tables.
class TableRecords {
public:
    TableRecords() = delete;

    template <class T>
    using List = std::vector<std::shared_ptr<T>>;

    template <class Range>
    static MapValue listValue(const Range& records) {
        MapValue::Collection collection;
        collection.items.reserve(records.size());
        for (const auto& record : records) {
            collection.items.emplace_back(record);
        }
        return MapValue(std::move(collection));
    }

    // The records of the sequence under the key. An optional list reads as
    // empty when the key is missing; a required one fails then, and both fail
    // for a null value. A null element is dropped (and logged): no table holds
    // an empty place.
    template <class T>
    static List<T> read(const MappedObject& node, std::string_view key, bool required) {
        if (required) {
            (void)node.getFromMap(key);  // "Key is not present! " + key
        }
        auto records = VornCoreMapping::readList<T>(node, key, List<T>());
        if (!records) {
            throw NullPointerException(std::string(key));
        }
        List<T> out;
        out.reserve(records->size());
        for (auto& record : *records) {
            if (record) {
                out.push_back(std::move(record));
            } else {
                Log::e("TableRecords", "null record dropped from " + std::string(key));
            }
        }
        return out;
    }

    // A number that must be present and not null.
    static std::int32_t requiredInt(const MappedObject& node, std::string_view key) {
        const auto value = node.getInt(key);
        if (!value) {
            throw NullPointerException(std::string(key));
        }
        return *value;
    }
};

}  // namespace vorn
