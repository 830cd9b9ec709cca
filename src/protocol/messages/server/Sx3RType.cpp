#include "protocol/messages/server/Sx3RType.h"

#include <array>

namespace vorn {

void Sx3RType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Sx3RType>> Sx3RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Sx3RType::statusSp_>("statusSp"),
        MessageFields::field<&Sx3RType::extObject_>("extObject"),
        MessageFields::field<&Sx3RType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Sx3RType::sY_>("sY"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
