#include "protocol/messages/parts/EmptyType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> EmptyType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<EmptyType>> EmptyType::fields() {
    return {};
}

}  // namespace vorn
