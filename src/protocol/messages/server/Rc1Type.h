#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/parts/SecurityParametersType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "rc1": the server opens a re-change with new security parameters.
class Rc1Type {
public:
    void setSParn(std::shared_ptr<SecurityParametersType> value) { sParn_ = std::move(value); }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    const std::shared_ptr<SecurityParametersType>& getSParn() const { return sParn_; }
    const std::optional<std::string>& getSpId() const { return spId_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Rc1Type>> fields();

private:
    std::shared_ptr<SecurityParametersType> sParn_;
    std::optional<std::string> spId_;
};

}  // namespace vorn
