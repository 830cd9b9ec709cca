#pragma once

#include <functional>

namespace vorn {

// A source of acceleration readings (x, y, z), delivered on the sensor's own
// threads between `start` and `stop`. A desktop has none.
class MotionSensor {
public:
    using Reading = std::function<void(double x, double y, double z)>;

    virtual ~MotionSensor() = default;
    virtual void start(Reading reading) = 0;
    // No reading is delivered once this returns.
    virtual void stop() = 0;
};

}  // namespace vorn
