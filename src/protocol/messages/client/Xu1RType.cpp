#include "protocol/messages/client/Xu1RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Xu1RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Xu1RType>> Xu1RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Xu1RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Xu1RType::uid_>("uid"),
        MessageFields::field<&Xu1RType::rs2_>("rs2"),
        MessageFields::field<&Xu1RType::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Xu1RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Xu1RType::vornCommit_>("vornCommit"),
    };
    static_assert(kFields.size() == 6);
    return kFields;
}

}  // namespace vorn
