#pragma once

#include <string_view>
#include <vector>

#include "foundation/records/MappedObject.h"

namespace vorn {

// The list fields of the server-command records: a missing key keeps the
// current elements (in a new list); null elements of a stored list are
// dropped, since no reader could use them.
class RecordLists {
public:
    RecordLists() = delete;

    template <class T>
    static void read(const MappedObject& node, std::string_view key, std::vector<T>& field) {
        if (!node.containsKey(key)) {
            return;
        }
        std::vector<T> fresh;
        if (const auto list = node.getList<T>(key)) {
            for (const auto& element : *list) {
                if (element) {
                    fresh.push_back(*element);
                }
            }
        }
        field = std::move(fresh);
    }
};

}  // namespace vorn
