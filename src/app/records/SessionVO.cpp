#include "app/records/SessionVO.h"

#include "foundation/records/MappedObject.h"

namespace vorn {

void SessionVO::map(MappedObject& target) const {
    target.add("id", id_);
    target.add("url", url_);
    if (title_) {
        target.add("title", *title_);
    }
    target.add("active", active_);
}

void SessionVO::unmap(const MappedObject& source) {
    id_ = source.getString("id");
    url_ = source.getString("url");
    title_ = source.getString("title", std::nullopt);
    active_ = source.getBoolean("active", false);
}

}  // namespace vorn
