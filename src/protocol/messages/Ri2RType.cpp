#include "protocol/messages/Ri2RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ri2RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ri2RType>> Ri2RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ri2RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ri2RType::uid_>("uid"),
        MessageFields::field<&Ri2RType::uidVorn_>("uidVorn"),
        MessageFields::field<&Ri2RType::uipk_>("uipk"),
        MessageFields::field<&Ri2RType::mgmtVorn_>("mgmtVorn"),
        MessageFields::field<&Ri2RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Ri2RType::extObject_>("extObject"),
        MessageFields::field<&Ri2RType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Ri2RType::sZ_>("sZ"),
    };
    static_assert(kFields.size() == 9);
    return kFields;
}

}  // namespace vorn
