#include "protocol/messages/parts/ModuleInfoType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> ModuleInfoType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<ModuleInfoType>> ModuleInfoType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&ModuleInfoType::technologyName_>("technologyName"),
        MessageFields::field<&ModuleInfoType::moduleName_>("moduleName"),
        MessageFields::field<&ModuleInfoType::moduleVersion_>("moduleVersion"),
        MessageFields::field<&ModuleInfoType::moduleStatus_>("moduleStatus"),
    };
    static_assert(kFields.size() == 4);
    return kFields;
}

}  // namespace vorn
