#include "native/IRSAManagerImpl.h"

namespace vorn {

// There is no key store to hold a pair: nothing is made.
bool IRSAManagerImpl::generateKeyPair(std::int32_t /*bits*/) { return false; }

}  // namespace vorn
