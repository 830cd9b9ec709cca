#include "protocol/messages/server/Ic1Type.h"

#include <array>

namespace vorn {

void Ic1Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ic1Type>> Ic1Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ic1Type::sParn_>("sParn"),
        MessageFields::field<&Ic1Type::spId_>("spId"),
        MessageFields::field<&Ic1Type::dhpuk1_>("dhpuk1"),
    };
    static_assert(kFields.size() == 3);
    return kFields;
}

}  // namespace vorn
