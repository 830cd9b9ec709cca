#include "protocol/messages/parts/EncryptedObjectParameterType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> EncryptedObjectParameterType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

void EncryptedObjectParameterType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<EncryptedObjectParameterType>> EncryptedObjectParameterType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&EncryptedObjectParameterType::version_>("version"),
        MessageFields::field<&EncryptedObjectParameterType::parameterName_>("parameterName"),
        MessageFields::field<&EncryptedObjectParameterType::parameterValue_>("parameterValue"),
        MessageFields::field<&EncryptedObjectParameterType::parameterSecondaryValue_>("parameterSecondaryValue"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
