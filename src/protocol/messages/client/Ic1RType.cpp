#include "protocol/messages/client/Ic1RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ic1RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ic1RType>> Ic1RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ic1RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ic1RType::sParn_>("sParn"),
        MessageFields::field<&Ic1RType::uid_>("uid"),
        MessageFields::field<&Ic1RType::rs2_>("rs2"),
        MessageFields::field<&Ic1RType::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Ic1RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Ic1RType::vornCommit_>("vornCommit"),
        MessageFields::field<&Ic1RType::newVornCommit_>("newVornCommit"),
    };
    static_assert(kFields.size() == 8);
    return kFields;
}

}  // namespace vorn
