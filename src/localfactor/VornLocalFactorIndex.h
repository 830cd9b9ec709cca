#pragma once

#include <cstdint>
#include <limits>

#include "vocabulary/AuthVectorType.h"
#include "vocabulary/VornObjectParameter.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

// The answer of a factor lookup: which stored factor and which of its
// provider records serve what a server asked for, and with what outcome. A
// new one is the answer for nothing found. Not stored.
class VornLocalFactorIndex {
public:
    static constexpr std::int32_t NOT_FOUND = std::numeric_limits<std::int32_t>::min();

    AuthVectorType getAuthVectorItem() const { return authVectorItem_; }
    void setAuthVectorItem(AuthVectorType item) { authVectorItem_ = item; }
    VornObjectParameter getLocalFactorMethodAttribute() const { return methodAttribute_; }
    void setLocalFactorMethodAttribute(VornObjectParameter attribute) { methodAttribute_ = attribute; }
    std::int32_t getLocalFactorIndex() const { return localFactorIndex_; }
    void setLocalFactorIndex(std::int32_t index) { localFactorIndex_ = index; }
    std::int32_t getProviderIndex() const { return providerIndex_; }
    void setProviderIndex(std::int32_t index) { providerIndex_ = index; }
    VornReturnCode getStatus() const { return status_; }
    void setStatus(VornReturnCode status) { status_ = status; }

private:
    AuthVectorType authVectorItem_ = AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
    VornObjectParameter methodAttribute_ = VornObjectParameter::VOMP_UNKNOWN;
    std::int32_t localFactorIndex_ = NOT_FOUND;
    std::int32_t providerIndex_ = NOT_FOUND;
    VornReturnCode status_ = VornReturnCode::VORN_RC_UNKNOWN;
};

}  // namespace vorn
