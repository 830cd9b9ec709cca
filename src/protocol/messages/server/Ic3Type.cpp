#include "protocol/messages/server/Ic3Type.h"

#include <array>

namespace vorn {

void Ic3Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ic3Type>> Ic3Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ic3Type::statusSp_>("statusSp"),
        MessageFields::field<&Ic3Type::spId_>("spId"),
        MessageFields::field<&Ic3Type::extObject_>("extObject"),
        MessageFields::field<&Ic3Type::sY_>("sY"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
