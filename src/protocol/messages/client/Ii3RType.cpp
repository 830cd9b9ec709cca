#include "protocol/messages/client/Ii3RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ii3RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ii3RType>> Ii3RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ii3RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ii3RType::extObject_>("extObject"),
        MessageFields::field<&Ii3RType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Ii3RType::sZ_>("sZ"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
