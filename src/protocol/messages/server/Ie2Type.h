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
#include "protocol/messages/parts/PubKeyType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "ie2": the second step of an erase: the variant's values, the server's signature and extension-
// object input.
class Ie2Type {
public:
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    void setExtObject(std::shared_ptr<ExtObjectType> value) { extObject_ = std::move(value); }
    void setEX(OptBytes value) { eX_ = std::move(value); }
    void setDhpuk2(std::shared_ptr<PubKeyType> value) { dhpuk2_ = std::move(value); }
    void setSY(OptBytes value) { sY_ = std::move(value); }
    void setSchnorrE(OptBytes value) { schnorrE_ = std::move(value); }
    const std::optional<std::string>& getSpId() const { return spId_; }
    const std::shared_ptr<ExtObjectType>& getExtObject() const { return extObject_; }
    const OptBytes& getEX() const { return eX_; }
    const std::shared_ptr<PubKeyType>& getDhpuk2() const { return dhpuk2_; }
    const OptBytes& getSY() const { return sY_; }
    const OptBytes& getSchnorrE() const { return schnorrE_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ie2Type>> fields();

private:
    std::optional<std::string> spId_;
    std::shared_ptr<ExtObjectType> extObject_;
    OptBytes eX_;
    std::shared_ptr<PubKeyType> dhpuk2_;
    OptBytes sY_;
    OptBytes schnorrE_;
};

}  // namespace vorn
