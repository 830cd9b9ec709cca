#pragma once

#include <mutex>
#include <utility>

#include "native/MotionSensor.h"

namespace vorn::test {

// A sensor the test drives: `emit` delivers a reading while started.
class FakeMotionSensor : public MotionSensor {
public:
    void start(Reading reading) override {
        std::lock_guard lock(mutex_);
        reading_ = std::move(reading);
        ++starts;
    }
    void stop() override {
        std::lock_guard lock(mutex_);
        reading_ = nullptr;
        ++stops;
    }
    // Whether a reading was delivered.
    bool emit(double x, double y, double z) {
        Reading reading;
        {
            std::lock_guard lock(mutex_);
            reading = reading_;
        }
        if (!reading) {
            return false;
        }
        reading(x, y, z);
        return true;
    }
    int starts = 0;
    int stops = 0;

private:
    std::mutex mutex_;
    Reading reading_;
};

}  // namespace vorn::test
