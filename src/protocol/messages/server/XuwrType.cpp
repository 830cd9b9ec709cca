#include "protocol/messages/server/XuwrType.h"

#include <array>

namespace vorn {

void XuwrType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<XuwrType>> XuwrType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&XuwrType::statusSp_>("statusSp"),
        MessageFields::field<&XuwrType::extObject_>("extObject"),
        MessageFields::field<&XuwrType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&XuwrType::sY_>("sY"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
