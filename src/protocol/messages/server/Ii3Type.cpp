#include "protocol/messages/server/Ii3Type.h"

#include <array>

namespace vorn {

void Ii3Type::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<Ii3Type>> Ii3Type::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ii3Type::returnStatus_>("returnStatus"),
        MessageFields::field<&Ii3Type::statusSp_>("statusSp"),
        MessageFields::field<&Ii3Type::spId_>("spId"),
        MessageFields::field<&Ii3Type::extObject_>("extObject"),
        MessageFields::field<&Ii3Type::sY_>("sY"),
        MessageFields::field<&Ii3Type::vornReturnName_>("vornReturnName"),
    };
    static_assert(kFields.size() == 6);
    return kFields;
}

}  // namespace vorn
