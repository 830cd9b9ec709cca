#include "protocol/messages/server/Ie1Type.h"

#include <array>

namespace vorn {

void Ie1Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ie1Type>> Ie1Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ie1Type::spId_>("spId"),
    };
    static_assert(kFields.size() == 1);
    return kFields;
}

}  // namespace vorn
