#include "protocol/messages/client/ErrorEnvType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> ErrorEnvType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<ErrorEnvType>> ErrorEnvType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&ErrorEnvType::status_>("status"),
    };
    static_assert(kFields.size() == 1);
    return kFields;
}

}  // namespace vorn
