#include "protocol/messages/server/Ri1Type.h"

#include <array>

namespace vorn {

void Ri1Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ri1Type>> Ri1Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ri1Type::sPar_>("sPar"),
        MessageFields::field<&Ri1Type::spId_>("spId"),
        MessageFields::field<&Ri1Type::uidSp_>("uidSp"),
        MessageFields::field<&Ri1Type::sppuk_>("sppuk"),
        MessageFields::field<&Ri1Type::esppuk_>("esppuk"),
        MessageFields::field<&Ri1Type::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Ri1Type::displayNameSp_>("displayNameSp"),
        MessageFields::field<&Ri1Type::displayIconSp_>("displayIconSp"),
        MessageFields::field<&Ri1Type::homeUrl_>("homeUrl"),
    };
    static_assert(kFields.size() == 9);
    return kFields;
}

}  // namespace vorn
