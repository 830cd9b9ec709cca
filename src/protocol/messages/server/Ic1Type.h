#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "protocol/messages/parts/SecurityParametersType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "ic1": the server offers new security parameters for an identity.
class Ic1Type {
public:
    void setSParn(std::shared_ptr<SecurityParametersType> value) { sParn_ = std::move(value); }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    void setDhpuk1(std::shared_ptr<PubKeyType> value) { dhpuk1_ = std::move(value); }
    const std::shared_ptr<SecurityParametersType>& getSParn() const { return sParn_; }
    const std::optional<std::string>& getSpId() const { return spId_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ic1Type>> fields();

private:
    std::shared_ptr<SecurityParametersType> sParn_;
    std::optional<std::string> spId_;
    std::shared_ptr<PubKeyType> dhpuk1_;
};

}  // namespace vorn
