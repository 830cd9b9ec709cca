#pragma once

#include <algorithm>
#include <list>

#include "app/tables/Index.h"

namespace vorn {

// An index with several values per key: under each key the list of its
// values in the order added.
template <class K, class T>
class CollecionIndex : public Index<K, std::list<T>> {
    using Base = Index<K, std::list<T>>;

public:
    using Base::remove;

    // The list under the key, or a new empty list that is not stored.
    std::list<T> get(const K& key) const {
        const auto* list = this->find(key);
        return list ? *list : std::list<T>();
    }

    // Appends the value to the key's list, storing an empty list first.
    void add(const K& key, T value) { getCollection(key).push_back(std::move(value)); }

    // The key's stored list; a new empty one is stored when there is none.
    std::list<T>& getCollection(const K& key) {
        if (auto* list = this->find(key)) {
            return *list;
        }
        this->put(key, std::list<T>());
        return *this->find(key);
    }

    // Removes the first occurrence of the value from the key's list; whether
    // one was removed. An unknown key gets an empty list stored, so it exists
    // afterwards.
    bool remove(const K& key, const T& value) {
        auto& list = getCollection(key);
        const auto found = std::find(list.begin(), list.end(), value);
        if (found == list.end()) {
            return false;
        }
        list.erase(found);
        return true;
    }
};

}  // namespace vorn
