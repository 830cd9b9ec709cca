#include "protocol/messages/server/ErrorMessageType.h"

#include <array>

namespace vorn {

void ErrorMessageType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<ErrorMessageType>> ErrorMessageType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&ErrorMessageType::statusVux_>("statusVux"),
        MessageFields::field<&ErrorMessageType::returnStatus_>("returnStatus"),
        MessageFields::field<&ErrorMessageType::vornReturnName_>("vornReturnName"),
    };
    static_assert(kFields.size() == 3);
    return kFields;
}

}  // namespace vorn
