#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/parts/AuthenticationVectorType.h"
#include "protocol/messages/parts/ExtObjectType.h"
#include "protocol/messages/soap/MessageFields.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "sx3r": the secondary server's closing answer; status and vector are read but not used.
class Sx3RType {
public:
    void setStatusSp(std::optional<std::string> value) { statusSp_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    void setSY(OptBytes value) { sY_ = std::move(value); }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    const OptBytes& getSY() const { return sY_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Sx3RType>> fields();

private:
    std::optional<std::string> statusSp_;
    std::shared_ptr<ExtObjectType> extObject_;
    std::optional<std::vector<std::shared_ptr<AuthenticationVectorType>>> authenticationVector_;
    OptBytes sY_;
};

}  // namespace vorn
