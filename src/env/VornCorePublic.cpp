#include "env/VornCorePublic.h"

#include <pthread.h>

#include <atomic>
#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>

#include "core/run/VornCore.h"
#include "core/VornCoreChars.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "foundation/log/Log.h"
#include "platform/run/ThreadSleeper.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

Installed<Sleeper> VornCorePublic::sleeper;

namespace {

constexpr std::string_view kTag = "VornCorePublic";

// The process-wide run lock: a flag and its holder's tag under one mutex.
struct RunLockState {
    std::mutex mutex;
    bool locked = false;
    std::optional<std::string> owner;
};

RunLockState& runLock() {
    static RunLockState state;
    return state;
}

thread_local bool holdsRunLock = false;

std::string threadName() {
    char name[32] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) == 0 && name[0] != '\0') {
        return name;
    }
    std::ostringstream id;
    id << std::this_thread::get_id();
    return id.str();
}

std::shared_ptr<Sleeper> pollSleeper() {
    static const auto thread = std::make_shared<ThreadSleeper>();
    auto installed = VornCorePublic::sleeper.get();
    return installed ? installed : thread;
}

std::atomic<std::uint64_t> nextSerial{1};

}  // namespace

// ---------------------------------------------------------------- run lock

VornCorePublic::RunLock::~RunLock() {
    if (held_) {
        auto& state = runLock();
        std::lock_guard lock(state.mutex);
        state.locked = false;
        state.owner.reset();
        holdsRunLock = false;
    }
}

VornCorePublic::RunLock VornCorePublic::acquire(const std::string& owner) {
    assert(!holdsRunLock && "the run lock is taken twice on one thread");
    if (holdsRunLock) {
        unsupported();
    }
    auto& state = runLock();
    for (;;) {
        std::optional<std::string> holder;
        {
            std::lock_guard lock(state.mutex);
            if (!state.locked) {
                state.locked = true;
                state.owner = owner;
                holdsRunLock = true;
                return RunLock();
            }
            holder = state.owner;
        }
        pollSleeper()->sleepMillis(LOCK_POLL_MILLIS);
        Log::d(std::string("VornCorePublic thread waiting for previous run ") + threadName() + "@" +
               holder.value_or("null"));
    }
}

bool VornCorePublic::isAuthLocked() {
    auto& state = runLock();
    std::lock_guard lock(state.mutex);
    return state.locked;
}

// ---------------------------------------------------------------- the entry

namespace {

// The entries with a run under way, for cancelAll.
struct RunningEntries {
    std::mutex mutex;
    std::set<VornCorePublic*> entries;
};

RunningEntries& runningEntries() {
    static RunningEntries entries;
    return entries;
}

}  // namespace

// Marks the core whose run an entry has under way, so that cancel reaches it.
class VornCorePublic::Running {
public:
    Running(VornCorePublic& entry, VornCore& core) : entry_(entry) {
        {
            std::lock_guard lock(entry_.runningMutex_);
            entry_.running_ = &core;
        }
        std::lock_guard all(runningEntries().mutex);
        runningEntries().entries.insert(&entry_);
    }
    ~Running() {
        {
            std::lock_guard all(runningEntries().mutex);
            runningEntries().entries.erase(&entry_);
        }
        std::lock_guard lock(entry_.runningMutex_);
        entry_.running_ = nullptr;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    VornCorePublic& entry_;
};

VornCorePublic::VornCorePublic(std::int32_t index, VornCoreEnv env)
    : index_(index), env_(std::move(env)), serial_(nextSerial.fetch_add(1)) {}

VornCorePublic::~VornCorePublic() = default;

std::string VornCorePublic::toString() const {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(serial_));
    return std::string("VornCorePublic@") + hex;
}

void VornCorePublic::cancel() {
    std::lock_guard lock(runningMutex_);
    if (running_) {
        running_->cancel();
    }
}

