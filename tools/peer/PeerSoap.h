#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/KELMARresponse.h"

namespace vorn {

// The peer's side of the SOAP text: a client's request envelope read into its
// message type, a reply written as an envelope with the reply root in its body.
class PeerSoap {
public:
    PeerSoap() = delete;

    // IllegalArgumentException for text that holds no request.
    static std::shared_ptr<KELMARrequest> readRequest(std::string_view envelope);
    static std::string writeResponse(const KELMARresponse& response);
};

}  // namespace vorn
