#include "protocol/messages/soap/SOAPReadResult.h"

namespace vorn {

std::string_view SOAPReadResult::reason() const noexcept {
    switch (refusal) {
        case SOAPRefusal::NONE:
            return {};
        case SOAPRefusal::NOT_XML:
            return "not XML";
        case SOAPRefusal::TRUNCATED:
            return "truncated";
        case SOAPRefusal::TOO_DEEP:
            return "too deep";
        case SOAPRefusal::TOO_LARGE:
            return "too large";
        case SOAPRefusal::TOO_MANY_ELEMENTS:
            return "too many elements";
    }
    return {};
}

}  // namespace vorn
