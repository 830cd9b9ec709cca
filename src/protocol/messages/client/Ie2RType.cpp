#include "protocol/messages/client/Ie2RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ie2RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ie2RType>> Ie2RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ie2RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ie2RType::uid_>("uid"),
        MessageFields::field<&Ie2RType::mgmtVorn_>("mgmtVorn"),
        MessageFields::field<&Ie2RType::vornInputType_>("vornInputType"),
        MessageFields::field<&Ie2RType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Ie2RType::sZ_>("sZ"),
    };
    static_assert(kFields.size() == 6);
    return kFields;
}

}  // namespace vorn
