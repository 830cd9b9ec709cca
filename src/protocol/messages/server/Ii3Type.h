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

// "ii3": the server closes an init.
class Ii3Type {
public:
    const std::optional<std::string>& getReturnStatus() const { return returnStatus_; }
    void setReturnStatus(std::optional<std::string> value) { returnStatus_ = std::move(value); }
    const std::optional<std::string>& getStatusSp() const { return statusSp_; }
    void setStatusSp(std::optional<std::string> value) { statusSp_ = std::move(value); }
    const std::optional<std::string>& getSpId() const { return spId_; }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    const OptBytes& getSY() const { return sY_; }
    void setSY(OptBytes value) { sY_ = std::move(value); }
    const std::optional<std::string>& getVornReturnName() const { return vornReturnName_; }
    void setVornReturnName(std::optional<std::string> value) { vornReturnName_ = std::move(value); }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ii3Type>> fields();

private:
    std::optional<std::string> returnStatus_;
    std::optional<std::string> statusSp_;
    std::optional<std::string> spId_;
    std::shared_ptr<ExtObjectType> extObject_;
    OptBytes sY_;
    std::optional<std::string> vornReturnName_;
};

}  // namespace vorn
