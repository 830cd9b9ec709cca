#include "protocol/messages/server/Xu1Type.h"

#include <array>

namespace vorn {

void Xu1Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Xu1Type>> Xu1Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Xu1Type::spId_>("spId"),
        MessageFields::field<&Xu1Type::exMethod_>("exMethod"),
        MessageFields::field<&Xu1Type::extObjectName_>("extObjectName"),
    };
    static_assert(kFields.size() == 3);
    return kFields;
}

}  // namespace vorn
