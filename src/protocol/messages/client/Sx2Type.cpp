#include "protocol/messages/client/Sx2Type.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Sx2Type::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Sx2Type>> Sx2Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Sx2Type::statusVorn_>("statusVorn"),
        MessageFields::field<&Sx2Type::uid_>("uid"),
        MessageFields::field<&Sx2Type::rs2_>("rs2"),
        MessageFields::field<&Sx2Type::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Sx2Type::vornCommit_>("vornCommit"),
    };
    static_assert(kFields.size() == 5);
    return kFields;
}

}  // namespace vorn
