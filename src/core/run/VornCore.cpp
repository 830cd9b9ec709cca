#include "core/run/VornCore.h"

#include <algorithm>

#include "core/convertors/BindingConvertor.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreConstants.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/run/VornCoreLocalServer.h"
#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/log/Log.h"
#include "platform/run/Clock.h"
#include "platform/run/ExchangeShield.h"
#include "platform/run/ThreadSleeper.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

std::atomic<std::int64_t> VornCore::runDeadlineMillis_{VornCore::DEFAULT_RUN_DEADLINE_MILLIS};

namespace {

using RetCode = VornReturnCode;
const VornCoreValueConvertor::Holder& R5 = VornCoreValueConvertor::ref;

bool hasError(const KELMARresponse& answer) { return answer.getErrorMessage() != nullptr; }

// The server statuses the error end passes on to the engine unchanged.
bool isKeptStatus(RetCode code) {
    switch (code.id()) {
        case RetCode::VUX_RC_PTO:
        case RetCode::VUX_RC_LI:
        case RetCode::VUX_RC_DMR:
        case RetCode::VUX_RC_UMR:
        case RetCode::VUX_RC_CMR:
        case RetCode::VUX_RC_MET:
        case RetCode::VUX_RC_MCT:
        case RetCode::VUX_RC_MAD:
        case RetCode::VUX_RC_PCD:
        case RetCode::VORN_RC_DR:
        case RetCode::VORN_RC_URM:
        case RetCode::VORN_RC_UTR:
        case RetCode::VORN_RC_GRR:
        case RetCode::VORN_RC_DGR:
        case RetCode::VORN_RC_DI:
        case RetCode::VUX_RC_UU:
        case RetCode::VORN_RC_RHE:
            return true;
        default:
            return false;
    }
}

// A status the error end cannot read counts as unknown: the run still ends
// with its error result instead of raising out of the error handling.
RetCode tolerantStatus(const std::optional<std::string>& text) {
    try {
        return R5.doVornStatusSP(text);
    } catch (const UnsupportedOperationException&) {
        return RetCode::VORN_RC_UNKNOWN;
    }
}

bool sameChars(const OptChars& a, const OptChars& b) { return a && b && *a == *b; }

using FinalActType = VornFinalActionType;

// What a final status asks for: the action, and whether the result carries
// the return name and the authentication key.
struct FinalAction {
    FinalActType action;
    bool name;
    bool key;
};

std::optional<FinalAction> finalActionOf(RetCode status) {
    switch (status.id()) {
        case RetCode::VORN_CC_CLOSE_VORN:
            return FinalAction{FinalActType::CLOSE_VORN, true, false};
        case RetCode::VORN_CC_SEND_VIA_CMD:
            return FinalAction{FinalActType::SEND_URL_CMD, true, true};
        case RetCode::VORN_CC_OPEN_URL:
            return FinalAction{FinalActType::OPEN_URL, true, true};
        case RetCode::VORN_CC_BACK_TO_CALLER:
            return FinalAction{FinalActType::BACK_TO_CALLER, true, true};
        case RetCode::VORN_CC_BACK_TO_QR:
            return FinalAction{FinalActType::BACK_TO_READER, false, false};
        case RetCode::VORN_RC_NTD:
            return FinalAction{FinalActType::NOTHING_TO_DO, false, false};
        case RetCode::VORN_CC_CALL_VORN_GUI:
            return FinalAction{FinalActType::USE_VORN_GUI, false, true};
        case RetCode::VORN_CC_OPEN_INTERNAL_BROWSER:
            return FinalAction{FinalActType::OPEN_INTERNAL_BROWSER, true, true};
        case RetCode::VORN_CC_OPEN_INTERNAL_SECURED_BROWSER:
            return FinalAction{FinalActType::OPEN_SECURED_INTERNAL_BROWSER, true, true};
        default:
            return std::nullopt;
    }
}

std::shared_ptr<Sleeper> sleeper() {
    static const auto thread = std::make_shared<ThreadSleeper>();
    auto installed = VornCoreMath::sleeper.get();
    return installed ? installed : thread;
}

// Restores a value when the scope ends, on every path.
class Restore {
public:
    explicit Restore(std::int32_t& field) : field_(field), saved_(field) {}
    ~Restore() { field_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    std::int32_t& field_;
    std::int32_t saved_;
};

}  // namespace

VornCore::VornCore(std::int32_t index, VornCoreEnv env, std::shared_ptr<VornSender> sender)
    : VornCore(index, std::move(env), std::move(sender), std::make_shared<Control>(), 0) {}

VornCore::VornCore(std::int32_t index, VornCoreEnv env, std::shared_ptr<VornSender> sender,
                   std::shared_ptr<Control> control, std::int32_t depth)
    : index_(index),
      env_(std::move(env)),
      memory_(env_.getStore()),
      sender_(std::move(sender)),
      control_(std::move(control)),
      depth_(depth) {
    if (control_->deadline.load() == 0) {
        control_->deadline.store(Clock::get()->nowMillis() + getRunDeadlineMillis());
    }
    engine_ = VornCoreRunEngine::create(*this, index_);
}

VornCore::~VornCore() {
    if (control_->owner == this) {
        control_->owner = nullptr;
        control_->answering = false;
    }
}

std::int32_t VornCore::getCompatibleVersion(const std::optional<std::string>& version) {
    return VornCoreConstants::getCompatibleVersion(version);
}

void VornCore::cancel() {
    control_->cancelled.store(true);
    control_->interrupt.raise();
}

bool VornCore::isCancelled() const { return control_->cancelled.load(); }

// ---------------------------------------------------------------- waiting and sending

void VornCore::throwIfCancelled() const {
    if (control_->cancelled.load()) {
        throw NetworkOperationException();
    }
}

bool VornCore::cancelHeldOff() const {
    Control& control = *control_;
    if (!control.owner) {
        return false;
    }
    if (depth_ > control.ownerDepth || (control.owner == this && !control.answering)) {
        return true;
    }
    control.owner = nullptr;
    control.answering = false;
    return false;
}

void VornCore::commitToNextRequest() {
    if (cancelHeldOff()) {
        return;  // the window open now covers this step too
    }
    throwIfCancelled();
    control_->owner = this;
    control_->ownerDepth = depth_;
    control_->answering = false;
}

std::shared_ptr<KELMARresponse> VornCore::sendOne(
    const std::function<std::shared_ptr<KELMARresponse>()>& transport, const std::optional<std::string>& url) {
    const bool owed = control_->owner == this && !control_->answering;
    const bool held = cancelHeldOff();
    if (!held) {
        throwIfCancelled();
    }
    std::shared_ptr<KELMARresponse> answer;
    {
        const ExchangeShield shield(held);
        try {
            answer = transport();
        } catch (...) {
            if (owed) {
                control_->answering = true;  // the request was tried: its step is done with
            }
            throw;
        }
    }
    if (owed) {
        control_->answering = true;
    }
    return checked(std::move(answer), url);
}

void VornCore::pause(std::int64_t millis, bool raise) {
    const auto clock = Clock::get();
    const auto sleep = sleeper();
    std::int64_t remaining = millis;
    for (;;) {
        const std::int64_t left = control_->deadline.load() - clock->nowMillis();
        if ((control_->cancelled.load() && !cancelHeldOff()) || left <= 0) {
            if (raise) {
                throw NetworkOperationException();
            }
            return;
        }
        if (remaining <= 0) {
            return;
        }
        const std::int64_t slice = std::min({remaining, SLEEP_SLICE_MILLIS, left});
        sleep->sleepInterruptibly(slice, control_->interrupt);
        remaining -= slice;
    }
}

void VornCore::stamp(KELMARrequest& request) const {
    if (authId_) {
        request.setAuthId(R5.doR5Authid(authId_));
    }
}

VornCore::Answer VornCore::checked(std::shared_ptr<KELMARresponse> answer, const std::optional<std::string>& url) {
    // The certificate of this exchange is kept also when no answer came.
    tlsR3BindingCert_ = url ? sender_->getR3Certificate(*url) : sender_->getR3Certificate();
    if (!answer) {
        throw NetworkOperationException();
    }
    return answer;
}

std::shared_ptr<KELMARresponse> VornCore::doRequestVUX(const KELMARrequest& request) {
    return sendOne([&] { return sender_->transportXML(request); }, std::nullopt);
}

std::shared_ptr<KELMARresponse> VornCore::doRequestTheVUX(const KELMARrequest& request, const std::string& url) {
    return sendOne([&] { return sender_->transportXML(request, url); }, url);
}

bool VornCore::isVORN2Ready() { return sender_->isVORN2Ready(); }

void VornCore::doRequestVORN2Async(const LocalRequestType& request) { sender_->localTtransportAsync(request); }

std::unique_ptr<VornCoreRunPort> VornCore::newVornCore() {
    return std::unique_ptr<VornCoreRunPort>(new VornCore(index_, env_, sender_, control_, depth_ + 1));
}

void VornCore::addSxSpid(const OptChars& spId) {
    if (spId) {
        sxSpid_.push_back(*spId);
    }
}

// ---------------------------------------------------------------- the run

VornCoreResult VornCore::start(const VornCoreInput& input, VornInputType inputType) {
    inputType_ = inputType;
    engine_->setEnforcedDelete(false);
    return start(input);
}

VornCoreResult VornCore::start(const VornCoreInput& input) {
    control_->deadline.store(Clock::get()->nowMillis() + getRunDeadlineMillis());
    guiControl_ = input.getGuiControl();
    getIO().startDisplayActivity(guiControl_);
    try {
        return run(input);
    } catch (const std::exception& error) {
        return handleFailure(error, input);
    }
}

VornCoreResult VornCore::emptyResult(const VornCoreInput& input) const {
    VornCoreResult result;
    result.setAuthId(input.getAuthId());
    result.setVornFinalAction(VornFinalActionType::NOTHING_TO_DO);
    return result;
}

VornCoreResult VornCore::run(const VornCoreInput& input) {
    if (!VornCoreMath::isR2InterfaceVersionValid(input.getVersion())) {
        unsupported();
    }
    if (input.getLocalIndex()) {
        VornCoreLocalServer server(
            index_, [this] { pause(VornCoreMath::randomDelayMillis(1), false); }, inputType_);
        return server.procesLocalRequest(input, env_, sender_);
    }
    if (authId_) {
        unsupported();  // a run starts once
    }
    authId_ = input.getAuthId();
    vuxUrl_ = input.getVuxUrl();
    bindingKey_ = input.getBindingKey();
    tlsBindingCert_ = input.getTlsBindingCert();

    KELMARrequest request;
    request.setVersion(R5.doR5R3InterfaceVersion());
    stamp(request);
    const auto bindingStatus = [](const KELMARresponse& answer) {
        const auto& error = answer.getErrorMessage();
        return error && error->getStatusVux() ? R5.doVornStatusSP(error->getStatusVux()) : RetCode(RetCode::VORN_RC_UNKNOWN);
    };
    response_ = doRequestVUX(request);
    // The server waits for the binding key: the same request again, until the
    // run's deadline.
    while (bindingStatus(*response_) == RetCode::VUX_RC_WAIT_FOR_BINDING_KEY_TLS) {
        pause(SLEEP_SLICE_MILLIS, true);
        response_ = doRequestVUX(request);
    }
    outVersion_ = getCompatibleVersion(R5.doVornVersion(response_->getVersion()));
    if (outVersion_ < 6) {
        switch (inputType_.id()) {
            case VornInputType::VORN_INP_TYPE_ANDROID_URI_SCHEMA:
            case VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA:
                inputType_ = VornInputType::VORN_INP_TYPE_URI_SCHEMA;
                break;
            case VornInputType::VORN_INP_TYPE_ANDROID_QR_CODE:
            case VornInputType::VORN_INP_TYPE_IOS_QR_CODE:
                inputType_ = VornInputType::VORN_INP_TYPE_QR_CODE;
                break;
            default:
                break;
        }
    }
    if (outVersion_ <= 9 && inputType_ == VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER) {
        engine_->setStatusVorn(RetCode::VORN_RC_USF);
        engine_->setFinalGuiSignals(RetCode::VORN_RC_USF);
        return emptyResult(input);
    }
    if (!authId_) {
        // An empty authId reads as none.
        const auto adopted = R5.doVornAuthid(response_->getAuthId());
        if (!adopted) {
            unsupported();
        }
        authId_ = adopted;
    }
    return dispatch(response_, input);
}

std::optional<VornCoreResult> VornCore::nextOperation(const Answer& answer, bool opening) {
    const auto begin = [this] { stepNumber_ = 1; };
    if (answer->getIi1()) {
        begin();
        return init(answer, true, true);
    }
    if (opening && answer->getRi1()) {
        begin();
        return reinit(answer);
    }
    if (answer->getIu1()) {
        begin();
        return open(answer);
    }
    if (answer->getIc1()) {
        begin();
        return change(answer);
    }
    if (answer->getRc1()) {
        begin();
        return rechange(answer);
    }
    if (opening && answer->getIe1()) {
        begin();
        engine_->setEnforcedDelete(true);
        return erase(answer, std::nullopt);
    }
    if (answer->getXu1()) {
        begin();
        return exuse(answer);
    }
    return std::nullopt;
}

VornCoreResult VornCore::dispatch(const Answer& answer, const VornCoreInput& input) {
    if (auto result = nextOperation(answer, true)) {
        return std::move(*result);
    }
    if (hasError(*answer)) {
        if (engine_->getStatusVorn() == RetCode::VORN_RC_OK) {
            engine_->setStatusVorn(RetCode::VORN_RC_ERR);
        }
        engine_->setFinalGuiSignals(RetCode::VORN_RC_ERR);
        return emptyResult(input);
    }
    unsupported();
}

VornCoreResult VornCore::handleFailure(const std::exception& error, const VornCoreInput& input) {
    // A server's text that is not UTF-8 is told on the run's result page, once:
    // no error dialog before it.
    const auto* refused = dynamic_cast<const Exception*>(&error);
    const bool told = refused && refused->hasMessage(CoreErrors::INVALID_TEXT);
    if (told) {
        Log::e("Process error", error);
        engine_->setFailureMessage(VornCoreMessageCode::INVALID_TEXT);
    } else {
        ExceptionListener::catchProcessException(error);
    }
    bool report = !told;
    if (const auto* security = dynamic_cast<const VornSecondarySecurityException*>(&error)) {
        if (security->hasMessage(CoreErrors::CRYPTO_ERR) || security->hasMessage(CoreErrors::CRYPTOGRAPHIC_ERROR)) {
            report = false;
        } else if (security->hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) {
            throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
        }
    } else if (const auto* network = dynamic_cast<const NetworkOperationException*>(&error)) {
        if (network->hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) {
            engine_->setStatusVorn(RetCode::VORN_RC_SCE);
            return errend(response_.get());
        }
        // A transport failure, a timeout or a cancel: nothing more is sent.
        // The run's status may still be the OK of its last good step, and its
        // end is told from that status: never a success here. The user's own
        // cancel broke no connection and is not warned of one.
        const bool cancelled = isCancelled();
        if (!cancelled) {
            getIO().displayEmergencyWarning(VornCoreMessageCode::NETWORK_ERROR);
        }
        const RetCode status = engine_->getStatusVorn();
        if (status == RetCode::VORN_RC_OK || status == RetCode::VORN_RC_UNKNOWN) {
            engine_->setStatusVorn(cancelled ? RetCode::VORN_RC_NAU : RetCode::VORN_RC_NTE);
        }
        engine_->setFinalGuiSignals(RetCode::VORN_RC_NTE);
        return emptyResult(input);
    }
    pause(VornCoreMath::randomDelayMillis(1), false);
    if (report) {
        ExceptionListener::catchProcessException(error);
    }
    // One error report per failure: its answer goes to the error end, which
    // then does not report again.
    const auto request = R5.doErrorMessage(RetCode::VORN_RC_ERR);
    stamp(*request);
    std::shared_ptr<KELMARresponse> reply;
    try {
        reply = doRequestVUX(*request);
    } catch (const NetworkOperationException&) {
        reply = nullptr;
    }
    if (engine_->getStatusVorn() == RetCode::VORN_RC_OK) {
        engine_->setStatusVorn(RetCode::VORN_RC_ERR);
    }
    engine_->setFinalGuiSignals(engine_->getStatusVorn());
    return errorEnd(response_.get(), true, reply.get());
}

// ---------------------------------------------------------------- ends

VornCoreResult VornCore::end(std::shared_ptr<KELMARresponse> answer) {
    if (hasError(*answer)) {
        return errend(answer.get());
    }
    // The third init message closes its exchange itself: the engine's ii3
    // handler runs the final-acknowledgement step on it, so an aok part in the
    // same message is not handed to the engine a second time.
    if (const auto& aok = answer->getAok(); aok && !answer->getIi3()) {
        engine_->aok(*answer);
        returnStatus_ = R5.doVornStatusSP(aok->getReturnStatus());
        // A check of the exchange failed: whatever the server says, the run
        // ends as an error (and the server is told).
        if (engine_->getStatusVorn() == RetCode::VORN_RC_ERR) {
            return errend(nullptr);
        }
    }
    if (const auto ii3 = answer->getIi3()) {
        const auto request = engine_->ii3(*answer, true);
        if (!request) {
            returnStatus_ = R5.doVornStatusSP(ii3->getReturnStatus());
            return getResult(false);
        }
        stamp(*request);
        answer = doRequestVUX(*request);
        if (const auto& aok = answer->getAok()) {
            returnStatus_ = R5.doVornStatusSP(aok->getReturnStatus());
            return getResult(false);
        }
    }
    if (const auto ri3 = answer->getRi3()) {
        engine_->ri3(*answer);
        returnStatus_ = R5.doVornStatusSP(ri3->getReturnStatus());
    }
    return getResult(false);
}

VornCoreResult VornCore::getResult(bool skipLocalFactorUpdate) {
    VornCoreResult result;
    if (!skipLocalFactorUpdate) {
        engine_->getLocalFactorMain().finalLfUpdate(engine_->getActIdRecord());
    }
    if (authId_) {
        result.setAuthId(authId_);
    }
    const auto choice = finalActionOf(returnStatus_);
    if (!choice && outVersion_ >= 6) {
        unsupported();
    }
    // Older servers' other statuses keep the compatible action with name and key.
    const FinalAction chosen = choice.value_or(FinalAction{FinalActType::VERSION_3_1_COMPATIBILITY, true, true});
    if (chosen.name && vornReturnName_) {
        result.setVornReturnName(VornCoreChars::toUtf8(*vornReturnName_));
    }
    if (chosen.key) {
        result.setAuthKey(authKey_.get());
    }
    result.setVornFinalAction(chosen.action);
    if (returnStatus_ != RetCode::VORN_RC_NTD) {
        engine_->setFinalGuiSignals(engine_->getStatusVorn());
        finalSignalsGiven_ = true;
    }
    if (enforcedHomeVux_) {
        // Without a known home page the status's own action stands.
        const auto home = engine_->getLocalFactorMain().getMyHomeVuxGuiUrl();
        if (home) {
            result.setVornReturnName(home);
            result.setVornFinalAction(FinalActType::OPEN_INTERNAL_BROWSER);
            getIO().enforceHomeVux(engine_->getSpid(), home, index_);
        }
    }
    return result;
}

VornCoreResult VornCore::errend(const KELMARresponse* answer) { return errorEnd(answer, false, nullptr); }

VornCoreResult VornCore::errorEnd(const KELMARresponse* answer, bool reported, const KELMARresponse* reportAnswer) {
    VornCoreResult result;
    if (authId_) {
        result.setAuthId(authId_);
    }
    result.setVornFinalAction(VornFinalActionType::ERROR_PROCESSOR_CONTROL);
    if (engine_->getStatusVorn() == RetCode::VORN_RC_USP) {
        getIO().showDisplay(engine_->getSpid(), guiControl_, engine_->getIndex());
        getIO().displayEmergencyWarning(VornCoreMessageCode::UNKNOWN_SERVICE_PROVIDER);
    }
    RetCode serverStatus = RetCode::VORN_RC_UNKNOWN;
    std::shared_ptr<KELMARresponse> reply;
    const KELMARresponse* current = answer;
    if (answer && hasError(*answer)) {
        const auto& status = answer->getErrorMessage()->getStatusVux();
        if (status) {
            serverStatus = tolerantStatus(status);
        }
    } else if (reported) {
        current = reportAnswer;
    } else if (authId_) {
        const auto request = R5.doErrorMessage(RetCode::VORN_RC_ERR);
        request->setAuthId(BindingConvertor::ref.doR3AuthId(authId_));
        pause(VornCoreMath::randomDelayMillis(1), false);
        try {
            reply = doRequestVUX(*request);
            current = reply.get();
        } catch (const NetworkOperationException&) {
            // keep the answer we had
        }
    }
    if (engine_->getStatusVorn() == RetCode::VORN_RC_OK) {
        engine_->setStatusVorn(isKeptStatus(serverStatus) ? serverStatus : RetCode(RetCode::VORN_RC_ERR));
        // The server ended a change the client went along with: where its
        // status tells no more, the user learns that the server refused it.
        if (changing_ && answer && hasError(*answer)) {
            engine_->setFailureMessage(VornCoreMessageCode::CHANGE_REFUSED);
        }
    }
    if (directInit_ && serverStatus != RetCode::VORN_RC_SCE) {
        try {
            auto& localFactors = engine_->getLocalFactorMain();
            const auto record = engine_->getActIdRecord();
            if (record && !localFactors.isReplicaFactor(record)) {
                getIO().deleteDisplaySP(record->getSpid(), index_);
                record->deleteIdRecord(localFactors);
            }
        } catch (const std::exception&) {
            unsupported();
        }
    }
    if (outVersion_ >= 7) {
        if (current && hasError(*current)) {
            const auto& error = current->getErrorMessage();
            returnStatus_ = tolerantStatus(error->getReturnStatus());
            if (error->getVornReturnName()) {
                vornReturnName_ = R5.doVornReturnName(error->getVornReturnName());
            }
            try {
                result = getResult(true);
            } catch (const std::exception&) {
                // A return status that names no final action: the error result stays.
            }
        }
        // However the final action was chosen, the screens learn how the run
        // ended, once: unless the failure handling or the result already told them.
        if (!reported && !finalSignalsGiven_) {
            engine_->setFinalGuiSignals(engine_->getStatusVorn());
        }
        return result;
    }
    engine_->setFinalGuiSignals(engine_->getStatusVorn());
    return result;
}

// ---------------------------------------------------------------- identity operations

VornCore::Answer VornCore::exchange(const Request& request) { return exchangeTo(request, std::nullopt); }

VornCore::Answer VornCore::exchangeTo(const Request& request, const std::optional<std::string>& url) {
    if (!request) {
        unsupported();  // a handler that must answer gave nothing to send
    }
    stamp(*request);
    return url ? doRequestTheVUX(*request, *url) : doRequestVUX(*request);
}

void VornCore::countExchange() {
    if (++exchangeCount_ > MAX_EXCHANGES) {
        unsupported();
    }
}

VornCoreResult VornCore::init(Answer answer, bool first, bool second) {
    changing_ = false;  // a change the server turned into an init
    do {
        answer = exchange(engine_->ii1(*answer, first, second));
        if (hasError(*answer)) {
            return end(answer);
        }
        countExchange();
    } while (answer->getIi1());
    if (outVersion_ >= 6 && answer->getIe1()) {
        stepNumber_ = 1;
        engine_->setEnforcedDelete(true);
        return erase(answer, std::nullopt);
    }
    if (answer->getIi2()) {
        stepNumber_ = 2;
        answer = exchange(engine_->ii2(*answer, true));
        return end(answer);
    }
    return errend(answer.get());
}

VornCoreResult VornCore::reinit(Answer answer) {
    do {
        answer = exchange(engine_->ri1(*answer));
        if (hasError(*answer)) {
            return end(answer);
        }
        countExchange();
    } while (answer->getRi1());
    if (answer->getRi2()) {
        stepNumber_ = 2;
        answer = exchange(engine_->ri2(*answer));
        return end(answer);
    }
    return errend(answer.get());
}

VornCoreResult VornCore::open(Answer answer) {
    answer = exchange(engine_->iu1(*answer));
    if (hasError(*answer)) {
        return end(answer);
    }
    if (answer->getIi1()) {
        engine_->resetAsked();
        stepNumber_ = 1;
        return init(answer, true, false);
    }
    if (answer->getIc1()) {
        engine_->resetAsked();
        stepNumber_ = 1;
        return change(answer);
    }
    if (outVersion_ >= 6) {
        if (answer->getIe1()) {
            stepNumber_ = 1;
            engine_->setEnforcedDelete(true);
            return erase(answer, std::nullopt);
        }
        if (answer->getXu1()) {
            stepNumber_ = 1;
            return exuse(answer);
        }
    }
    if (answer->getIu2()) {
        stepNumber_ = 2;
        answer = exchange(engine_->iu2(*answer));
        if (outVersion_ >= 10 && answer->getIi1()) {
            stepNumber_ = 1;
            return init(answer, false, false);
        }
        return end(answer);
    }
    return errend(answer.get());
}

VornCoreResult VornCore::change(Answer answer) {
    changing_ = true;
    do {
        answer = exchange(engine_->ic1(*answer));
        if (hasError(*answer)) {
            return end(answer);
        }
        if (outVersion_ >= 6) {
            if (answer->getIe1()) {
                stepNumber_ = 1;
                engine_->setEnforcedDelete(true);
                return erase(answer, std::nullopt);
            }
            if (answer->getIi1()) {
                engine_->resetAsked();
                stepNumber_ = 1;
                return init(answer, true, false);
            }
        }
        countExchange();
    } while (!answer->getIc2() && !answer->getIc3());
    if (!answer->getIc2()) {
        return errend(answer.get());
    }
    stepNumber_ = 2;
    answer = exchange(engine_->ic2(*answer));
    if (hasError(*answer)) {
        return end(answer);
    }
    if (!answer->getIc3()) {
        return errend(answer.get());
    }
    if (outVersion_ >= 10 && answer->getIi1()) {
        stepNumber_ = 1;
        return init(answer, false, false);
    }
    stepNumber_ = 3;
    answer = exchange(engine_->ic3(*answer));
    return end(answer);
}

VornCoreResult VornCore::rechange(Answer answer) {
    changing_ = true;
    do {
        answer = exchange(engine_->rc1(*answer));
        if (hasError(*answer)) {
            return end(answer);
        }
        countExchange();
    } while (!answer->getIc2());
    if (outVersion_ >= 6 && answer->getIe1()) {
        stepNumber_ = 1;
        engine_->setEnforcedDelete(true);
        return erase(answer, std::nullopt);
    }
    stepNumber_ = 2;
    answer = exchange(engine_->ic2(*answer));
    if (hasError(*answer)) {
        return end(answer);
    }
    if (!answer->getIc3()) {
        return errend(answer.get());
    }
    stepNumber_ = 3;
    answer = exchange(engine_->ic3(*answer));
    return end(answer);
}

VornCoreResult VornCore::erase(Answer answer, const std::optional<std::string>& url) {
    changing_ = false;
    answer = exchangeTo(engine_->ie1(*answer), url);
    if (hasError(*answer)) {
        return end(answer);
    }
    if (!answer->getIe2()) {
        return errend(answer.get());
    }
    stepNumber_ = 2;
    answer = exchangeTo(engine_->ie2(*answer), url);
    if (outVersion_ >= 6 && !url) {
        // The server may go on with another operation in the same run.
        if (auto result = nextOperation(answer, false)) {
            return std::move(*result);
        }
    }
    engine_->setEnforcedDelete(true);
    return end(answer);
}

VornCore::Answer VornCore::xDirectInit(Answer answer, bool secondary, const std::optional<std::string>& url, bool first,
                                       bool flag) {
    stepNumber_ = 1;
    engine_->resetAsked();
    const Restore version(outVersion_);
    if (secondary) {
        outVersion_ = secondaryOutVersion_;
    }
    // A secondary init talks to the secondary server with its authId, its
    // last reply included.
    const auto send = [&](const Request& request) {
        if (!request) {
            unsupported();
        }
        if (!secondary || !url) {
            stamp(*request);
            return doRequestVUX(*request);
        }
        if (authId_) {
            request->setAuthId(R5.doR5Authid(authId2_));
        }
        return doRequestTheVUX(*request, *url);
    };
    do {
        answer = send(engine_->ii1(*answer, first, false));
        if (hasError(*answer)) {
            return answer;
        }
        countExchange();
    } while (answer->getIi1());
    if (!answer->getIi2()) {
        return answer;
    }
    stepNumber_ = 2;
    answer = send(engine_->ii2(*answer, flag));
    if (hasError(*answer)) {
        return answer;
    }
    if (const auto ii3 = answer->getIi3()) {
        const auto request = engine_->ii3(*answer, flag);
        if (!request) {
            returnStatus_ = R5.doVornStatusSP(ii3->getReturnStatus());
        } else {
            answer = send(request);
        }
    }
    directInit_ = true;
    return answer;
}

VornCore::Answer VornCore::xAutomaticChange(Answer answer, bool rechange) {
    do {
        answer = exchange(rechange ? engine_->rc1(*answer) : engine_->ic1(*answer));
        if (hasError(*answer)) {
            return answer;
        }
        countExchange();
    } while (!answer->getIc2() && (rechange || !answer->getIc3()));
    if (!answer->getIc2()) {
        return answer;
    }
    stepNumber_ = 2;
    answer = exchange(engine_->ic2(*answer));
    if (hasError(*answer) || !answer->getIc3()) {
        return answer;
    }
    stepNumber_ = 3;
    return exchange(engine_->ic3(*answer));
}

// ---------------------------------------------------------------- extended use

VornCoreResult VornCore::exuse(Answer answer) {
    const Answer xu1Answer = answer;
    bool binding = true;
    const auto repeatXu1 = [&] {
        engine_->cleanInputAuthVector();
        answer = exchange(engine_->xu1(*xu1Answer));
    };
    answer = exchange(engine_->xu1(*xu1Answer));
    if (hasError(*answer)) {
        return errend(answer.get());
    }
    if (outVersion_ >= 6 && answer->getIe1()) {
        stepNumber_ = 1;
        engine_->setEnforcedDelete(true);
        return erase(answer, std::nullopt);
    }
    if (answer->getIi1()) {
        answer = xDirectInit(answer, false, std::nullopt, true, true);
        if (hasError(*answer)) {
            return errend(answer.get());
        }
        if (enforcedHomeVux_) {
            return getResult(false);
        }
        repeatXu1();
        if (hasError(*answer)) {
            return errend(answer.get());
        }
    }
    if (answer->getIc1()) {
        stepNumber_ = 1;
        answer = xAutomaticChange(answer, false);
        if (hasError(*answer)) {
            return errend(answer.get());
        }
        if (outVersion_ >= 6) {
            binding = false;
            repeatXu1();
            if (hasError(*answer)) {
                return errend(answer.get());
            }
        }
    }
    if (outVersion_ >= 6 && answer->getRc1()) {
        stepNumber_ = 1;
        answer = xAutomaticChange(answer, true);
        if (hasError(*answer)) {
            return errend(answer.get());
        }
        binding = false;
        repeatXu1();
        if (hasError(*answer)) {
            return errend(answer.get());
        }
    }
    if (!answer->getXu2()) {
        return errend(answer.get());
    }
    stepNumber_ = 2;
    answer = exchange(engine_->xu2(*answer, binding));
    if (hasError(*answer)) {
        return errend(answer.get());
    }
    if (outVersion_ >= 10 && answer->getIi1()) {
        stepNumber_ = 1;
        answer = xDirectInit(answer, false, std::nullopt, false, true);
        if (hasError(*answer)) {
            return errend(answer.get());
        }
        if (enforcedHomeVux_) {
            return getResult(false);
        }
        repeatXu1();
        if (hasError(*answer)) {
            return errend(answer.get());
        }
        if (!answer->getXu2()) {
            return errend(answer.get());
        }
        stepNumber_ = 2;
        answer = exchange(engine_->xu2(*answer, binding));
        if (hasError(*answer)) {
            return errend(answer.get());
        }
    }
    if (const auto& aok = answer->getAok()) {
        engine_->aok(*answer);
        returnStatus_ = R5.doVornStatusSP(aok->getReturnStatus());
        if (engine_->getStatusVorn() == RetCode::VORN_RC_ERR) {
            return errend(nullptr);
        }
    }
    if (const auto wait = engine_->getWaitingControl()) {
        if (wait->isDisplayRequest()) {
            if (engine_->getoType() != EOPTypeName::EOP_TYPE_0_VORN_MGMT) {
                unsupported();
            }
            engine_->getExtObjects().displayMeetingRoomUserMessage(*engine_);
        }
        const auto endReplica = [this] {
            const auto record = engine_->getActIdRecord();
            engine_->getExtObjects().replicaEnd(record ? record->getSpid() : OptChars(), *engine_);
        };
        if (wait->isWaitingRequest()) {
            if (auto ended = waitLoop(answer, *wait)) {
                // The server's error ended the extended use as a failure, and
                // a link of it with it: what the link put in place goes too.
                endReplica();
                return std::move(*ended);
            }
        }
        endReplica();
    }
    return getResult(false);
}

std::optional<VornCoreResult> VornCore::waitLoop(const Answer& answer, VornCoreWaitControlRecord& wait) {
    getIO().startDisplayActivity(guiControl_);
    getIO().displayUidWait();
    if (outVersion_ <= 4 && wait.getPersonalObjectType() == EOPTypeName::EOP_TYPE_0_VORN_MGMT &&
        wait.getPersonalObjectMethod() == VornObjectMethod::VOM_CONFIRM_REPLICA) {
        getIO().confirmReplica(VornCoreMessageCode::START_SECONDARY_VORN, std::nullopt, index_, std::nullopt);
    }
    // The first wait message answers a wait answer that carries the aok's SY.
    auto current = std::make_shared<KELMARresponse>(*answer);
    auto first = std::make_shared<XuwrType>();
    if (const auto& aok = answer->getAok()) {
        first->setSY(aok->getSY());
    }
    current->setXuwr(std::move(first));
    while (wait.isWaitingRequest()) {
        if (wait.getCommand() != WaitMessage::WAIT_MESSAGE_XW) {
            unsupported();
        }
        Request request = engine_->xuw(*current);
        if (!request) {
            unsupported();
        }
        pause(VornCoreWaitControlRecord::delayMillis(wait.getDelay(), outVersion_), true);
        current = doRequestVUX(*request);
        if (hasError(*current)) {
            wait.setWaitingRequest(false);
            return errend(current.get());
        }
        if (current->getXuwr()) {
            request = engine_->xuwr(*current);
        }
        if (request) {
            // An unusual status, or an answer without a wait answer: sent once more, not read.
            doRequestVUX(*request);
            break;
        }
    }
    return std::nullopt;
}

void VornCore::waitingError(const KELMARresponse& answer) {
    const auto request = engine_->xuw(answer);
    if (!request) {
        unsupported();
    }
    if (!hasError(*doRequestVUX(*request))) {
        unsupported();
    }
}

// ---------------------------------------------------------------- secondary exchange

void VornCore::stampSecondary(KELMARrequest& request) const {
    if (authId2_) {
        request.setAuthId(R5.doR5Authid(authId2_));
    }
}

void VornCore::applyNapRule(const KELMARresponse& answer) {
    const auto& status = answer.getErrorMessage()->getStatusVux();
    if (status) {
        const RetCode code = R5.doVornStatusSP(status);
        if (code != RetCode::VORN_RC_NAP) {
            engine_->setStatusVorn(code);
        }
    }
}

VornReturnCode VornCore::secondaryVuxCommunication(VornCoreRunEngine* callingEngine, const std::string& url,
                                                   const OptChars& spId, const ActionRecords* actions,
                                                   std::int32_t creationMode, bool communication, bool serverMap) {
    engine_->setAsked();
    secondaryVuxCommunication_ = true;
    bool newProvider = true;
    if (callingEngine) {
        const auto reached = callingEngine->getSxSpid();
        if (sameChars(spId, callingEngine->getSpidLf()) ||
            (spId && std::find(reached.begin(), reached.end(), *spId) != reached.end())) {
            newProvider = false;
        }
    } else if (spId && std::find(sxSpid_.begin(), sxSpid_.end(), *spId) != sxSpid_.end()) {
        newProvider = false;
    }
    engine_->cleanActionParameters();
    if (actions) {
        for (const auto& action : *actions) {
            if (action) {
                engine_->addActionOutputRecord(std::make_shared<VornCoreActionRecord>(action->duplicate()));
            }
        }
    }
    if (callingEngine) {
        if (auto confirmation = callingEngine->getLocalFactorMain().getLfConfirmation()) {
            engine_->addActionOutputRecord(std::move(confirmation));
        }
    }
    engine_->setVornCommunication(communication);
    try {
        if (callingEngine) {
            callingEngine->addSxSpid(spId);
        } else {
            addSxSpid(spId);
        }
        secondarySequence(url, creationMode, newProvider, serverMap);
    } catch (const NetworkOperationException&) {
        throw NetworkOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    } catch (const std::exception& error) {
        ExceptionListener::catchProcessException(error);
        unsupported();
    }
    secondaryVuxCommunication_ = false;
    const RetCode status = engine_->getStatusVorn();
    if (status == RetCode::VORN_RC_OK || status == RetCode::VUX_RC_UU) {
        return status;
    }
    return RetCode::VORN_RC_ERR;
}

void VornCore::secondarySequence(const std::string& url, std::int32_t creationMode, bool newProvider,
                                 bool serverMap) {
    const auto fail = [&] { engine_->setStatusVorn(RetCode::VORN_RC_ERR); };
    const auto send = [&](KELMARrequest& request) {
        stampSecondary(request);
        return doRequestTheVUX(request, url);
    };
    vuxUrl_ = url;
    KELMARrequest opening;
    opening.setSx1(std::make_shared<Sx1Type>());
    opening.setVersion(R5.doR5R3InterfaceVersion());
    const Answer firstAnswer = doRequestTheVUX(opening, url);
    secondaryOutVersion_ = getCompatibleVersion(R5.doVornVersion(firstAnswer->getVersion()));
    if (firstAnswer->getAok()) {
        return fail();
    }
    if (hasError(*firstAnswer)) {
        engine_->setStatusVorn(R5.doVornStatusSP(firstAnswer->getErrorMessage()->getStatusVux()));
        return;
    }
    if (!firstAnswer->getSx1R()) {
        return fail();
    }
    stepNumber_ = 2;
    authId2_ = R5.doVornAuthid(firstAnswer->getAuthId());
    const auto sx2 = [&] {
        const auto request = engine_->sx1r(*firstAnswer);
        if (!request) {
            unsupported();
        }
        return send(*request);
    };
    Answer answer = sx2();
    if (hasError(*answer)) {
        return applyNapRule(*answer);
    }
    if (secondaryOutVersion_ >= 6 && answer->getIe1()) {
        stepNumber_ = 1;
        authId_ = authId2_;
        outVersion_ = secondaryOutVersion_;
        const auto kept = engine_->getAllActionOutputRecords();
        engine_->setEnforcedDelete(true);
        erase(answer, url);
        engine_->setEnforcedDelete(false);
        if (creationMode == 0) {
            return fail();
        }
        for (const auto& record : kept) {
            engine_->addActionOutputRecord(record);
        }
        engine_->setStatusVorn(RetCode::VORN_RC_USSP);
        KELMARrequest again;
        auto part = std::make_shared<Sx2Type>();
        part->setStatusVorn(R5.doR5StatusVORN(RetCode::VORN_RC_USSP));
        again.setSx2(std::move(part));
        answer = send(again);
        if (hasError(*answer)) {
            engine_->setStatusVorn(R5.doVornStatusSP(answer->getErrorMessage()->getStatusVux()));
            return;
        }
        if (!answer->getIi1()) {
            return fail();
        }
    }
    if (answer->getIi1()) {
        if (creationMode == 0) {
            return fail();
        }
        authId_ = authId2_;
        outVersion_ = secondaryOutVersion_;
        answer = xDirectInit(answer, true, url, false, serverMap);
        if (hasError(*answer)) {
            return;
        }
        answer = sx2();
        if (hasError(*answer)) {
            return applyNapRule(*answer);
        }
    } else if (creationMode == 2) {
        return fail();
    }
    if (!answer->getSx2R()) {
        return fail();
    }
    stepNumber_ = 3;
    const auto sx3 = engine_->sx2r(*answer, newProvider);
    if (!sx3) {
        unsupported();
    }
    const auto secondaryRecord = engine_->getActSecIdRecord();
    std::shared_ptr<VornCoreExtObjectRecord> linkRecord;
    if (secondaryRecord) {
        const std::int32_t position = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                                  VornObjectMethod::VOM_VORN_LOCAL_LINK,
                                                                  secondaryRecord.get());
        if (position >= 0 && position <= secondaryRecord->getLastExtObjectIndex()) {
            linkRecord = secondaryRecord->getExtObjectRecord(position);
        }
    }
    engine_->getLocalFactorMain().updateLf(secondaryRecord, *engine_, linkRecord, engine_->getAllActionInputRecords());
    setUpdatedLfSpid(secondaryRecord ? secondaryRecord->getSpid() : OptChars());
    answer = send(*sx3);
    if (hasError(*answer)) {
        engine_->setStatusVorn(R5.doVornStatusSP(answer->getErrorMessage()->getStatusVux()));
        return;
    }
    if (secondaryOutVersion_ >= 6 && answer->getIe1()) {
        stepNumber_ = 1;
        authId_ = authId2_;
        outVersion_ = secondaryOutVersion_;
        erase(answer, url);
        return;
    }
    if (!answer->getSx3R()) {
        return fail();
    }
    engine_->sx3r(*answer);
    secondaryWaitResponse_ = std::make_shared<KELMARresponse>();
    auto wait = std::make_shared<SxwrType>();
    wait->setSY(answer->getSx3R()->getSY());
    secondaryWaitResponse_->setSxwr(std::move(wait));
}

