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

// "sx1r": the secondary server names its service provider.
class Sx1RType {
public:
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    const std::optional<std::string>& getSpId() const { return spId_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Sx1RType>> fields();

private:
    std::optional<std::string> spId_;
};

}  // namespace vorn
