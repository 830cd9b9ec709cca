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

// "ie1": the server opens an erase and names the service provider.
class Ie1Type {
public:
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    const std::optional<std::string>& getSpId() const { return spId_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Ie1Type>> fields();

private:
    std::optional<std::string> spId_;
};

}  // namespace vorn
