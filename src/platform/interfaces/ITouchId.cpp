#include "platform/interfaces/ITouchId.h"

#include "platform/interfaces/NativeLookup.h"

namespace vorn {

Installed<ITouchId::Lookup> ITouchId::ref;

std::shared_ptr<ITouchId> ITouchId::create() {
    if (const auto lookup = ref.get()) {
        return lookup->create();
    }
    return NativeLookup::create<ITouchId>(NAME);
}

}  // namespace vorn
