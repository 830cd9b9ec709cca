#include "foundation/records/MappedNull.h"

namespace vorn {

std::string MappedNull::toString() const { return "null"; }

std::shared_ptr<Mapped> MappedNull::shared() {
    thread_local const std::shared_ptr<Mapped> node = std::make_shared<MappedNull>();
    return node;
}

}  // namespace vorn
