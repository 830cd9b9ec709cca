#pragma once

#include <cstdint>
#include <limits>

#include "vocabulary/AuthVectorType.h"
#include "vocabulary/VornObjectParameter.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

// The answer of a local-factor lookup or creation: the factor's buffer index
// (the smallest 32-bit value when the installation has no such factor), the
// status of the operation, the factor's item and the method it serves.
class VornLocalFactorIndex {
public:
    static constexpr std::int32_t NONE = std::numeric_limits<std::int32_t>::min();

    VornLocalFactorIndex() = default;
    VornLocalFactorIndex(std::int32_t index, VornReturnCode status, AuthVectorType item)
        : index_(index), status_(status), item_(item) {}

    std::int32_t getLocalFactorIndex() const { return index_; }
    // True unless the index is NONE.
    bool isFound() const { return index_ != NONE; }
    VornReturnCode getStatus() const { return status_; }
    AuthVectorType getAuthVectorItem() const { return item_; }
    VornObjectParameter getLocalFactorMethodAttribute() const { return methodAttribute_; }
    void setLocalFactorMethodAttribute(VornObjectParameter method) { methodAttribute_ = method; }

private:
    std::int32_t index_ = NONE;
    VornReturnCode status_ = VornReturnCode::VORN_RC_UNKNOWN;
    AuthVectorType item_ = AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
    VornObjectParameter methodAttribute_ = VornObjectParameter::VOMP_NONE;
};

}  // namespace vorn
