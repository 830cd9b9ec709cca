#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/VornCoreBrowserVariable.h"
#include "core/ports/VornCoreEnv.h"
#include "core/run/VornCoreInput.h"
#include "core/run/VornCoreRemovalReport.h"
#include "core/run/VornCoreResult.h"
#include "core/ports/VornSender.h"
#include "platform/run/Sleeper.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCore;
class VornCoreLocalFactorPort;

// The entry through which the login processing and the screens reach the
// core. Every operation builds a fresh core over the entry's index and
// environment. Operations that change identities run under one process-wide
// run lock, one at a time; the queries take no run lock, only the store's.
class VornCorePublic {
public:
    // Tags of the operations that hold the run lock.
    static constexpr std::string_view START = "#start";
    static constexpr std::string_view LEGACY_OTP_START = "#legacyOtpStart";
    static constexpr std::string_view CHANGE_PERSONAL_FACTOR = "#changePersonalFactor";
    static constexpr std::string_view RECOVER_PERSONAL_FACTOR = "recoverPersonalFactor";
    static constexpr std::string_view REMOVE_THE_VUX = "#removeTheVux";
    static constexpr std::string_view ADD_COMFORT_FACTOR = "#addComfortFactor";
    static constexpr std::string_view REMOVE_COMFORT_FACTOR = "#removeComfortFactor";
    static constexpr std::string_view READ_BROWSER_VARIABLES = "#readBrowserVariables";
    static constexpr std::string_view WRITE_BROWSER_VARIABLE_VALUE = "#writeBrowserVariableValue";
    // How long a waiting operation sleeps between looks at the run lock.
    static constexpr std::int64_t LOCK_POLL_MILLIS = 100;

    // Holds the run lock until it goes out of scope, on every path.
    class RunLock {
    public:
        RunLock(RunLock&& other) noexcept : held_(other.held_) { other.held_ = false; }
        RunLock& operator=(RunLock&&) = delete;
        RunLock(const RunLock&) = delete;
        ~RunLock();

    private:
        friend class VornCorePublic;
        RunLock() : held_(true) {}
        bool held_;
    };

    // Waits, looking every 100 ms (with one debug line per look), until the run
    // lock is free and takes it in the same step. Taking it again on the thread
    // that holds it is a programming error: it would wait for itself.
    static RunLock acquire(const std::string& owner);
    static bool isAuthLocked();
    // The waits between looks go through this sleeper (the thread's own when
    // none is installed).
    static Installed<Sleeper> sleeper;

    VornCorePublic(std::int32_t index, VornCoreEnv env);
    ~VornCorePublic();
    VornCorePublic(const VornCorePublic&) = delete;
    VornCorePublic& operator=(const VornCorePublic&) = delete;

    // The entry's text form, the start of its owner tags.
    std::string toString() const;
    // Ends the run this entry has under way (start or legacy run), from any
    // thread; a step of it the server has not seen yet still sends its
    // request first (VornCore).
    void cancel();
    // Ends the runs of every entry under way now, from any thread (the
    // application ends). Runs that start later are not touched.
    static void cancelAll();

    // --- operations under the run lock
    VornCoreResult start(const std::shared_ptr<VornSender>& sender, const VornCoreInput& input,
                         VornInputType inputType);
    VornCoreResult legacyOtpStart(const std::shared_ptr<VornSender>& sender, VornCoreInput& input);
    VornReturnCode changePersonalFactor(const std::shared_ptr<VornSender>& sender);
    VornReturnCode recoverPersonalFactor(const std::shared_ptr<VornSender>& sender);
    // The report, when asked for, says server by server what the removal did.
    // A server that kept the identity (refused or not reached) leaves it here
    // unless `forgetKept` says to remove it from this device all the same.
    VornReturnCode removeTheVux(const std::string& spId, const std::shared_ptr<VornSender>& sender,
                                VornCoreRemovalReport* report = nullptr,
                                const std::function<bool()>& forgetKept = nullptr);
    VornReturnCode addComfortFactor(const std::shared_ptr<VornSender>& sender);
    VornReturnCode removeComfortFactor(const std::shared_ptr<VornSender>& sender);
    std::optional<std::vector<VornCoreBrowserVariable>> readBrowserVariables(const std::shared_ptr<VornSender>& sender,
                                                                              const std::string& spId,
                                                                              const std::vector<std::string>& names);
    VornReturnCode writeBrowserVariableValue(const std::shared_ptr<VornSender>& sender,
                                             const std::vector<VornCoreBrowserVariable>& variables);

    // --- queries, without the run lock
    bool isLfAvaible(const std::shared_ptr<VornSender>& sender);
    bool isCfAvaible(const std::shared_ptr<VornSender>& sender);
    bool allowAddComfortFactor(const std::shared_ptr<VornSender>& sender);
    bool isMyHomeVux(const std::optional<std::string>& url, const std::shared_ptr<VornSender>& sender);
    bool isEmpty(const std::shared_ptr<VornSender>& sender);
    bool isBrowserVariable(const std::shared_ptr<VornSender>& sender, const std::string& spId,
                           const std::string& name);
    std::optional<std::string> getHomeVuxGuiUrl(const std::shared_ptr<VornSender>& sender);

private:
    class Running;

    RunLock lock(std::string_view tag) const;
    std::unique_ptr<VornCoreLocalFactorPort> manager(VornCore& core) const;
    using FactorWork = std::function<VornReturnCode(VornCoreLocalFactorPort&, VornCore&)>;
    VornReturnCode factorOperation(const std::shared_ptr<VornSender>& sender, std::string_view tag,
                                   const FactorWork& work);

    std::int32_t index_;
    VornCoreEnv env_;
    std::uint64_t serial_;
    std::mutex runningMutex_;
    VornCore* running_ = nullptr;
};

}  // namespace vorn
