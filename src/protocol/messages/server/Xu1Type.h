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

// "xu1": the server opens an extended use: provider, object method and object.
class Xu1Type {
public:
    void setSpId(std::optional<std::string> value) { spId_ = std::move(value); }
    void setExMethod(std::optional<std::string> value) { exMethod_ = std::move(value); }
    void setExtObjectName(std::optional<std::string> value) { extObjectName_ = std::move(value); }
    const std::optional<std::string>& getSpId() const { return spId_; }
    const std::optional<std::string>& getExMethod() const { return exMethod_; }
    const std::optional<std::string>& getExtObjectName() const { return extObjectName_; }

    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<Xu1Type>> fields();

private:
    std::optional<std::string> spId_;
    std::optional<std::string> exMethod_;
    std::optional<std::string> extObjectName_;
};

}  // namespace vorn
