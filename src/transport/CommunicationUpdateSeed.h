#pragma once

#include "crypto/entropy/OnUpdateSeedListener.h"

namespace vorn {

// Feeds the duration of the last exchange into the entropy pool: the UTF-8
// decimal text of the milliseconds ("0" before the first exchange).
class CommunicationUpdateSeed : public OnUpdateSeedListener {
public:
    Bytes onUpdate() override;
};

}  // namespace vorn
