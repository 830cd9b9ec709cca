#include "transport/CommunicationUpdateSeed.h"

#include <string>

#include "transport/VornSenderCN1.h"

namespace vorn {

Bytes CommunicationUpdateSeed::onUpdate() {
    const std::string text = std::to_string(VornSenderCN1::getLastRoundTripMillis());
    return Bytes(text.begin(), text.end());
}

}  // namespace vorn
