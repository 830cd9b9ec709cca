#pragma once

#include <cstdint>

#include "vocabulary/protocol/AuthVectorType.h"

namespace vorn {

// The outcome of evaluating one returned authentication-vector item.
class VornCoreAuthVectorResult {
public:
    void setSuccess() { outcome_ = 1; }
    void setLocked() { outcome_ = 2; }
    void setFailure() { outcome_ = 0; }
    bool isSuccess() const { return outcome_ == 1; }
    bool isLocked() const { return outcome_ == 2; }
    bool isFailure() const { return outcome_ == 0; }
    AuthVectorType getIndex() const { return index_; }
    void setIndex(AuthVectorType type) { index_ = type; }

private:
    std::int32_t outcome_ = -1;
    AuthVectorType index_ = AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
};

}  // namespace vorn
