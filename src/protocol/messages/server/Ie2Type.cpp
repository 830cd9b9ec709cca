#include "protocol/messages/server/Ie2Type.h"

#include <array>

namespace vorn {

void Ie2Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ie2Type>> Ie2Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ie2Type::spId_>("spId"),
        MessageFields::field<&Ie2Type::extObject_>("extObject"),
        MessageFields::field<&Ie2Type::eX_>("eX"),
        MessageFields::field<&Ie2Type::dhpuk2_>("dhpuk2"),
        MessageFields::field<&Ie2Type::sY_>("sY"),
        MessageFields::field<&Ie2Type::schnorrE_>("schnorrE"),
    };
    static_assert(kFields.size() == 6);
    return kFields;
}

}  // namespace vorn
