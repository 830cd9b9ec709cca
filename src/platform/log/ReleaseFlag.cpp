/*
 * Asks the installed flag anew on each call, keeping no answer of its own.
 */
#include "platform/log/ReleaseFlag.h"

namespace vorn {

Installed<ReleaseFlag> ReleaseFlag::ref;

bool ReleaseFlag::current() {
    auto flag = ref.get();
    return flag == nullptr || flag->isRelease();
}

}  // namespace vorn
