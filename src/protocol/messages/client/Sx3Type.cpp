#include "protocol/messages/client/Sx3Type.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Sx3Type::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Sx3Type>> Sx3Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Sx3Type::statusVorn_>("statusVorn"),
        MessageFields::field<&Sx3Type::uid_>("uid"),
        MessageFields::field<&Sx3Type::extObject_>("extObject"),
        MessageFields::field<&Sx3Type::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Sx3Type::sZ_>("sZ"),
    };
    static_assert(kFields.size() == 5);
    return kFields;
}

}  // namespace vorn