void VornCore::secondaryVuxWaitServiceCall(const std::string& url) {
    if (stepNumber_ <= 2 || !secondaryWaitResponse_) {
        throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    const auto request = engine_->sxw(*secondaryWaitResponse_);
    if (!request) {
        unsupported();
    }
    const auto answer = doRequestTheVUX(*request, url);
    if (!answer->getSxwr()) {
        if (hasError(*answer)) {
            unsupported();
        }
        throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    ++stepNumber_;
    engine_->sxwr(*answer);
    secondaryWaitResponse_ = answer;
}

// ---------------------------------------------------------------- small runs

VornCoreResult VornCore::legacyOtpStart(VornCoreInput& input) {
    VornCoreResult result;
    result.setVornFinalAction(VornFinalActionType::NOTHING_TO_DO);
    try {
        inputType_ = VornInputType::VORN_INP_TYPE_VORN_GUI;
        input.setAuthId(OptBytes());
        result = start(input);
        const auto login = engine_->getExtObjects().legacyOtpLoginGuiOutput(engine_->getActIdRecord(), *engine_,
                                                                            false, result);
        if (login) {
            getIO().displayLocalLoginMessage(login->getUserName(), login->getPassword());
        }
    } catch (const std::exception& error) {
        ExceptionListener::catchProcessException(error);
    }
    return result;
}

void VornCore::doUpdateLocalFactor(const std::shared_ptr<VornCoreIdRecord>& record) {
    auto& localFactors = engine_->getLocalFactorMain();
    const OptChars replica = localFactors.getReplicaVuxSpid();
    if (!replica || sameChars(updatedLfSpid_, replica) || sameChars(updatedLfSync_, replica)) {
        return;
    }
    if (const auto* secondary = engine_->getSecondaryVornCore();
        secondary && sameChars(secondary->getUpdatedLfSync(), replica)) {
        return;
    }
    if ((record && sameChars(record->getSpid(), replica)) || localFactors.isPfMultiuse()) {
        return;
    }
    // Without a stored record of the replica provider there is no address to update.
    const auto replicaRecord = memory_.findRecord(replica, index_);
    if (!replicaRecord || !replicaRecord->getVuxUrl()) {
        return;
    }
    const auto nested = newVornCore();
    nested->secondaryVuxCommunication(engine_.get(), *replicaRecord->getVuxUrl(), replica, nullptr, 0, false, false);
    nested->setUpdatedLfSpid(replica);
    updatedLfSync_ = replica;
}

VornReturnCode VornCore::processException(const std::exception& error) {
    ExceptionListener::catchProcessException(error);
    pause(VornCoreMath::randomDelayMillis(1), false);
    return RetCode::VORN_RC_KO;
}

}  // namespace vorn
