#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/parts/ExtObjectType.h"
#include "protocol/messages/soap/MessageFields.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The server's final acknowledgement ("aok").
class AokType {
public:
    const std::optional<std::string>& getReturnStatus() const { return returnStatus_; }
    const std::optional<std::string>& getVornReturnName() const { return vornReturnName_; }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    const OptBytes& getSY() const { return sY_; }
    void setReturnStatus(std::optional<std::string> value) { returnStatus_ = std::move(value); }
    void setVornReturnName(std::optional<std::string> value) { vornReturnName_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    void setSY(OptBytes value) { sY_ = std::move(value); }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<AokType>> fields();

private:
    std::optional<std::string> returnStatus_;
    std::optional<std::string> vornReturnName_;
    std::shared_ptr<ExtObjectType> extObject_;
    OptBytes sY_;
};

}  // namespace vorn
