#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/bytes/SecretText.h"
#include "foundation/bytes/SecretValue.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/protocol/VornFinalActionType.h"

namespace vorn {

class VornCoreResult;

// The logins the main form starts (a scanned or typed code, the kept launch
// URL): each runs on a thread of its own, one at a time with every other
// channel, and goes from the launch text through the login processing to
// what the run's final action asks of the screens.
//
// Threads: `start` from any thread. Each login runs on a thread the runner
// starts ("Login", through the installed display, else a detached one),
// which owns the hold on the web interface's one login slot until its run
// has ended and gives it back before the login counts as ended. The count
// of running logins and the observer sit under the runner's one lock, which
// is never held while a run goes or the observer is told; a runner is
// destroyed only after its logins have ended (its destructor waits).
class LoginRunner {
public:
    // A login's lines carry the main form's tag, under which the log has
    // always shown them.
    static constexpr const char* TAG = "HtmlFormController";

    // What one login did (for the log and for tests).
    struct Outcome {
        bool started = false;
        VornInputType channel = VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA;
        std::optional<VornFinalActionType> finalAction;
        // The return URL loaded, with its key: wiped with the outcome.
        SecretValue<std::optional<std::string>> loadedUrl;
        bool refreshed = false;
        // Ended without a success: the result page tells why, and the
        // content page stays as it was.
        bool failed = false;
    };
    // Hears of every login's end on its thread, with the run's result (none
    // when the run kept none), before its secrets are wiped.
    using Observer = std::function<void(const Outcome& outcome, const std::shared_ptr<VornCoreResult>& result)>;
    // What the final action asks for: load the return URL, refresh.
    struct FinalSteps {
        bool load = false;
        bool refresh = false;
    };
    // What a login's thread runs with the launch text: `run` unless the
    // runner was made with another (tests).
    using Body = std::function<void(std::string_view url, bool qr)>;

    LoginRunner();
    explicit LoginRunner(Body body);
    // Waits until its logins have ended.
    ~LoginRunner();
    LoginRunner(const LoginRunner&) = delete;
    LoginRunner& operator=(const LoginRunner&) = delete;

    // The runner of the process's logins. Never destroyed: a login thread
    // that outlives the program's end still finds it.
    static LoginRunner& shared();

    // Starts a login thread unless a login runs (the web interface's one
    // slot, held until the thread's run has ended): then the launch is
    // refused, the screens say why and nothing starts. The text is wiped
    // when the thread's run has ended, or at once when none starts. Whether
    // a login started.
    bool start(std::shared_ptr<SecretText> url, bool qr);
    // Waits until every login thread it started has ended.
    void join();
    std::int32_t running() const;
    // None removes it.
    void setObserver(Observer observer);

    // One login on the calling thread. At its end the run's copies of the
    // launch text and of the authentication key are wiped
    // (LoginProcessor::endRun); the caller wipes `url`.
    Outcome run(std::string_view url, bool qr);
    static FinalSteps finalSteps(const std::optional<VornFinalActionType>& action, bool hasReturnUrl);

private:
    // Counts a login as ended when it goes, on every path.
    class Ended;

    Body body_;
    mutable std::mutex mutex_;  // running_, observer_
    std::condition_variable ended_;
    std::int32_t running_ = 0;
    Observer observer_;
};

}  // namespace vorn
