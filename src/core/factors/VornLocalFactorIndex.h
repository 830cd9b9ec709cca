#pragma once

#include <cstdint>
#include <limits>

#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// The answer of a local-factor lookup or creation: the position of the
// factor in the user's list (NONE, the smallest 32-bit value, when there is
// no such factor), the position of its record for the provider (NONE when
// not found), the status of the operation, the factor's item and the method
// it serves. A new one is the answer for nothing found. Not stored.
class VornLocalFactorIndex {
public:
    static constexpr std::int32_t NONE = std::numeric_limits<std::int32_t>::min();

    VornLocalFactorIndex() = default;
    VornLocalFactorIndex(std::int32_t index, VornReturnCode status, AuthVectorType item)
        : index_(index), status_(status), item_(item) {}

    std::int32_t getLocalFactorIndex() const { return index_; }
    void setLocalFactorIndex(std::int32_t index) { index_ = index; }
    // True unless the index is NONE.
    bool isFound() const { return index_ != NONE; }
    std::int32_t getProviderIndex() const { return providerIndex_; }
    void setProviderIndex(std::int32_t index) { providerIndex_ = index; }
    VornReturnCode getStatus() const { return status_; }
    void setStatus(VornReturnCode status) { status_ = status; }
    AuthVectorType getAuthVectorItem() const { return item_; }
    void setAuthVectorItem(AuthVectorType item) { item_ = item; }
    VornObjectParameter getLocalFactorMethodAttribute() const { return methodAttribute_; }
    void setLocalFactorMethodAttribute(VornObjectParameter method) { methodAttribute_ = method; }

private:
    std::int32_t index_ = NONE;
    std::int32_t providerIndex_ = NONE;
    VornReturnCode status_ = VornReturnCode::VORN_RC_UNKNOWN;
    AuthVectorType item_ = AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
    VornObjectParameter methodAttribute_ = VornObjectParameter::VOMP_UNKNOWN;
};

}  // namespace vorn
