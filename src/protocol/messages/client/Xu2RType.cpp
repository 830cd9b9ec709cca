#include "protocol/messages/client/Xu2RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Xu2RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Xu2RType>> Xu2RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Xu2RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Xu2RType::uid_>("uid"),
        MessageFields::field<&Xu2RType::extObjectName_>("extObjectName"),
        MessageFields::field<&Xu2RType::extObject_>("extObject"),
        MessageFields::field<&Xu2RType::mgmtVorn_>("mgmtVorn"),
        MessageFields::field<&Xu2RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Xu2RType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Xu2RType::sZ_>("sZ"),
    };
    static_assert(kFields.size() == 8);
    return kFields;
}

}  // namespace vorn
