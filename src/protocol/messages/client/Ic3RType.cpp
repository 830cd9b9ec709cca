#include "protocol/messages/client/Ic3RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ic3RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ic3RType>> Ic3RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ic3RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ic3RType::uid_>("uid"),
        MessageFields::field<&Ic3RType::mgmtVorn_>("mgmtVorn"),
        MessageFields::field<&Ic3RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Ic3RType::extObject_>("extObject"),
        MessageFields::field<&Ic3RType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Ic3RType::sZ_>("sZ"),
    };
    static_assert(kFields.size() == 7);
    return kFields;
}

}  // namespace vorn
