#include "protocol/messages/server/Ri3Type.h"

#include <array>

namespace vorn {

void Ri3Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ri3Type>> Ri3Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ri3Type::returnStatus_>("returnStatus"),
        MessageFields::field<&Ri3Type::statusSp_>("statusSp"),
        MessageFields::field<&Ri3Type::spId_>("spId"),
        MessageFields::field<&Ri3Type::extObject_>("extObject"),
        MessageFields::field<&Ri3Type::sY_>("sY"),
        MessageFields::field<&Ri3Type::vornReturnName_>("vornReturnName"),
    };
    static_assert(kFields.size() == 6);
    return kFields;
}

}  // namespace vorn
