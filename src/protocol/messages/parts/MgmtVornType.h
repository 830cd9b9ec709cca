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

// The installation's management data (name, type and colour), encrypted for the server.
class MgmtVornType {
public:
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    void setVornName(OptBytes value) { vornName_ = std::move(value); }
    void setVornType(OptBytes value) { vornType_ = std::move(value); }
    void setVornColor(OptBytes value) { vornColor_ = std::move(value); }
    const std::optional<std::string>& getVersion() const { return version_; }
    const OptBytes& getVornName() const { return vornName_; }
    const OptBytes& getVornType() const { return vornType_; }
    const OptBytes& getVornColor() const { return vornColor_; }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<MgmtVornType>> fields();

private:
    std::optional<std::string> version_;
    OptBytes vornName_;
    OptBytes vornType_;
    OptBytes vornColor_;
    OptBytes vornSkin_;
};

}  // namespace vorn
