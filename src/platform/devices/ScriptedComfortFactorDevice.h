#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/devices/ComfortFactorDevice.h"

namespace vorn {

// A device that plays scripted answers, each once; an exhausted script
// answers "not available" and no secret, never a pass.
class ScriptedComfortFactorDevice : public ComfortFactorDevice {
public:
    struct Script {
        std::vector<LocalFactorTechnology> technologies;
        std::deque<Verdict> verdicts;
        std::deque<OptBytes> secrets;
        bool visible = false;
    };

    explicit ScriptedComfortFactorDevice(Script script) : script_(std::move(script)) {}
    ~ScriptedComfortFactorDevice() override;

    std::vector<LocalFactorTechnology> getTechnologies() override;
    Verdict checkBiometric(LocalFactorTechnology technology, const std::string& reason) override;
    OptBytes readPossessionSecret(LocalFactorTechnology technology) override;
    bool isBtDeviceVisible() override;

    // The reasons of the checks asked for, in order.
    std::vector<std::string> reasons() const;
    std::int32_t secretReads() const;

private:
    mutable std::mutex mutex_;
    Script script_;
    std::vector<std::string> reasons_;
    std::int32_t secretReads_ = 0;
};

}  // namespace vorn
