#include "protocol/messages/parts/KELMARrequest.h"

#include <array>

namespace vorn {

void KELMARrequest::serializeParts(SOAPElement& operation) const {
    MessageFields::writeInto(*this, operation);
}

std::span<const MessageField<KELMARrequest>> KELMARrequest::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&KELMARrequest::version_>("version"),
        MessageFields::field<&KELMARrequest::authId_>("authId"),
        MessageFields::field<&KELMARrequest::ii1r_>("ii1r"),
        MessageFields::field<&KELMARrequest::ii2r_>("ii2r"),
        MessageFields::field<&KELMARrequest::ii3r_>("ii3r"),
        MessageFields::field<&KELMARrequest::ri1r_>("ri1r"),
        MessageFields::field<&KELMARrequest::ri2r_>("ri2r"),
        MessageFields::field<&KELMARrequest::iu1r_>("iu1r"),
        MessageFields::field<&KELMARrequest::iu2r_>("iu2r"),
        MessageFields::field<&KELMARrequest::ic1r_>("ic1r"),
        MessageFields::field<&KELMARrequest::ic2r_>("ic2r"),
        MessageFields::field<&KELMARrequest::ic3r_>("ic3r"),
        MessageFields::field<&KELMARrequest::rc1r_>("rc1r"),
        MessageFields::field<&KELMARrequest::ie1r_>("ie1r"),
        MessageFields::field<&KELMARrequest::ie2r_>("ie2r"),
        MessageFields::field<&KELMARrequest::xu1r_>("xu1r"),
        MessageFields::field<&KELMARrequest::xu2r_>("xu2r"),
        MessageFields::field<&KELMARrequest::xuw_>("xuw"),
        MessageFields::field<&KELMARrequest::sx1_>("sx1"),
        MessageFields::field<&KELMARrequest::sx2_>("sx2"),
        MessageFields::field<&KELMARrequest::sx3_>("sx3"),
        MessageFields::field<&KELMARrequest::sxw_>("sxw"),
        MessageFields::field<&KELMARrequest::errorMessage_>("errorMessage"),
    };
    static_assert(kFields.size() == 23);
    return kFields;
}

}  // namespace vorn
