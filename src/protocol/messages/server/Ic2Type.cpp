#include "protocol/messages/server/Ic2Type.h"

#include <array>

namespace vorn {

void Ic2Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ic2Type>> Ic2Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ic2Type::statusSp_>("statusSp"),
        MessageFields::field<&Ic2Type::spId_>("spId"),
        MessageFields::field<&Ic2Type::uidSpn_>("uidSpn"),
        MessageFields::field<&Ic2Type::sppukn_>("sppukn"),
        MessageFields::field<&Ic2Type::esppukn_>("esppukn"),
        MessageFields::field<&Ic2Type::signItem_>("signItem"),
        MessageFields::field<&Ic2Type::displayNameSp_>("displayNameSp"),
        MessageFields::field<&Ic2Type::displayIconSp_>("displayIconSp"),
        MessageFields::field<&Ic2Type::homeUrl_>("homeUrl"),
        MessageFields::field<&Ic2Type::extObject_>("extObject"),
        MessageFields::field<&Ic2Type::eX_>("eX"),
        MessageFields::field<&Ic2Type::dhpuk2_>("dhpuk2"),
        MessageFields::field<&Ic2Type::sY_>("sY"),
        MessageFields::field<&Ic2Type::newSY_>("newSY"),
        MessageFields::field<&Ic2Type::schnorrE_>("schnorrE"),
        MessageFields::field<&Ic2Type::newSchnorrE_>("newSchnorrE"),
    };
    static_assert(kFields.size() == 16);
    return kFields;
}

}  // namespace vorn
