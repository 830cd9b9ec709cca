#pragma once

#include <cstdint>

#include "foundation/records/Mapable.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// One item of an authentication vector: a value with its item type and a
// secondary index (-1 for none).
class VornCoreAuthVector : public Mapable {
public:
    const OptBytes& getAuthValue() const { return authValue_; }
    OptBytes& getAuthValue() { return authValue_; }
    void setAuthValue(OptBytes value) { authValue_ = std::move(value); }
    AuthVectorType getType() const { return type_; }
    void setType(AuthVectorType type) { type_ = type; }
    std::int32_t getSecondaryIndex() const { return secondaryIndex_; }
    void setSecondaryIndex(std::int32_t index) { secondaryIndex_ = index; }

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    OptBytes authValue_;
    AuthVectorType type_ = AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
    std::int32_t secondaryIndex_ = -1;
};

}  // namespace vorn
