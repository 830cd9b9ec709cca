#include "protocol/messages/client/Ii2RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ii2RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ii2RType>> Ii2RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ii2RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ii2RType::uid_>("uid"),
        MessageFields::field<&Ii2RType::uidVorn_>("uidVorn"),
        MessageFields::field<&Ii2RType::uipk_>("uipk"),
        MessageFields::field<&Ii2RType::mgmtVorn_>("mgmtVorn"),
        MessageFields::field<&Ii2RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Ii2RType::extObject_>("extObject"),
        MessageFields::field<&Ii2RType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Ii2RType::sZ_>("sZ"),
    };
    static_assert(kFields.size() == 9);
    return kFields;
}

}  // namespace vorn
