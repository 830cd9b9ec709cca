#include "protocol/messages/server/Sx2RType.h"

#include <array>

namespace vorn {

void Sx2RType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Sx2RType>> Sx2RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Sx2RType::statusSp_>("statusSp"),
        MessageFields::field<&Sx2RType::spId_>("spId"),
        MessageFields::field<&Sx2RType::extObject_>("extObject"),
        MessageFields::field<&Sx2RType::eX_>("eX"),
        MessageFields::field<&Sx2RType::dhpuk2_>("dhpuk2"),
        MessageFields::field<&Sx2RType::sY_>("sY"),
        MessageFields::field<&Sx2RType::schnorrE_>("schnorrE"),
    };
    static_assert(kFields.size() == 7);
    return kFields;
}

}  // namespace vorn
