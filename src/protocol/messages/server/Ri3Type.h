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

// "ri3": the server closes a re-init; no client part answers it.
class Ri3Type {
public:
    const std::optional<std::string>& getReturnStatus() const { return returnStatus_; }
    const std::optional<std::string>& getStatusSp() const { return statusSp_; }
    const std::optional<std::string>& getSpId() const { return spId_; }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    const OptBytes& getSY() const { return sY_; }
    const std::optional<std::string>& getVornReturnName() const { return vornReturnName_; }
    void setReturnStatus(std::optional<std::string> value) { returnStatus_ = std::move(value); }
    void setStatusSp(std::optional<std::string> value) { statusSp_ = std::move(value); }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    void setSY(OptBytes value) { sY_ = std::move(value); }
    void setVornReturnName(std::optional<std::string> value) { vornReturnName_ = std::move(value); }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ri3Type>> fields();

private:
    std::optional<std::string> returnStatus_;
    std::optional<std::string> statusSp_;
    std::optional<std::string> spId_;
    std::shared_ptr<ExtObjectType> extObject_;
    OptBytes sY_;
    std::optional<std::string> vornReturnName_;
};

}  // namespace vorn
