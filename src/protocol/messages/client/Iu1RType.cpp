#include "protocol/messages/client/Iu1RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Iu1RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Iu1RType>> Iu1RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Iu1RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Iu1RType::uid_>("uid"),
        MessageFields::field<&Iu1RType::rs2_>("rs2"),
        MessageFields::field<&Iu1RType::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Iu1RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Iu1RType::vornCommit_>("vornCommit"),
    };
    static_assert(kFields.size() == 6);
    return kFields;
}

}  // namespace vorn
