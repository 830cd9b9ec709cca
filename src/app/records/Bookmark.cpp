#include "app/records/Bookmark.h"

#include "foundation/records/MappedObject.h"

namespace vorn {

std::atomic<std::int32_t> Bookmark::nextId_{0};

Bookmark::Bookmark() : id_(std::to_string(nextId_.fetch_add(1, std::memory_order_relaxed))) {}

void Bookmark::map(MappedObject& target) const {
    target.add("url", url_);
    target.add("description", description_);
    if (image_) {
        target.add("image", *image_);
    }
}

void Bookmark::unmap(const MappedObject& source) {
    url_ = source.getString("url", std::nullopt);
    description_ = source.getString("description", std::nullopt);
    image_ = source.getString("image", std::nullopt);
}

}  // namespace vorn
