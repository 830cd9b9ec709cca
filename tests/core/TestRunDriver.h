/*
 * Plays one whole exchange between a VornCoreEngine and a sender and reports how it ended. run()
 * sends the opening request, settles the version index and lets the part found in the answer
 * choose a path; there, engine handlers turn an answer into the next request, which send() records
 * and passes on. A path stops as soon as an expected part is missing, and run() then looks for an
 * error message. The engine reaches the driver through the port methods, so outVersion_, authKey_
 * and returnName_ are shared by both sides. Set the public fields before the run.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordingIOEnv.h"
#include "core/run/VornCore.h"
#include "core/VornCoreConstants.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "platform/run/Sleeper.h"
#include "core/ports/VornSender.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn::test {

// How a test run ended.
struct RunOutcome {
    // VORN_RC_UNKNOWN doubles as "not set": run() replaces it with the engine's own status when
    // the exchange ended without an error.
    VornReturnCode status = VornReturnCode::VORN_RC_UNKNOWN;
    OptBytes authKey;
    // The message of the exception that ended the run, when one did.
    std::optional<std::string> error;
    // The server ended the run with an error message.
    bool serverError = false;
};

// A small run driver for tests: one run of one engine, its requests through
// the given sender, the engine's handlers called in the order the run driver
// calls them (first request, init or re-init or open, then the end of the
// exchange). Every request sent is kept.
class TestRunDriver : public VornCoreRunPort {
public:
    TestRunDriver(std::shared_ptr<VornCoreInMemoryStore> store, std::shared_ptr<RecordingIOEnv> io,
                  std::shared_ptr<VornSender> sender, std::int32_t index = 0)
        : store_(std::move(store)),
          io_(std::move(io)),
          env_(store_, io_),
          memory_(*store_),
          sender_(std::move(sender)),
          index_(index) {
        // The engine gets this driver as its port, so it is built last, when the memory,
        // environment and sender it can ask for already exist.
        engine_ = std::make_unique<VornCoreEngine>(*this, index_);
    }

    // The version index of every run, when a test sets it instead of the negotiation.
    std::optional<std::int32_t> forcedOutVersion;
    OptBytes authId = Bytes{'a', 'u', 't', 'h', '-', '7'};
    OptBytes bindingKey;
    VornInputType inputType = VornInputType::VORN_INP_TYPE_QR_CODE;
    std::optional<std::string> url = std::string("https://peer.example/VUX/services/R3");
    // What a nested run does in place of its secondary exchange; without one
    // a nested run is refused.
    using Secondary = std::function<VornReturnCode(TestRunDriver& nested, const std::string& url, const OptChars& spid,
                                                   const ActionRecords* records)>;
    Secondary secondary;
    // Or: nested runs are the run driver's own, talking to this sender.
    std::shared_ptr<VornSender> secondarySender;
    // The pauses between wait rounds go here; a run stops after this many rounds.
    Sleeper* sleeper = nullptr;
    std::int32_t waitRoundLimit = 30;

    // The opening request goes straight to doRequestVUX() and not through send(), so
    // requestsSent() counts it while requests() starts with the one after it. If a path then sends
    // two more, requestsSent() gives 3 and requests() holds 2.
    RunOutcome run() {
        RunOutcome outcome;
        try {
            KELMARrequest first;
            first.setVersion(VornCoreValueConvertor::ref.doR5R3InterfaceVersion());
            stamp(first);
            auto answer = doRequestVUX(first);
            // Settled before a handler runs, so that getOutVersion() already gives the run's index
            // when the engine asks for it.
            outVersion_ = forcedOutVersion ? *forcedOutVersion
                                           : VornCoreConstants::getCompatibleVersion(answer->getVersion());
            engine_->setEnforcedDelete(true);
            // The order matters if an answer holds several of these parts: the first match picks
            // the path.
            if (answer->getIi1()) {
                answer = init(answer, outcome);
            } else if (answer->getRi1()) {
                answer = reinit(answer, outcome);
            } else if (answer->getIu1()) {
                answer = open(answer, outcome);
            } else if (answer->getIe1()) {
                answer = erase(answer, outcome);
            } else if (answer->getXu1()) {
                answer = exuse(answer, outcome);
            } else if (answer->getIc1()) {
                answer = change(answer, outcome, false);
            } else if (answer->getRc1()) {
                answer = change(answer, outcome, true);
            } else {
                // There is no part to hand to a handler. The error message is looked at here, and
                // clearing the answer then skips the common check below.
                outcome.serverError = answer->getErrorMessage() != nullptr;
                answer = nullptr;
            }
            // A path returns early with the answer that lacked its expected part, so an error the
            // server sends in the middle of a path surfaces here.
            if (answer && answer->getErrorMessage()) {
                outcome.serverError = true;
            }
        } catch (const Exception& e) {
            // An exception without a message still sets the field, so a test can rely on error
            // being present. Types not derived from Exception pass through to the test.
            outcome.error = e.getMessage().value_or("");
        }
        // Covers paths that ended without a status from the server, and a server status that was
        // absent and therefore read as unknown.
        if (!outcome.error && !outcome.serverError && outcome.status == VornReturnCode::VORN_RC_UNKNOWN) {
            outcome.status = engine_->getStatusVorn();
        }
        // Filled by the engine through setAuthKey(), and reported even when the run ended in an
        // error.
        outcome.authKey = authKey_;
        return outcome;
    }

    VornCoreEngine& engine() { return *engine_; }
    // The version index for handlers called without a run.
    void setOutVersion(std::int32_t version) { outVersion_ = version; }
    void setSecondaryOutVersion(std::int32_t version) { secondaryOutVersion_ = version; }
    std::int32_t requestsSent() const { return sent_; }
    const OptChars& returnName() const { return returnName_; }

    // --- the run port
    std::int32_t getIndex() const override { return index_; }
    VornCoreMemory& getMemory() override { return memory_; }
    VornCoreStoreEnv& getStore() override { return *store_; }
    VornCoreIOEnv& getIO() override { return *io_; }
    const VornCoreEnv& getVornCoreEnv() const override { return env_; }
    const std::shared_ptr<VornSender>& getR5Sender() const override { return sender_; }
    VornCoreRunEngine& getEngine() override { return *engine_; }
    std::int32_t getOutVersion() const override { return outVersion_; }
    std::int32_t getSecondaryOutVersion() const override { return secondaryOutVersion_; }
    const OptBytes& getAuthId() const override { return authId; }
    const OptBytes& getAuthId2() const override { return none_; }
    VornInputType getInputType() const override { return inputType; }
    const std::optional<std::string>& getGuiControl() const override { return guiControl_; }
    const std::optional<std::string>& getVuxUrl() const override { return url; }
    const OptBytes& getBindingKey() const override { return bindingKey; }
    const OptBytes& getTlsBindingCert() const override { return none_; }
    const OptBytes& getTlsR3BindingCert() const override { return none_; }
    const OptChars& getVornReturnName() const override { return returnName_; }
    bool wasDirectInit() const override { return false; }
    bool isSecondaryVuxCommunication() const override { return false; }
    void setAuthKey(const OptBytes& key) override { authKey_ = key; }
    void setVornReturnName(const OptChars& name) override { returnName_ = name; }
    void setEnforcedHomeVux(bool) override {}
    const OptBytes& getSecAuthKey() const override { return none_; }
    void setSecAuthKey(const OptBytes&) override {}
    const OptChars& getSecondaryVornReturnName() const override { return noChars_; }
    void setSecondaryVornReturnName(const OptChars&) override {}
    void setUpdatedLfSpid(const OptChars&) override {}
    const OptChars& getUpdatedLfSync() const override { return noChars_; }
    const OptChars& getRevokeOrigineVux() const override { return revokeOrigin_; }
    void setRevokeOrigineVux(const OptChars& spid) override { revokeOrigin_ = spid; }
    void addSxSpid(const OptChars&) override {}
    // A test can clear authId to send requests without one; whatever the request already holds is
    // then left alone.
    void stamp(KELMARrequest& request) const override {
        if (authId) {
            request.setAuthId(authId);
        }
    }
    std::shared_ptr<KELMARresponse> doRequestVUX(const KELMARrequest& request) override {
        // Counted before the transport, so a request whose sender throws is included.
        ++sent_;
        return sender_->transportXML(request);
    }
    const std::vector<std::shared_ptr<KELMARrequest>>& requests() const { return requests_; }
    // The address is ignored: the request goes to the same sender and is counted like the others.
    std::shared_ptr<KELMARresponse> doRequestTheVUX(const KELMARrequest& request, const std::string&) override {
        return doRequestVUX(request);
    }
    bool isVORN2Ready() override { return false; }
    void doRequestVORN2Async(const LocalRequestType&) override {}
    void waitDelay(std::int64_t) override {}
    std::unique_ptr<VornCoreRunPort> newVornCore() override {
        // secondarySender wins when secondary is set as well. The nested run is then a real
        // VornCore working on env_, and so on this driver's store and IO.
        if (secondarySender) {
            return std::make_unique<VornCore>(index_, env_, secondarySender);
        }
        if (!secondary) {
            unsupported();
        }
        // The nested driver shares store, IO and sender but keeps its own counter, requests and
        // auth key. Just the replacement function and the version index are handed on;
        // forcedOutVersion, authId, bindingKey and url start from their defaults again. A test
        // that needs other values can set them in the function, which receives the nested driver.
        auto nested = std::make_unique<TestRunDriver>(store_, io_, sender_, index_);
        nested->secondary = secondary;
        nested->setOutVersion(outVersion_);
        return nested;
    }
    VornReturnCode secondaryVuxCommunication(VornCoreRunEngine*, const std::string& url, const OptChars& spid,
                                             const ActionRecords* records, std::int32_t, bool, bool) override {
        if (!secondary) {
            unsupported();
        }
        return secondary(*this, url, spid, records);
    }
    void secondaryVuxWaitServiceCall(const std::string&) override { unsupported(); }
    void doUpdateLocalFactor(const std::shared_ptr<VornCoreIdRecord>&) override {}
    void waitingError(const KELMARresponse&) override {}
    VornReturnCode processException(const std::exception&) override { return VornReturnCode::VORN_RC_KO; }

private:
    // Recorded before the transport, so a test still finds the request if the sender throws. The
    // auth id goes into the same shared object, so the recorded request shows it too. The request
    // must not be null, which is why end() and exuse() test the handler results that may be none.
    std::shared_ptr<KELMARresponse> send(const std::shared_ptr<KELMARrequest>& request) {
        requests_.push_back(request);
        stamp(*request);
        return doRequestVUX(*request);
    }

    // An absent text gives VORN_RC_UNKNOWN, after which run() falls back to the engine's status.
    static VornReturnCode statusOf(const std::optional<std::string>& text) {
        return VornCoreValueConvertor::ref.doVornStatusSP(text);
    }

    std::shared_ptr<KELMARresponse> init(std::shared_ptr<KELMARresponse> answer, RunOutcome& outcome) {
        for (std::int32_t round = 0; answer->getIi1(); ++round) {
            // Rounds 0 to 29 send a request. A server that still answers ii1 after those 30 is
            // refused, so a script that does not advance fails instead of hanging.
            if (round >= 30) {
                unsupported();
            }
            answer = send(engine_->ii1(*answer, true, true));
        }
        // No status is set on this early return; run() uses the error message or, without one, the
        // engine's status.
        if (!answer->getIi2()) {
            return answer;
        }
        answer = send(engine_->ii2(*answer, true));
        return end(answer, outcome);
    }

    std::shared_ptr<KELMARresponse> reinit(std::shared_ptr<KELMARresponse> answer, RunOutcome& outcome) {
        // No round limit applies here, so the sender's answers have to move on from ri1 for the
        // loop to end.
        while (answer->getRi1()) {
            answer = send(engine_->ri1(*answer));
        }
        if (!answer->getRi2()) {
            return answer;
        }
        answer = send(engine_->ri2(*answer));
        return end(answer, outcome);
    }

    // Both init() and reinit() close here, told apart by the part in the answer. After ii3 the
    // engine decides whether an acknowledgement is due: a request is sent and finish() reads the
    // reply, while none means the status in ii3 is already final. ri3 closes the exchange without
    // a further request.
    std::shared_ptr<KELMARresponse> end(std::shared_ptr<KELMARresponse> answer, RunOutcome& outcome) {
        if (const auto& ii3 = answer->getIi3()) {
            const auto request = engine_->ii3(*answer, true);
            if (request) {
                answer = send(request);
                return finish(answer, outcome);
            }
            outcome.status = statusOf(ii3->getReturnStatus());
            return answer;
        }
        if (const auto& ri3 = answer->getRi3()) {
            engine_->ri3(*answer);
            outcome.status = statusOf(ri3->getReturnStatus());
        }
        return answer;
    }

    std::shared_ptr<KELMARresponse> open(std::shared_ptr<KELMARresponse> answer, RunOutcome& outcome) {
        // The first step is sent once, unlike in init(): an answer that repeats iu1 without iu2
        // ends the path.
        answer = send(engine_->iu1(*answer));
        if (!answer->getIu2()) {
            return answer;
        }
        answer = send(engine_->iu2(*answer));
        return finish(answer, outcome);
    }

    // An extended use: the first and second steps, the final acknowledgement,
    // then the wait rounds while the object's wait record asks for them (at
    // most `waitRoundLimit`), each after the record's pause through the sleeper.
    std::shared_ptr<KELMARresponse> exuse(std::shared_ptr<KELMARresponse> answer, RunOutcome& outcome) {
        answer = send(engine_->xu1(*answer));
        if (!answer->getXu2()) {
            return answer;
        }
        answer = send(engine_->xu2(*answer, true));
        // Leaving here keeps the acknowledgement and the wait rounds from starting after a failed
        // second step.
        if (answer->getErrorMessage()) {
            return answer;
        }
        // This settles the run's status; the wait rounds below do not change it.
        answer = finish(answer, outcome);
        const auto wait = engine_->getWaitingControl();
        if (!wait || !wait->isWaitingRequest()) {
            return answer;
        }
        // A copy, so that the xuwr added for the first round does not show up in the answer
        // returned at the end.
        auto current = std::make_shared<KELMARresponse>(*answer);
        // The first round has no wait answer to build on, so one is made up, taking SY from the
        // acknowledgement when there is one.
        auto first = std::make_shared<XuwrType>();
        if (const auto& aok = answer->getAok()) {
            first->setSY(aok->getSY());
        }
        current->setXuwr(std::move(first));
        // The wait record is asked again before a further round, so the loop ends once its flag is
        // cleared.
        for (std::int32_t round = 0; wait->isWaitingRequest(); ++round) {
            // With the default limit of 30, a 31st round is refused before its request is built. A
            // command other than WAIT_MESSAGE_XW is refused even in the first round.
            if (round >= waitRoundLimit || wait->getCommand() != WaitMessage::WAIT_MESSAGE_XW) {
                unsupported();
            }
            auto request = engine_->xuw(*current);
            // Read after xuw() has run and converted for the run's version index; zero or less
            // means no pause.
            const std::int64_t pause = VornCoreWaitControlRecord::delayMillis(wait->getDelay(), outVersion_);
            if (pause > 0) {
                // Without a sleeper the pause is skipped, so tests run at full speed.
                if (sleeper != nullptr) {
                    sleeper->sleepMillis(pause);
                }
            }
            current = send(request);
            if (current->getErrorMessage()) {
                // The flag is cleared so the record stops asking for rounds, and returning current
                // instead of answer lets run() see the error.
                wait->setWaitingRequest(false);
                return current;
            }
            if (current->getXuwr()) {
                request = engine_->xuwr(*current);
            }
            // A request from xuwr() closes the waiting: it is sent, its answer is not looked at,
            // and the loop ends. If xuwr() gives none, the next round builds on current.
            if (request) {
                send(request);
                break;
            }
        }
        return answer;
    }

    // An erase: the driver always erases on the server's word.
    std::shared_ptr<KELMARresponse> erase(std::shared_ptr<KELMARresponse> answer, RunOutcome& outcome) {
        engine_->setEnforcedDelete(true);
        answer = send(engine_->ie1(*answer));
        if (!answer->getIe2()) {
            return answer;
        }
        answer = send(engine_->ie2(*answer));
        return finish(answer, outcome);
    }

    // A change or re-change: the first step while the server repeats it (30
    // rounds at most), then the second and third, then the final acknowledgement.
    std::shared_ptr<KELMARresponse> change(std::shared_ptr<KELMARresponse> answer, RunOutcome& outcome,
                                           bool rechange) {
        // rechange selects the part and the handler of the first step; from ic2 on, both kinds
        // share the same steps.
        for (std::int32_t round = 0; rechange ? bool(answer->getRc1()) : bool(answer->getIc1()); ++round) {
            if (round >= 30) {
                unsupported();
            }
            answer = send(rechange ? engine_->rc1(*answer) : engine_->ic1(*answer));
            // From index 6 the server can turn a change into an erase by answering ie1. At index 5
            // such an answer just ends the loop and, without ic2, the path.
            if (outVersion_ >= 6 && answer->getIe1()) {
                return erase(answer, outcome);
            }
        }
        if (!answer->getIc2()) {
            return answer;
        }
        answer = send(engine_->ic2(*answer));
        if (!answer->getIc3()) {
            return answer;
        }
        answer = send(engine_->ic3(*answer));
        return finish(answer, outcome);
    }

    // The final acknowledgement: the run's status is the server's, unless the
    // engine found the exchange failed.
    std::shared_ptr<KELMARresponse> finish(std::shared_ptr<KELMARresponse> answer, RunOutcome& outcome) {
        // The handler runs before the engine's status is read, so that an error recorded by then
        // overrides the server's text. Without an aok the outcome is left untouched.
        if (const auto& aok = answer->getAok()) {
            engine_->aok(*answer);
            // The explicit construction gives both arms of the conditional the type
            // VornReturnCode.
            outcome.status = engine_->getStatusVorn() == VornReturnCode::VORN_RC_ERR ? VornReturnCode(VornReturnCode::VORN_RC_ERR)
                                                                                     : statusOf(aok->getReturnStatus());
        }
        return answer;
    }

    // Members are initialised in the order declared here: env_ and memory_ are built from store_
    // and io_, so those two must stay above them. engine_ stands below all of these and is
    // therefore destroyed before them.
    std::shared_ptr<VornCoreInMemoryStore> store_;
    std::shared_ptr<RecordingIOEnv> io_;
    VornCoreEnv env_;
    VornCoreMemory memory_;
    std::shared_ptr<VornSender> sender_;
    std::int32_t index_;
    std::unique_ptr<VornCoreEngine> engine_;
    // Stays 0 until run() or setOutVersion() sets it, which matters for handlers a test calls
    // directly.
    std::int32_t outVersion_ = 0;
    std::int32_t secondaryOutVersion_ = 0;
    std::int32_t sent_ = 0;
    std::vector<std::shared_ptr<KELMARrequest>> requests_;
    OptBytes authKey_;
    OptChars returnName_;
    OptChars revokeOrigin_;
    // Lasting targets for the getters that return a reference to an absent value; a temporary
    // there would leave the reference dangling.
    const OptBytes none_;
    const OptChars noChars_;
    const std::optional<std::string> guiControl_;
};

}  // namespace vorn::test
