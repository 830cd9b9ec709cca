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

// "sx1": the client opens an exchange with a secondary server; always written, empty without "spId".
class Sx1Type {
public:
    const std::optional<std::string>& getSpId() const { return spId_; }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<Sx1Type>> fields();

private:
    std::optional<std::string> spId_;
};

}  // namespace vorn
