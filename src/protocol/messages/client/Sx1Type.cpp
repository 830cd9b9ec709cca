#include "protocol/messages/client/Sx1Type.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Sx1Type::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Sx1Type>> Sx1Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Sx1Type::spId_>("spId"),
    };
    static_assert(kFields.size() == 1);
    return kFields;
}

}  // namespace vorn
