#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/soap/MessageFields.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The description of one software module taking part in a binding ("moduleInfo").
class ModuleInfoType {
public:
    void setTechnologyName(std::optional<std::string> value) { technologyName_ = std::move(value); }
    void setModuleName(std::optional<std::string> value) { moduleName_ = std::move(value); }
    void setModuleVersion(std::optional<std::string> value) { moduleVersion_ = std::move(value); }
    void setModuleStatus(std::optional<std::string> value) { moduleStatus_ = std::move(value); }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<ModuleInfoType>> fields();

private:
    std::optional<std::string> technologyName_;
    std::optional<std::string> moduleName_;
    std::optional<std::string> moduleVersion_;
    std::optional<std::string> moduleStatus_;
};

}  // namespace vorn
