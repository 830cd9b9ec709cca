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

// A public key; of its key-information children only "KeyValue" (the encoded key) is used.
class PubKeyType {
public:
    const OptBytes& getKeyValue() const { return keyValue_; }
    void setKeyValue(OptBytes value) { keyValue_ = std::move(value); }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;
    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<PubKeyType>> fields();

private:
    std::optional<std::string> keyName_;
    OptBytes keyValue_;
    std::optional<std::string> mgmtData_;
    std::optional<std::string> pgpData_;
    std::optional<std::string> retrievalMethod_;
    std::optional<std::string> spkiData_;
    std::optional<std::string> x509Data_;
};

}  // namespace vorn
