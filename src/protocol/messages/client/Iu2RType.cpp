#include "protocol/messages/client/Iu2RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Iu2RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Iu2RType>> Iu2RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Iu2RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Iu2RType::uid_>("uid"),
        MessageFields::field<&Iu2RType::mgmtVorn_>("mgmtVorn"),
        MessageFields::field<&Iu2RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Iu2RType::extObject_>("extObject"),
        MessageFields::field<&Iu2RType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Iu2RType::sZ_>("sZ"),
        MessageFields::field<&Iu2RType::userProof_>("userProof"),
    };
    static_assert(kFields.size() == 8);
    return kFields;
}

}  // namespace vorn
