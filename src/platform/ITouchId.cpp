#include "platform/ITouchId.h"

namespace vorn {

Installed<ITouchId::Lookup> ITouchId::ref;

std::shared_ptr<ITouchId> ITouchId::create() {
    const auto lookup = ref.get();
    return lookup ? lookup->create() : nullptr;
}

}  // namespace vorn
