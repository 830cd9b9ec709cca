#include "protocol/messages/server/Xu2Type.h"

#include <array>

namespace vorn {

void Xu2Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Xu2Type>> Xu2Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Xu2Type::spId_>("spId"),
        MessageFields::field<&Xu2Type::extObject_>("extObject"),
        MessageFields::field<&Xu2Type::eX_>("eX"),
        MessageFields::field<&Xu2Type::dhpuk2_>("dhpuk2"),
        MessageFields::field<&Xu2Type::sY_>("sY"),
        MessageFields::field<&Xu2Type::schnorrE_>("schnorrE"),
    };
    static_assert(kFields.size() == 6);
    return kFields;
}

}  // namespace vorn
