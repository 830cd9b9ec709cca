#include "protocol/messages/client/XuwType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> XuwType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<XuwType>> XuwType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&XuwType::statusVorn_>("statusVorn"),
        MessageFields::field<&XuwType::extObject_>("extObject"),
        MessageFields::field<&XuwType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&XuwType::sZ_>("sZ"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
