#include "env/VornSaveLoad.h"

#include <type_traits>

#include "foundation/records/MappedObject.h"

namespace vorn {

namespace {

// Lists of shared records. A record type that cannot store itself yet keeps
// its place in the list as an empty object and reads back with its defaults.
template <class T>
MapValue listValue(const std::vector<std::shared_ptr<T>>& list) {
    MapValue::Collection out;
    out.items.reserve(list.size());
    for (const auto& record : list) {
        if (!record) {
            out.items.emplace_back(nullptr);
        } else if constexpr (std::is_base_of_v<Mapable, T>) {
            out.items.emplace_back(*record);
        } else {
            out.items.emplace_back(std::make_shared<MappedObject>());
        }
    }
    return MapValue(std::move(out));
}

// Null elements carry nothing and are dropped.
template <class T>
std::vector<std::shared_ptr<T>> readList(const MappedObject& source, std::string_view key,
                                         std::vector<std::shared_ptr<T>> current) {
    if (!source.containsKey(key)) {
        return current;
    }
    std::vector<std::shared_ptr<T>> out;
    if constexpr (std::is_base_of_v<Mapable, T>) {
        auto list = source.getList<T>(key);
        if (list) {
            for (auto& item : *list) {
                if (item) {
                    out.push_back(std::make_shared<T>(std::move(*item)));
                }
            }
        }
    } else {
        const auto& node = source.getFromMap(key);
        if (node->isNull()) {
            return out;
        }
        for (const auto& element : node->asSequence().getSequence()) {
            if (!element->isNull()) {
                element->asObject();  // an element of another kind is a broken file
                out.push_back(std::make_shared<T>());
            }
        }
    }
    return out;
}

}  // namespace

void VornSaveLoad::map(MappedObject& target) const {
    mapHead(target);
    target.add("Items", items_);
    mapTail(target);
}

void VornSaveLoad::mapHead(MappedObject& target) const {
    target.add("hashMethod", hashMethod_);
    target.add("memVersion", memVersion_);
}

void VornSaveLoad::mapTail(MappedObject& target) const {
    target.add("lfMemRecord", listValue(lfMemRecord_));
    target.add("browserControl", listValue(browserControl_));
}

void VornSaveLoad::unmap(const MappedObject& source) {
    hashMethod_ = source.getString("hashMethod", hashMethod_);
    memVersion_ = source.getString("memVersion", memVersion_);
    if (source.containsKey("Items")) {
        auto list = source.getList<VornSaveLoadItem>("Items");
        if (!list) {
            items_.reset();
        } else {
            items_.emplace();
            for (auto& item : *list) {
                if (item && item->getMemRecord()) {
                    items_->push_back(std::move(*item));
                }
            }
        }
    }
    lfMemRecord_ = readList(source, "lfMemRecord", std::move(lfMemRecord_));
    browserControl_ = readList(source, "browserControl", std::move(browserControl_));
}

}  // namespace vorn
