#include "protocol/messages/server/AokType.h"

#include <array>

namespace vorn {

void AokType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<AokType>> AokType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&AokType::returnStatus_>("returnStatus"),
        MessageFields::field<&AokType::vornReturnName_>("vornReturnName"),
        MessageFields::field<&AokType::extObject_>("extObject"),
        MessageFields::field<&AokType::sY_>("sY"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
