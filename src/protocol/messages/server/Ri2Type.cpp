#include "protocol/messages/server/Ri2Type.h"

#include <array>

namespace vorn {

void Ri2Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ri2Type>> Ri2Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ri2Type::statusSp_>("statusSp"),
        MessageFields::field<&Ri2Type::spId_>("spId"),
        MessageFields::field<&Ri2Type::uidSp_>("uidSp"),
        MessageFields::field<&Ri2Type::sppuk_>("sppuk"),
        MessageFields::field<&Ri2Type::eX_>("eX"),
        MessageFields::field<&Ri2Type::dhpuk2_>("dhpuk2"),
        MessageFields::field<&Ri2Type::sY_>("sY"),
        MessageFields::field<&Ri2Type::schnorrE_>("schnorrE"),
    };
    static_assert(kFields.size() == 8);
    return kFields;
}

}  // namespace vorn