void VornCorePublic::cancelAll() {
    // Under the set's lock: an entry leaves it before its run ends.
    std::lock_guard all(runningEntries().mutex);
    for (VornCorePublic* entry : runningEntries().entries) {
        entry->cancel();
    }
}

VornCorePublic::RunLock VornCorePublic::lock(std::string_view tag) const { return acquire(toString() + std::string(tag)); }

std::unique_ptr<VornCoreLocalFactorPort> VornCorePublic::manager(VornCore& core) const {
    const std::int32_t position = core.getMemory().findLFUser(index_);
    return VornCoreLocalFactorPort::create(core, position, index_, env_);
}

VornCoreResult VornCorePublic::start(const std::shared_ptr<VornSender>& sender, const VornCoreInput& input,
                                     VornInputType inputType) {
    Log::d("VornCorePublic.start");
    VornCore core(index_, env_, sender);
    const auto held = lock(START);
    const Running running(*this, core);
    return core.start(input, inputType);
}

VornCoreResult VornCorePublic::legacyOtpStart(const std::shared_ptr<VornSender>& sender, VornCoreInput& input) {
    VornCore core(index_, env_, sender);
    const auto held = lock(LEGACY_OTP_START);
    const Running running(*this, core);
    return core.legacyOtpStart(input);
}

VornReturnCode VornCorePublic::factorOperation(const std::shared_ptr<VornSender>& sender, std::string_view tag,
                                               const FactorWork& work) {
    VornCore core(index_, env_, sender);
    const auto held = lock(tag);
    try {
        const auto localFactors = manager(core);
        return work(*localFactors, core);
    } catch (const std::exception& error) {
        const VornReturnCode failed = core.processException(error);
        const auto* known = dynamic_cast<const Exception*>(&error);
        if (tag == CHANGE_PERSONAL_FACTOR && known && known->hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) {
            return VornReturnCode::VORN_RC_SCE;
        }
        return failed;
    }
}

VornReturnCode VornCorePublic::changePersonalFactor(const std::shared_ptr<VornSender>& sender) {
    Log::d("VornCorePublic.changePersonalFactor");
    return factorOperation(sender, CHANGE_PERSONAL_FACTOR,
                           [](VornCoreLocalFactorPort& m, VornCore&) { return m.changePersonalFactor(); });
}

VornReturnCode VornCorePublic::recoverPersonalFactor(const std::shared_ptr<VornSender>& sender) {
    return factorOperation(sender, RECOVER_PERSONAL_FACTOR,
                           [](VornCoreLocalFactorPort& m, VornCore&) { return m.recoverPersonalFactor(); });
}

VornReturnCode VornCorePublic::removeTheVux(const std::string& spId, const std::shared_ptr<VornSender>& sender,
                                            VornCoreRemovalReport* report, const std::function<bool()>& forgetKept) {
    return factorOperation(sender, REMOVE_THE_VUX, [&](VornCoreLocalFactorPort& m, VornCore&) {
        const OptChars spid = VornCoreChars::fromUtf8(std::string_view(spId));
        VornReturnCode code = m.removeTheVux(spid);
        const VornCoreRemovalReport done = m.getRemovalReport();
        if (report != nullptr) {
            *report = done;
        }
        // The user proved presence and the server itself kept the identity:
        // asked, it goes from this device alone, in the same operation.
        const auto named = [&](const std::vector<std::string>& spids) {
            return std::find(spids.begin(), spids.end(), spId) != spids.end();
        };
        if (code != VornReturnCode::VORN_RC_OK && (named(done.getRefused()) || named(done.getUnreachable())) &&
            forgetKept && forgetKept()) {
            code = m.forgetTheVux(spid);
        }
        return code;
    });
}

VornReturnCode VornCorePublic::addComfortFactor(const std::shared_ptr<VornSender>& sender) {
    return factorOperation(sender, ADD_COMFORT_FACTOR,
                           [](VornCoreLocalFactorPort& m, VornCore& core) { return m.addComfortFactor(core); });
}

