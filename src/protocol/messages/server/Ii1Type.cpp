#include "protocol/messages/server/Ii1Type.h"

#include <array>

namespace vorn {

void Ii1Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ii1Type>> Ii1Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ii1Type::sPar_>("sPar"),
        MessageFields::field<&Ii1Type::spId_>("spId"),
        MessageFields::field<&Ii1Type::uidSp_>("uidSp"),
        MessageFields::field<&Ii1Type::sppuk_>("sppuk"),
        MessageFields::field<&Ii1Type::esppuk_>("esppuk"),
        MessageFields::field<&Ii1Type::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Ii1Type::displayNameSp_>("displayNameSp"),
        MessageFields::field<&Ii1Type::displayIconSp_>("displayIconSp"),
        MessageFields::field<&Ii1Type::homeUrl_>("homeUrl"),
    };
    static_assert(kFields.size() == 9);
    return kFields;
}

}  // namespace vorn
