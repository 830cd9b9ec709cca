#include "protocol/messages/server/Sx1RType.h"

#include <array>

namespace vorn {

void Sx1RType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Sx1RType>> Sx1RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Sx1RType::spId_>("spId"),
    };
    static_assert(kFields.size() == 1);
    return kFields;
}

}  // namespace vorn
