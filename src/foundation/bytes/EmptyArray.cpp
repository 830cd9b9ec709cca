#include "foundation/bytes/EmptyArray.h"

namespace vorn {

const Bytes& EmptyArray::EMPTY_BYTES() {
    static const Bytes empty;
    return empty;
}

const Bytes& EmptyArray::ZERO_BYTES() {
    static const Bytes zeros(20, 0);
    return zeros;
}

}  // namespace vorn
