#include "protocol/messages/client/Ie1RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ie1RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ie1RType>> Ie1RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ie1RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ie1RType::uid_>("uid"),
        MessageFields::field<&Ie1RType::rs2_>("rs2"),
        MessageFields::field<&Ie1RType::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Ie1RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Ie1RType::vornCommit_>("vornCommit"),
    };
    static_assert(kFields.size() == 6);
    return kFields;
}

}  // namespace vorn
