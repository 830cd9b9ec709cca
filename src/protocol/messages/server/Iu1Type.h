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

// "iu1": the server opens an authentication with an identity the client holds.
class Iu1Type {
public:
    const std::optional<std::string>& getSpId() const { return spId_; }
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Iu1Type>> fields();

private:
    std::optional<std::string> spId_;
};

}  // namespace vorn
