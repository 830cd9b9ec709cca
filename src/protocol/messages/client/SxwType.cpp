#include "protocol/messages/client/SxwType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> SxwType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<SxwType>> SxwType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&SxwType::statusVorn_>("statusVorn"),
        MessageFields::field<&SxwType::extObject_>("extObject"),
        MessageFields::field<&SxwType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&SxwType::sZ_>("sZ"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
