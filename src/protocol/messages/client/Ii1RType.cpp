#include "protocol/messages/client/Ii1RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ii1RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ii1RType>> Ii1RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ii1RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ii1RType::sPar_>("sPar"),
        MessageFields::field<&Ii1RType::uidVorn_>("uidVorn"),
        MessageFields::field<&Ii1RType::uipk_>("uipk"),
        MessageFields::field<&Ii1RType::euipk_>("euipk"),
        MessageFields::field<&Ii1RType::rs2_>("rs2"),
        MessageFields::field<&Ii1RType::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Ii1RType::dhpuk2_>("dhpuk2"),
        MessageFields::field<&Ii1RType::vornInputType_>("vornInputType"),
    };
    static_assert(kFields.size() == 9);
    return kFields;
}

}  // namespace vorn
