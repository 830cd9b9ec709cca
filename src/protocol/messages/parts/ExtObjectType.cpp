#include "protocol/messages/parts/ExtObjectType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> ExtObjectType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

void ExtObjectType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<ExtObjectType>> ExtObjectType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&ExtObjectType::version_>("version"),
        MessageFields::field<&ExtObjectType::objectParameters_>("objectParameters"),
    };
    static_assert(kFields.size() == 2);
    return kFields;
}

}  // namespace vorn
