#include "protocol/messages/server/Ii2Type.h"

#include <array>

namespace vorn {

void Ii2Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ii2Type>> Ii2Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ii2Type::statusSp_>("statusSp"),
        MessageFields::field<&Ii2Type::spId_>("spId"),
        MessageFields::field<&Ii2Type::uidSp_>("uidSp"),
        MessageFields::field<&Ii2Type::sppuk_>("sppuk"),
        MessageFields::field<&Ii2Type::eX_>("eX"),
        MessageFields::field<&Ii2Type::dhpuk2_>("dhpuk2"),
        MessageFields::field<&Ii2Type::extObject_>("extObject"),
        MessageFields::field<&Ii2Type::sY_>("sY"),
        MessageFields::field<&Ii2Type::schnorrE_>("schnorrE"),
    };
    static_assert(kFields.size() == 9);
    return kFields;
}

}  // namespace vorn
