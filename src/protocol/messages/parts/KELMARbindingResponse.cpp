#include "protocol/messages/parts/KELMARbindingResponse.h"

#include <array>

namespace vorn {

void KELMARbindingResponse::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<KELMARbindingResponse>> KELMARbindingResponse::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&KELMARbindingResponse::version_>("version"),
        MessageFields::field<&KELMARbindingResponse::bindingId_>("bindingId"),
        MessageFields::field<&KELMARbindingResponse::returnUri_>("returnUri"),
        MessageFields::field<&KELMARbindingResponse::statusSp_>("statusSp"),
        MessageFields::field<&KELMARbindingResponse::returnStatus_>("returnStatus"),
        MessageFields::field<&KELMARbindingResponse::eX_>("eX"),
        MessageFields::field<&KELMARbindingResponse::dhpuk2_>("dhpuk2"),
        MessageFields::field<&KELMARbindingResponse::sY_>("sY"),
        MessageFields::field<&KELMARbindingResponse::errorMessage_>("errorMessage"),
    };
    static_assert(kFields.size() == 9);
    return kFields;
}

}  // namespace vorn
