#include "protocol/messages/parts/AuthenticationVectorType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> AuthenticationVectorType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

void AuthenticationVectorType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<AuthenticationVectorType>> AuthenticationVectorType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&AuthenticationVectorType::version_>("version"),
        MessageFields::field<&AuthenticationVectorType::index_>("index"),
        MessageFields::field<&AuthenticationVectorType::value_>("value"),
    };
    static_assert(kFields.size() == 3);
    return kFields;
}

}  // namespace vorn
