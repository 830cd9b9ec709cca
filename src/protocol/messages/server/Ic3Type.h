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

// "ic3": the server confirms a change.
class Ic3Type {
public:
    void setStatusSp(std::optional<std::string> value) { statusSp_ = std::move(value); }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    void setSY(OptBytes value) { sY_ = std::move(value); }
    const std::optional<std::string>& getStatusSp() const { return statusSp_; }
    const std::optional<std::string>& getSpId() const { return spId_; }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    const OptBytes& getSY() const { return sY_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ic3Type>> fields();

private:
    std::optional<std::string> statusSp_;
    std::optional<std::string> spId_;
    std::shared_ptr<ExtObjectType> extObject_;
    OptBytes sY_;
};

}  // namespace vorn
