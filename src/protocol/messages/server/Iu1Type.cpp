#include "protocol/messages/server/Iu1Type.h"

#include <array>

namespace vorn {

void Iu1Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Iu1Type>> Iu1Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Iu1Type::spId_>("spId"),
    };
    static_assert(kFields.size() == 1);
    return kFields;
}

}  // namespace vorn
