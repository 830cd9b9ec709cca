#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/parts/EmptyType.h"
#include "protocol/messages/client/ErrorEnvType.h"
#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/parts/ModuleInfoType.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "protocol/messages/soap/SOAPRequestRoot.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The proxy binding's request, written into the operation element "ns1:KELMARbinding". The fields
// without accessors belong to the format but are never sent. The whole SOAP message is
// `SOAPMessage::of(binding)` (transport/SOAPMessage.h), as for a protocol request.
class KELMARbinding final : public SOAPRequestRoot {
public:
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    void setBindingId(OptBytes value) { bindingId_ = std::move(value); }
    // Created empty on first use; entries are added through it.
    std::vector<std::shared_ptr<ModuleInfoType>>& getModuleInfo() {
        return moduleInfo_.has_value() ? *moduleInfo_ : moduleInfo_.emplace();
    }
    void setVornInputType(std::optional<std::string> value) { vornInputType_ = std::move(value); }
    void setVpPublicKey(std::shared_ptr<PubKeyType> value) { vpPublicKey_ = std::move(value); }
    void setWait(std::shared_ptr<EmptyType> value) { wait_ = std::move(value); }

    std::string_view operationName() const override { return "KELMARbinding"; }
    void serializeParts(SOAPElement& operation) const override;

    // The fields in wire order.
    static std::span<const MessageField<KELMARbinding>> fields();

private:
    std::optional<std::string> version_;
    OptBytes bindingId_;
    std::optional<std::vector<std::shared_ptr<ModuleInfoType>>> moduleInfo_;
    std::optional<std::string> vornInputType_;
    std::shared_ptr<PubKeyType> vpPublicKey_;
    std::shared_ptr<PubKeyType> dhpuk1_;
    OptBytes sZ_;
    std::shared_ptr<EmptyType> wait_;
    std::shared_ptr<EmptyType> echo_;
    std::shared_ptr<ErrorEnvType> errorMessage_;
};

}  // namespace vorn
