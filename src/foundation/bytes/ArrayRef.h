#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vorn {

// A read-only view of an array argument that may be absent (distinct from
// empty), so that one helper takes a vector, an optional vector or a span.
// Only a view: it lives for the call it is passed to.
template <class T>
class ArrayRef {
public:
    ArrayRef(std::nullopt_t) {}
    ArrayRef(std::span<const T> items) : items_(items), present_(true) {}
    ArrayRef(const std::vector<T>& items) : items_(items), present_(true) {}
    ArrayRef(const std::optional<std::vector<T>>& items) {
        if (items) {
            items_ = std::span<const T>(*items);
            present_ = true;
        }
    }

    bool present() const noexcept { return present_; }
    std::span<const T> items() const noexcept { return items_; }
    std::size_t size() const noexcept { return items_.size(); }

private:
    std::span<const T> items_;
    bool present_ = false;
};

}  // namespace vorn
