#include "protocol/messages/parts/KELMARresponse.h"

#include <array>

namespace vorn {

void KELMARresponse::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<KELMARresponse>> KELMARresponse::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&KELMARresponse::version_>("version"),
        MessageFields::field<&KELMARresponse::authId_>("authId"),
        MessageFields::field<&KELMARresponse::ii1_>("ii1"),
        MessageFields::field<&KELMARresponse::ii2_>("ii2"),
        MessageFields::field<&KELMARresponse::ii3_>("ii3"),
        MessageFields::field<&KELMARresponse::ri1_>("ri1"),
        MessageFields::field<&KELMARresponse::ri2_>("ri2"),
        MessageFields::field<&KELMARresponse::ri3_>("ri3"),
        MessageFields::field<&KELMARresponse::iu1_>("iu1"),
        MessageFields::field<&KELMARresponse::iu2_>("iu2"),
        MessageFields::field<&KELMARresponse::ic1_>("ic1"),
        MessageFields::field<&KELMARresponse::ic2_>("ic2"),
        MessageFields::field<&KELMARresponse::ic3_>("ic3"),
        MessageFields::field<&KELMARresponse::rc1_>("rc1"),
        MessageFields::field<&KELMARresponse::ie1_>("ie1"),
        MessageFields::field<&KELMARresponse::ie2_>("ie2"),
        MessageFields::field<&KELMARresponse::xu1_>("xu1"),
        MessageFields::field<&KELMARresponse::xu2_>("xu2"),
        MessageFields::field<&KELMARresponse::xuwr_>("xuwr"),
        MessageFields::field<&KELMARresponse::sx1r_>("sx1r"),
        MessageFields::field<&KELMARresponse::sx2r_>("sx2r"),
        MessageFields::field<&KELMARresponse::sx3r_>("sx3r"),
        MessageFields::field<&KELMARresponse::sxwr_>("sxwr"),
        MessageFields::field<&KELMARresponse::errorMessage_>("errorMessage"),
        MessageFields::field<&KELMARresponse::aok_>("aok"),
    };
    static_assert(kFields.size() == 25);
    return kFields;
}

}  // namespace vorn
