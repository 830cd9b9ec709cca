#include "native/MotionSampler.h"

#include <array>
#include <charconv>

namespace vorn {

MotionSampler::MotionSampler(std::shared_ptr<MotionSensor> sensor) : sensor_(std::move(sensor)) {}

MotionSampler::~MotionSampler() { stop(); }

void MotionSampler::start() {
    std::lock_guard control(control_);
    {
        std::lock_guard lock(mutex_);
        if (running_ || !sensor_) {
            return;
        }
        running_ = true;
        samples_.clear();
    }
    sensor_->start([this](double x, double y, double z) { append(x, y, z); });
}

void MotionSampler::stop() {
    std::lock_guard control(control_);
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            return;
        }
        running_ = false;
        samples_.clear();
    }
    sensor_->stop();
}

std::string MotionSampler::drain() {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        for (const std::string& sample : samples_) {
            text += sample;
        }
        samples_.clear();
    }
    stop();
    return text;
}

bool MotionSampler::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void MotionSampler::append(double x, double y, double z) {
    std::lock_guard lock(mutex_);
    if (!running_) {
        return;  // a reading that raced with the stop
    }
    samples_.push_back(decimalText(x));
    samples_.push_back(decimalText(y));
    samples_.push_back(decimalText(z));
}

std::string MotionSampler::decimalText(double value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

}  // namespace vorn
