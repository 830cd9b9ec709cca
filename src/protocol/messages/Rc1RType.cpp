#include "protocol/messages/Rc1RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Rc1RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Rc1RType>> Rc1RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Rc1RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Rc1RType::sParn_>("sParn"),
        MessageFields::field<&Rc1RType::uid_>("uid"),
        MessageFields::field<&Rc1RType::rs2_>("rs2"),
        MessageFields::field<&Rc1RType::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Rc1RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Rc1RType::vornCommit_>("vornCommit"),
        MessageFields::field<&Rc1RType::newVornCommit_>("newVornCommit"),
    };
    static_assert(kFields.size() == 8);
    return kFields;
}

}  // namespace vorn
