#include "app/tables/ProviderTable.h"

#include <algorithm>
#include <iterator>

namespace vorn {

void ProviderTable::swap(const Value& source, const Value& target) {
    std::lock_guard lock(mutex());
    const Ref moved = nameIndex().get(source).value_or(nullptr);
    // Dropped onto its own place, the provider stays there: moving it to the
    // front would reorder the user's list unasked.
    if (!moved || source == target) {
        return;
    }
    List& list = records();
    const auto named = [&](const Value& name) {
        return std::find_if(list.begin(), list.end(), [&](const Ref& r) { return r->getName() == name; });
    };
    const auto sourceAt = std::find(list.begin(), list.end(), moved);
    const auto targetAt = named(target);
    if (targetAt == list.end()) {
        if (sourceAt != list.end()) {
            list.erase(sourceAt);
        }
        list.insert(list.begin(), moved);
        setChange();
        return;
    }
    const bool forward = sourceAt < targetAt;
    if (sourceAt != list.end()) {
        list.erase(sourceAt);
    }
    const auto targetNow = named(target);
    list.insert(forward ? std::next(targetNow) : targetNow, moved);
    setChange();
}

}  // namespace vorn
