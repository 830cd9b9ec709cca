#include "protocol/messages/client/Ri1RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ri1RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ri1RType>> Ri1RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ri1RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ri1RType::sPar_>("sPar"),
        MessageFields::field<&Ri1RType::uidVorn_>("uidVorn"),
        MessageFields::field<&Ri1RType::uids_>("uids"),
        MessageFields::field<&Ri1RType::uipk_>("uipk"),
        MessageFields::field<&Ri1RType::euipk_>("euipk"),
        MessageFields::field<&Ri1RType::rs2_>("rs2"),
        MessageFields::field<&Ri1RType::dhpuk1_>("dhpuk1"),
        MessageFields::field<&Ri1RType::dhpuk2_>("dhpuk2"),
        MessageFields::field<&Ri1RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Ri1RType::oldUid_>("oldUid"),
    };
    static_assert(kFields.size() == 11);
    return kFields;
}

}  // namespace vorn
