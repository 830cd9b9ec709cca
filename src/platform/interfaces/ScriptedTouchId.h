#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/interfaces/ITouchId.h"

namespace vorn {

// Headless biometrics: after `authenticate` the status stays open for a set
// number of polls, then gives the scripted outcome.
class ScriptedTouchId : public ITouchId {
public:
    struct Script {
        bool supported = true;
        std::int32_t biometryType = TOUCH_ID;
        std::int32_t outcome = STATUS_AUTHENTICATED;
        std::int32_t openPolls = 0;  // polls that still answer STATUS_OPEN
    };

    explicit ScriptedTouchId(Script script) : script_(script) {}

    bool isSupported() override { return script_.supported; }
    std::int32_t getBiometryType() override { return script_.biometryType; }
    void authenticate(const std::string& reason) override;
    std::int32_t getStatus() override;

    std::vector<std::string> reasons() const;
    std::int32_t polls() const;

private:
    Script script_;
    mutable std::mutex mutex_;
    bool started_ = false;
    std::int32_t polls_ = 0;
    std::vector<std::string> reasons_;
};

// Hands out a fresh scripted interface on every lookup and keeps them.
class ScriptedTouchIdLookup : public ITouchId::Lookup {
public:
    explicit ScriptedTouchIdLookup(ScriptedTouchId::Script script) : script_(script) {}
    std::shared_ptr<ITouchId> create() override;
    std::vector<std::shared_ptr<ScriptedTouchId>> created() const;

private:
    ScriptedTouchId::Script script_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ScriptedTouchId>> created_;
};

}  // namespace vorn
