#pragma once

#include "vocabulary/base/Bytes.h"

namespace vorn {

// The consumer of an intake queue, called on the queue's own thread.
class QueueConsumer {
public:
    virtual ~QueueConsumer() = default;
    virtual void consume(const Bytes& data) = 0;
};

}  // namespace vorn
