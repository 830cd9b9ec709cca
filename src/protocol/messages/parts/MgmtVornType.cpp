#include "protocol/messages/parts/MgmtVornType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> MgmtVornType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<MgmtVornType>> MgmtVornType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&MgmtVornType::version_>("version"),
        MessageFields::field<&MgmtVornType::vornName_>("vornName"),
        MessageFields::field<&MgmtVornType::vornType_>("vornType"),
        MessageFields::field<&MgmtVornType::vornColor_>("vornColor"),
        MessageFields::field<&MgmtVornType::vornSkin_>("vornSkin"),
    };
    static_assert(kFields.size() == 5);
    return kFields;
}

}  // namespace vorn
