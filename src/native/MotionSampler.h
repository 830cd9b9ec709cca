#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "native/MotionSensor.h"

namespace vorn {

// Motion readings kept as decimal texts, one per component, for the entropy
// pool, which takes them once. Sampling stops at that first drain, so the
// list cannot grow for the rest of the run; a new start samples afresh.
class MotionSampler {
public:
    // Without a sensor nothing is ever sampled.
    explicit MotionSampler(std::shared_ptr<MotionSensor> sensor);
    ~MotionSampler();
    MotionSampler(const MotionSampler&) = delete;
    MotionSampler& operator=(const MotionSampler&) = delete;

    // Starts sampling unless it runs.
    void start();
    // Stops sampling and drops what was not drained.
    void stop();
    // Every text since the start, in order, without separator; empties the
    // list and stops sampling.
    std::string drain();
    bool isRunning() const;

    // The shortest decimal text that reads back as the value.
    static std::string decimalText(double value);

private:
    void append(double x, double y, double z);

    std::shared_ptr<MotionSensor> sensor_;
    mutable std::mutex mutex_;  // the sample list
    std::mutex control_;        // start and stop of the sensor
    bool running_ = false;
    std::vector<std::string> samples_;
};

}  // namespace vorn