VornReturnCode VornCorePublic::removeComfortFactor(const std::shared_ptr<VornSender>& sender) {
    return factorOperation(sender, REMOVE_COMFORT_FACTOR,
                           [](VornCoreLocalFactorPort& m, VornCore& core) { return m.removeComfortFactor(core); });
}

std::optional<std::vector<VornCoreBrowserVariable>> VornCorePublic::readBrowserVariables(
    const std::shared_ptr<VornSender>& sender, const std::string& spId, const std::vector<std::string>& names) {
    Log::d(kTag, ".readBrowserVariables");
    std::optional<std::vector<VornCoreBrowserVariable>> result;
    {
        VornCore core(index_, env_, sender);
        const auto held = lock(READ_BROWSER_VARIABLES);
        try {
            auto& engine = core.getEngine();
            result = engine.getExtObjects().readBrowserVariables(engine, VornCoreChars::fromUtf8(std::string_view(spId)),
                                                                 names);
        } catch (const std::exception& error) {
            Log::d(kTag, error);
            result.reset();
        }
    }
    Log::d(kTag, ".readBrowserVariables finish");
    return result;
}

VornReturnCode VornCorePublic::writeBrowserVariableValue(const std::shared_ptr<VornSender>& sender,
                                                         const std::vector<VornCoreBrowserVariable>& variables) {
    VornReturnCode result = VornReturnCode::VORN_RC_UNKNOWN;
    VornCore core(index_, env_, sender);
    const auto held = lock(WRITE_BROWSER_VARIABLE_VALUE);
    try {
        auto& engine = core.getEngine();
        result = engine.getExtObjects().writeBrowserVariableValue(engine, variables);
    } catch (const std::exception&) {
        result = VornReturnCode::VORN_RC_KO;
    }
    return result;
}

// ---------------------------------------------------------------- queries

bool VornCorePublic::isLfAvaible(const std::shared_ptr<VornSender>& sender) {
    VornCore core(index_, env_, sender);
    std::lock_guard store(env_.getStore().getStoreLock());
    return manager(core)->isAvailablePersonalFactor();
}

bool VornCorePublic::isCfAvaible(const std::shared_ptr<VornSender>& sender) {
    VornCore core(index_, env_, sender);
    std::lock_guard store(env_.getStore().getStoreLock());
    return manager(core)->isAvailableComfortFactor();
}

bool VornCorePublic::allowAddComfortFactor(const std::shared_ptr<VornSender>& sender) {
    VornCore core(index_, env_, sender);
    std::lock_guard store(env_.getStore().getStoreLock());
    return manager(core)->allowAddComfortFactor();
}

bool VornCorePublic::isMyHomeVux(const std::optional<std::string>& url, const std::shared_ptr<VornSender>& sender) {
    VornCore core(index_, env_, sender);
    std::lock_guard store(env_.getStore().getStoreLock());
    return manager(core)->isMyHomeVux(url);
}

bool VornCorePublic::isEmpty(const std::shared_ptr<VornSender>& sender) {
    VornCore core(index_, env_, sender);
    return core.getMemory().isEmpty(index_);
}

bool VornCorePublic::isBrowserVariable(const std::shared_ptr<VornSender>& sender, const std::string& spId,
                                       const std::string& name) {
    VornCore core(index_, env_, sender);
    std::lock_guard store(env_.getStore().getStoreLock());
    auto& engine = core.getEngine();
    return engine.getExtObjects().isBrowserVariable(engine, VornCoreChars::fromUtf8(std::string_view(spId)), name);
}

std::optional<std::string> VornCorePublic::getHomeVuxGuiUrl(const std::shared_ptr<VornSender>& sender) {
    VornCore core(index_, env_, sender);
    std::lock_guard store(env_.getStore().getStoreLock());
    return core.getEngine().getHomeVuxGuiUrl();
}

}  // namespace vorn
