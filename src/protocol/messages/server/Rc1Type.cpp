#include "protocol/messages/server/Rc1Type.h"

#include <array>

namespace vorn {

void Rc1Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Rc1Type>> Rc1Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Rc1Type::sParn_>("sParn"),
        MessageFields::field<&Rc1Type::spId_>("spId"),
    };
    static_assert(kFields.size() == 2);
    return kFields;
}

}  // namespace vorn
