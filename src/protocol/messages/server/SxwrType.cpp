#include "protocol/messages/server/SxwrType.h"

#include <array>

namespace vorn {

void SxwrType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<SxwrType>> SxwrType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&SxwrType::statusSp_>("statusSp"),
        MessageFields::field<&SxwrType::extObject_>("extObject"),
        MessageFields::field<&SxwrType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&SxwrType::sY_>("sY"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
