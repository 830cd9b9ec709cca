#include "protocol/messages/parts/KELMARbinding.h"

#include <array>

namespace vorn {

void KELMARbinding::serializeParts(SOAPElement& operation) const {
    MessageFields::writeInto(*this, operation);
}

std::span<const MessageField<KELMARbinding>> KELMARbinding::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&KELMARbinding::version_>("version"),
        MessageFields::field<&KELMARbinding::bindingId_>("bindingId"),
        MessageFields::field<&KELMARbinding::moduleInfo_>("moduleInfo"),
        MessageFields::field<&KELMARbinding::vornInputType_>("vornInputType"),
        MessageFields::field<&KELMARbinding::vpPublicKey_>("vpPublicKey"),
        MessageFields::field<&KELMARbinding::dhpuk1_>("dhpuk1"),
        MessageFields::field<&KELMARbinding::sZ_>("sZ"),
        MessageFields::field<&KELMARbinding::wait_>("wait"),
        MessageFields::field<&KELMARbinding::echo_>("echo"),
        MessageFields::field<&KELMARbinding::errorMessage_>("errorMessage"),
    };
    static_assert(kFields.size() == 10);
    return kFields;
}

}  // namespace vorn
