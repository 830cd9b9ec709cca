#include "transport/CommunicationUpdateSeed.h"

#include <string>

#include "transport/VornSenderHttp.h"

namespace vorn {

Bytes CommunicationUpdateSeed::onUpdate() {
    const std::string text = std::to_string(VornSenderHttp::getLastRoundTripMillis());
    return Bytes(text.begin(), text.end());
}

}  // namespace vorn
