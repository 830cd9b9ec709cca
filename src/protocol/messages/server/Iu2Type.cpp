#include "protocol/messages/server/Iu2Type.h"

#include <array>

namespace vorn {

void Iu2Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Iu2Type>> Iu2Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Iu2Type::spId_>("spId"),
        MessageFields::field<&Iu2Type::extObject_>("extObject"),
        MessageFields::field<&Iu2Type::eX_>("eX"),
        MessageFields::field<&Iu2Type::dhpuk2_>("dhpuk2"),
        MessageFields::field<&Iu2Type::sY_>("sY"),
        MessageFields::field<&Iu2Type::schnorrE_>("schnorrE"),
    };
    static_assert(kFields.size() == 6);
    return kFields;
}

}  // namespace vorn
