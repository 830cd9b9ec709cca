#include "transport/LoginProcessor.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "core/convertors/BindingConvertor.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreSystemIO.h"
#include "core/protocol/VornCoreTextCoding.h"
#include "crypto/VornCryptoServices.h"
#include "env/VornCoreStore.h"
#include "foundation/text/Base64.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/UriHelper.h"
#include "foundation/util/CoreUtils.h"
#include "transport/BindingCancelAction.h"
#include "transport/LaunchTexts.h"
#include "transport/ServerUrl.h"
#include "transport/TransportSettings.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn {

namespace {

constexpr std::string_view kTag = "LoginProcessor";

// The class-wide request record: digests of the launch texts that passed
// the checks, with the time they were recorded.
struct RequestRecord {
    std::mutex lock;
    std::map<std::string, std::int64_t> requests;
    std::optional<std::string> last;
};

RequestRecord& record() {
    static RequestRecord instance;
    return instance;
}

std::atomic<bool>& vornStatus() {
    static std::atomic<bool> on{true};
    return on;
}

bool isQrChannel(VornInputType type) {
    return type == VornInputType::VORN_INP_TYPE_ANDROID_QR_CODE || type == VornInputType::VORN_INP_TYPE_IOS_QR_CODE ||
           type == VornInputType::VORN_INP_TYPE_QR_CODE;
}

// A button's text in capitals by Unicode's rules: "obnovit výchozí" is "OBNOVIT VÝCHOZÍ".
std::string upper(const std::optional<std::string>& text) {
    return VornCoreTextCoding::toUpperCase(text.value_or(""));
}

}  // namespace

LoginProcessor::LoginProcessor(VornCoreEnv env)
    : coreEnv_(std::move(env)),
      workflow_(std::dynamic_pointer_cast<VornUserWorkflow>(coreEnv_.ioPtr())),
      vornCorePublic_(std::make_unique<VornCorePublic>(0, coreEnv_)) {
    if (!workflow_) {
        throw IllegalArgumentException(std::string("the environment's callbacks are no user workflow"));
    }
}

LoginProcessor::~LoginProcessor() { endRun(); }

void LoginProcessor::endRun() noexcept {
    url_.wipe();
    CoreUtils::wipe(paramMap_);
    if (input_) {
        input_->wipeSecrets();
    }
    if (result_) {
        result_->wipeSecrets();
    }
    returnUrl_.wipe();
}

void LoginProcessor::setVornStatus(bool on) {
    vornStatus().store(on);
}

bool LoginProcessor::getVornStatus() {
    return vornStatus().load();
}

std::string LoginProcessor::digestOf(std::string_view text) {
    const SecretValue<OptBytes> bytes(Bytes(text.begin(), text.end()));
    return Base64::encode(*VornCryptoServices::doDigest(bytes.get(), "SHA256"));
}

bool LoginProcessor::checkUrl(std::optional<std::string_view> url) {
    return url && (url->starts_with("kelmar://") || url->starts_with("http://") || url->starts_with("https://"));
}

bool LoginProcessor::hasBeenRequested(std::string_view text) {
    const std::string key = digestOf(text);
    std::lock_guard lock(record().lock);
    return record().requests.contains(key);
}

void LoginProcessor::unlockRequest() {
    std::lock_guard lock(record().lock);
    if (record().last) {
        record().requests.erase(*record().last);
    }
}

// --- texts and displays

std::optional<std::string> LoginProcessor::text(std::optional<std::string> (VornRes::*key)() const) const {
    const std::shared_ptr<VornRes> res = workflow_->getVornRes();
    return res ? ((*res).*key)() : std::nullopt;
}

void LoginProcessor::showColoured(std::optional<std::string> (VornRes::*key)() const, VornProcessStatus status) {
    workflow_->guiSetupDisplay(text(key), status, std::nullopt, std::nullopt, std::nullopt, -1, std::nullopt);
}

void LoginProcessor::showGeneralError(std::optional<std::string> (VornRes::*key)() const) {
    workflow_->guiSetupDisplayGeneralError(text(key));
}

void LoginProcessor::showNetworkError(std::optional<std::string> (VornRes::*key)() const) {
    workflow_->guiSetupDisplayNetworkError(text(key));
}

std::unique_ptr<VornCoreStoreEnv::Hold> LoginProcessor::holdStore(bool tell) {
    std::optional<VornCoreStoreEnv::LockProblem> problem;
    auto hold = coreEnv_.getStore().holdIfFree(&problem);
    if (!hold && !problem && tell) {
        // The wait may be long: the working page says what the run waits
        // for, and its Cancel ends the wait at once. A run the user
        // cancelled ends before anything is sent, told as cancelled, not as
        // a store in use.
        bool cancelled = workflow_->guiDisplayStoreWait(true);
        if (!cancelled) {
            hold = coreEnv_.getStore().holdOrLockProblem(problem);
        }
        cancelled = workflow_->guiDisplayStoreWait(false) || cancelled;
        if (cancelled) {
            Log::d(kTag, "the run was cancelled while it waited for the identity store");
            refusal_ = text(&VornRes::get_reason_failure_not_accept_user);
            return nullptr;
        }
    } else if (!hold && !problem) {
        hold = coreEnv_.getStore().holdOrLockProblem(problem);
    }
    if (!hold) {
        const std::shared_ptr<VornRes> res = workflow_->getVornRes();
        if (problem) {
            Log::d(kTag, "the identity store's lock file cannot be used");
            refusal_ = res ? std::optional(VornCoreStore::lockProblemText(*res, *problem)) : std::nullopt;
        } else {
            Log::d(kTag, "the identity store is in use by another program");
            refusal_ = text(&VornRes::get_store_in_use);
        }
        if (tell) {
            workflow_->guiSetupDisplayGeneralError(refusal_);
        }
    }
    return hold;
}

void LoginProcessor::showRefusal() {
    workflow_->guiSetupDisplay(refusal_, VornProcessStatus::Red, std::nullopt, std::nullopt, std::nullopt, -1,
                               std::nullopt);
}

// --- requests

std::int32_t LoginProcessor::startAuthentication(std::string_view url, VornInputType inputType) {
    return startAuthentication(url, inputType, std::nullopt);
}

std::int32_t LoginProcessor::startAuthentication(std::string_view url, VornInputType inputType,
                                                 const OptBytes& tlsBindingCert) {
    inputType_ = inputType;
    try {
        // The scheme is the same before and after the replacement below.
        if (!checkUrl(url)) {
            return 0;
        }
        // Bounded before anything is made of it.
        if (url.size() > UriHelper::LAUNCH_TEXT_BOUND) {
            Log::d(kTag, "a launch text of " + std::to_string(url.size()) + " bytes is refused");
            showGeneralError(&VornRes::get_qr_error);
            return 0;
        }
        url_ = SecretText(CoreUtils::replaceAll(url, "%25", "%"));
        std::vector<std::string> repeated;
        CoreUtils::wipe(paramMap_);
        paramMap_ = CoreUtils::retrieveURLParams(url_.view(), &repeated);
        // A text that names nothing at all ("kelmar://", "kelmar://callback?")
        // is no request, not one whose server failed to answer.
        if (paramMap_.empty()) {
            showGeneralError(&VornRes::get_qr_error);
            return 0;
        }
        return requestSteps(url_.view(), repeated, inputType, tlsBindingCert);
    } catch (const std::exception&) {
        showGeneralError(&VornRes::get_qr_error);
        return 0;
    }
}

std::int32_t LoginProcessor::requestSteps(std::string_view text, const std::vector<std::string>& repeated,
                                          VornInputType inputType, const OptBytes& tlsBindingCert) {
    std::shared_ptr<VornCoreInput> input = LaunchTexts::prepareRequest(text, paramMap_, repeated);
    if (tlsBindingCert) {
        input->setTlsBindingCert(tlsBindingCert);
    }
    vuxUrl_ = input->getVuxUrl();
    if (!hasVuxConnection(vuxUrl_)) {
        showNetworkError(vuxCertificateRefused() ? &VornRes::get_certificate_error : &VornRes::get_connection_error);
        return 0;
    }
    // From here to the run's last write no other program works on the store;
    // one that keeps it ends the request before anything is sent. Taken once
    // the server answers, so a server that does not keeps nobody waiting.
    const auto hold = holdStore(true);
    if (!hold) {
        return 0;
    }
    if (isQrChannel(inputType) && !getVornStatus()) {
        showGeneralError(&VornRes::get_reason_failure_vorn_off);
        return 0;
    }
    {
        const std::string key = digestOf(text);
        const std::int64_t now = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
        std::lock_guard lock(record().lock);
        record().last = key;
        record().requests.insert_or_assign(key, now);
    }
    lockVux(vuxUrl_);
    startAuthenticationPrep(text, paramMap_);
    input_ = input;
    try {
        startBindingCore(input, inputType);
    } catch (const std::exception&) {
        releaseVux(vuxUrl_);
        return 0;
    }
    releaseVux(vuxUrl_);
    return 1;
}

void LoginProcessor::sendErrorMessage() {
    const std::shared_ptr<KELMARrequest> request = VornCoreValueConvertor::ref.doErrorMessage(VornReturnCode::VORN_RC_ERR);
    const auto authId = paramMap_.find("authId");
    if (!request || authId == paramMap_.end() || !input_ || !input_->getVuxUrl()) {
        return;
    }
    // Decoded as every other message's authId is: taken as raw text it would
    // go out Base64-encoded twice and name no request the server knows.
    try {
        request->setAuthId(Base64::decode(authId->second));
    } catch (const std::exception&) {
        return;  // an authId that is no Base64 names no request
    }
    doRequest(*request, *input_->getVuxUrl());
}

void LoginProcessor::doRequest(const KELMARrequest& request, const std::string& url) {
    try {
        getVornSender(url)->transportXML(request);
    } catch (const NetworkOperationException&) {
        // Nobody reads the answer of an error report.
    }
}

void LoginProcessor::startBindingCore(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType) {
    const std::string url = input->getVuxUrl().value_or("");
    {
        std::lock_guard lock(bindingMutex_);
        bindingCore_ = std::make_unique<BindingCore>(getVornSender(url), *this, url);
    }
    std::vector<std::shared_ptr<ModuleInfoType>> modules;
    for (const auto& [key, module] : getModuleInfoMap()) {
        modules.push_back(module);
    }
    bindingCore_->addModulesInfo(modules);
    bindingCore_->doRequest(input, inputType);
}

void LoginProcessor::cancelBindingRequest(const OptBytes& bindingId) {
    std::lock_guard lock(bindingMutex_);
    if (bindingCore_) {
        bindingCore_->cancelRequest(bindingId);
    }
}

std::shared_ptr<VornCoreResult> LoginProcessor::startVornCore(const std::shared_ptr<VornCoreInput>& input,
                                                              VornInputType inputType) {
    Log::d(kTag, "Before core start");
    auto result = std::make_shared<VornCoreResult>(
        vornCorePublic_->start(getVornSender(input->getVuxUrl().value_or("")), *input, inputType));
    VornCoreStoreEnv& store = coreEnv_.getStore();
    if (!store.isSaved(store.syncStore(), coreEnv_.getIO())) {
        // What the run changed did not reach the file: the run is no success
        // and nothing of it (key, return address) is handed on.
        auto failed = std::make_shared<VornCoreResult>();
        failed->setAuthId(result->getAuthId());
        failed->setVornFinalAction(VornFinalActionType::ERROR_PROCESSOR_CONTROL);
        return failed;
    }
    return result;
}

void LoginProcessor::finishAuthentication(const std::shared_ptr<VornCoreResult>& result,
                                          const std::optional<std::string>& returnUrl) {
    Log::d(kTag, "Finish authentication, result=" +
                     std::string(result && result->getVornFinalAction() ? result->getVornFinalAction()->name() : "") +
                     ". url=" + (returnUrl ? "true" : "false") +
                     " retUrl=" + LogRedact::url(result ? result->getVornReturnName() : std::nullopt));
    Log::d(kTag, "    --> input type=" + std::string(inputType_.getValue()));
    if (result && returnUrl) {
        result->setVornReturnName(returnUrl);
        returnUrl_ = returnUrl;
    } else {
        returnUrl_ = result ? result->getVornReturnName() : std::nullopt;
    }
    result_ = result;
}

// --- the binding's environment

std::shared_ptr<ModuleInfoType> LoginProcessor::getVornModuleInfo() {
    auto info = std::make_shared<ModuleInfoType>();
    info->setTechnologyName(BindingConvertor::ref.doR3Name(std::string("KELMAR")));
    info->setModuleName(BindingConvertor::ref.doR3Name(std::string("VORN")));
    info->setModuleVersion(BindingConvertor::ref.doR3Version(std::string("V2.5")));
    info->setModuleStatus(BindingConvertor::ref.doR3Status(std::string(getVornStatus() ? "active" : "deactivated")));
    return info;
}

std::shared_ptr<VornCoreResult> LoginProcessor::doRequestLocalVorn(const std::shared_ptr<VornCoreInput>& input,
                                                                   VornInputType inputType) {
    return startVornCore(input, inputType);
}

void LoginProcessor::doRequestLocalQrDisplay(const std::shared_ptr<VornCoreInput>& input, const Bytes& bindingKey,
                                             VornInputType /*inputType*/) {
    // The request's own text form would carry the binding key.
    Log::d(kTag, "DoRequestLocalQrDisplay with r2request=" + LogRedact::url(input->getVuxUrl()));
    const BindingCancelAction cancel(weak_from_this(), input);
    const SecretValue<std::optional<std::string>> qrText(LaunchTexts::createQRString(*input, bindingKey, "&type=qr"));
    Log::v(kTag, "Show QR: ");
    workflow_->guiDisplayQRCode(qrText.get(), text(&VornRes::get_scan_qr_code), [cancel] { cancel.run(); });
}

void LoginProcessor::doClearLocalQrDisplay() {
    workflow_->guiHideQRCode();
    releaseVux(vuxUrl_);
}

void LoginProcessor::doApplyResult(const std::shared_ptr<VornCoreResult>& result, VornInputType /*inputType*/) {
    if (!result) {
        finishAuthentication(nullptr, std::nullopt);
        return;
    }
    const bool backToReader = result->getVornFinalAction() == VornFinalActionType::BACK_TO_READER;
    SecretValue<std::optional<std::string>> returnUrl;  // the key goes in it
    if (result->getVornReturnName()) {
        const std::optional<std::string> name = result->getVornReturnName();
        // Where the browser is sent must be a web address, keyed or not.
        if (!ServerUrl::isAcceptable(std::string_view(*name))) {
            Log::d(kTag, "return name refused: " + LogRedact::url(name));
            result->setVornReturnName(std::nullopt);
        } else if (!backToReader) {
            returnUrl = LaunchTexts::buildUrl(result.get(), name, TransportSettings::get()->authKeyOverPlainHttp);
            Log::d(kTag, "retUrl=" + LogRedact::url(name));
        }
    }
    finishAuthentication(result, returnUrl.get());
}

void LoginProcessor::doDisplayMessage(VornReturnCode code) {
    Log::d(kTag, "doDisplayMessage " + std::string(code.getValue()));
    if (code == VornReturnCode::VORN_RC_NTD) {
        showGeneralError(&VornRes::get_no_activity);
    } else if (code == VornReturnCode::VORN_RC_NER || code == VornReturnCode::VORN_RC_SCE ||
               code == VornReturnCode::VORN_RC_NTE) {
        showNetworkError(&VornRes::get_reason_failure_comm_error);
        std::lock_guard lock(record().lock);
        record().last.reset();
    } else {
        showGeneralError(&VornRes::get_reason_failure_general_error);
    }
}

// --- the run lock

void LoginProcessor::LockObj() {
    runLock_.emplace(VornCorePublic::acquire(vornCorePublic_->toString()));
}

void LoginProcessor::UnlockObj() {
    unlockRequest();
    runLock_.reset();
}

bool LoginProcessor::IsLocked() const {
    return VornCorePublic::isAuthLocked();
}

// --- the screens' operations

bool LoginProcessor::factorServersReachable() {
    auto& lf = coreEnv_.getStore().getLf();
    if (lf.empty() || !lf[0]) {
        return false;
    }
    const auto& memory = lf[0];
    if (memory->getLFRecord().empty() || !memory->getLFRecord()[0]) {
        return false;
    }
    bool checked = false;
    for (const auto& provider : memory->getLFRecord()[0]->getSpRecordList()) {
        if (!provider) {
            continue;
        }
        bool matched = false;
        bool reachable = false;
        for (const auto& identity : coreEnv_.getStore().peekMemory()) {
            if (!identity || identity->getSpid() != provider->getSpid()) {
                continue;
            }
            matched = true;
            if (hasVuxConnection(identity->getVuxUrl())) {
                reachable = true;
                break;
            }
        }
        if (matched && !reachable) {
            return homeServerReachable(*memory);
        }
        checked = checked || matched;
    }
    return checked || homeServerReachable(*memory);
}

bool LoginProcessor::homeServerReachable(const VornLocalFactorMemRecord& memory) {
    // The home server can bring the others up to date: it answering is enough.
    const auto& home = memory.getHomeVuxR3Url();
    return home && !home->empty() && hasVuxConnection(home);
}

bool LoginProcessor::changeLf() {
    workflow_->startDisplayActivity(std::nullopt);
    const auto hold = holdStore(true);
    if (!hold) {
        showRefusal();
        return false;
    }
    if (coreEnv_.getStore().getLf().empty()) {
        showGeneralError(&VornRes::get_reason_failure_general_error);
        showColoured(&VornRes::get_reason_failure_general_error, VornProcessStatus::Red);
        return false;
    }
    bool reachable = false;
    try {
        reachable = factorServersReachable();
    } catch (const std::exception&) {
        reachable = false;
    }
    if (!reachable) {
        showNetworkError(&VornRes::get_reason_failure_comm_error);
        showColoured(&VornRes::get_reason_failure_comm_error, VornProcessStatus::Red);
        return false;
    }
    try {
        const VornReturnCode code = vornCorePublic_->changePersonalFactor(getVornSender(""));
        if (code == VornReturnCode::VORN_RC_OK) {
            workflow_->guiDisplayStaticMessage(text(&VornRes::get_lf_change_success), std::nullopt);
            showColoured(&VornRes::get_lf_change_success, VornProcessStatus::Green);
            return false;
        }
        if (code == VornReturnCode::VORN_RC_NAU) {
            showColoured(&VornRes::get_reason_failure_not_accept_user, VornProcessStatus::Red);
            return true;
        }
        if (code == VornReturnCode::VORN_RC_WLF) {
            showGeneralError(&VornRes::get_reason_failure_wrong_personal_factor);
            showColoured(&VornRes::get_reason_failure_wrong_personal_factor, VornProcessStatus::Red);
            return true;
        }
        if (code == VornReturnCode::VORN_RC_SCE) {
            showGeneralError(&VornRes::get_message_secondary_synchronization_failed);
            showColoured(&VornRes::get_message_secondary_synchronization_failed, VornProcessStatus::Red);
            return true;
        }
        showGeneralError(&VornRes::get_lf_change_failed);
        showColoured(&VornRes::get_lf_change_failed, VornProcessStatus::Red);
        return false;
    } catch (const Exception& error) {
        const auto key = error.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)
                             ? &VornRes::get_message_seconary_communication_error
                             : &VornRes::get_lf_change_failed;
        showGeneralError(key);
        showColoured(key, VornProcessStatus::Red);
        return false;
    }
}

bool LoginProcessor::recoverPersonalFactor() {
    const auto ask = [this](auto textKey, auto titleKey, auto yesKey, auto noKey) {
        return workflow_->guiVerifyAction(text(textKey), text(titleKey), upper(text(yesKey)), upper(text(noKey))) == 1;
    };
    if (!ask(&VornRes::get_lf_recovery_text_1, &VornRes::get_lf_recovery_title_1, &VornRes::get_reset,
             &VornRes::get_cancel) ||
        !ask(&VornRes::get_lf_recovery_text_2, &VornRes::get_lf_recovery_title_2, &VornRes::get_yes,
             &VornRes::get_no)) {
        showColoured(&VornRes::get_reason_failure_not_accept_user, VornProcessStatus::Red);
        return false;
    }
    const auto hold = holdStore(true);
    if (!hold) {
        showRefusal();
        return false;
    }
    // Only a recovery the core reports as done may empty the container: a
    // failed revocation must not take every identity with it.
    const VornReturnCode code = vornCorePublic_->recoverPersonalFactor(getVornSender(""));
    if (code != VornReturnCode::VORN_RC_OK) {
        showGeneralError(&VornRes::get_reason_failure_general_error);
        showColoured(&VornRes::get_reason_failure_general_error, VornProcessStatus::Red);
        return false;
    }
    if (auto* store = dynamic_cast<VornCoreStore*>(&coreEnv_.getStore())) {
        store->eraseVornMemory();
    }
    // The user is told when the emptied container did not reach the file.
    coreEnv_.getStore().isSaved(coreEnv_.getStore().syncStore(), coreEnv_.getIO());
    workflow_->wipe();
    return true;
}

bool LoginProcessor::recoveryVorn() {
    const auto ask = [this](auto textKey, auto titleKey, auto yesKey, auto noKey) {
        return workflow_->guiVerifyAction(text(textKey), text(titleKey), upper(text(yesKey)), upper(text(noKey))) == 1;
    };
    if (!ask(&VornRes::get_vorn_recovery_text_1, &VornRes::get_vorn_recovery_title_1, &VornRes::get_reset,
             &VornRes::get_cancel) ||
        !ask(&VornRes::get_vorn_recovery_text_2, &VornRes::get_vorn_recovery_title_2, &VornRes::get_yes,
             &VornRes::get_no)) {
        showColoured(&VornRes::get_reason_failure_not_accept_user, VornProcessStatus::Red);
        return false;
    }
    const auto hold = holdStore(true);
    if (!hold) {
        showRefusal();
        return false;
    }
    auto* store = dynamic_cast<VornCoreStore*>(&coreEnv_.getStore());
    if (store != nullptr) {
        store->eraseVornMemory();
        try {
            store->switchOff();
        } catch (const std::exception&) {
            // The memory is empty either way; the next start reads no file.
        }
    }
    workflow_->wipe();
    if (store != nullptr) {
        store->deleteStore();
        try {
            store->switchOn();
        } catch (const std::exception&) {
            // A store that cannot load starts empty.
        }
    }
    return true;
}

bool LoginProcessor::deleteSP(const std::shared_ptr<VornProviderRecord>& provider) {
    if (!provider) {
        return false;
    }
    const std::string name = provider->getName().value_or("");
    // The question names the server the user is about to lose, and its
    // buttons say what they do.
    const std::string shown = provider->getProviderName().value_or(name);
    const std::string question = StringUtils::replace(text(&VornRes::get_delete_sp_named).value_or("{0}"), "{0}", shown);
    if (workflow_->guiVerifyAction(question, text(&VornRes::get_delete_sp), text(&VornRes::get_server_remove),
                                   text(&VornRes::get_cancel)) != 1) {
        showColoured(&VornRes::get_reason_failure_not_accept_user, VornProcessStatus::Red);
        return true;
    }
    const auto hold = holdStore(true);
    if (!hold) {
        showRefusal();
        return true;
    }
    VornCoreRemovalReport report;
    // A server that kept the identity (it may no longer know it) would leave
    // it here for good, and no new registration with that server: the user
    // may remove it from this device alone.
    const auto forgetKept = [&] {
        const std::string kept =
            StringUtils::replace(text(&VornRes::get_delete_sp_kept_named).value_or("{0}"), "{0}", shown);
        return workflow_->guiVerifyAction(kept, text(&VornRes::get_delete_sp), text(&VornRes::get_delete_sp_here),
                                          text(&VornRes::get_cancel)) == 1;
    };
    const bool removed =
        vornCorePublic_->removeTheVux(name, getVornSender(""), &report, forgetKept) == VornReturnCode::VORN_RC_OK;
    // The servers that refused their part, or were not reached, are named.
    std::string message = text(removed ? &VornRes::get_delete_sp_ok : &VornRes::get_delete_sp_ko).value_or("");
    const auto append = [&](std::optional<std::string> (VornRes::*key)() const, const std::vector<std::string>& spids) {
        if (spids.empty()) {
            return;
        }
        message += " " + text(key).value_or("");
        for (std::size_t i = 0; i < spids.size(); ++i) {
            message += (i == 0 ? " " : ", ") + spids[i];
        }
    };
    append(&VornRes::get_delete_sp_refused, report.getRefused());
    append(&VornRes::get_delete_sp_unreachable, report.getUnreachable());
    if (removed) {
        if (const auto& tables = workflow_->getVornPersistence()) {
            tables->deleteProviderBySpId(name);
            // The services the server pushed go with it, under this hold.
            (void)tables->deleteServicesOfScope(name);
        }
        workflow_->deleteDisplaySP(VornCoreChars::fromUtf8(std::string_view(name)), 0);
    }
    workflow_->guiSetupDisplay(message, removed ? VornProcessStatus::Green : VornProcessStatus::Red, std::nullopt,
                               std::nullopt, std::nullopt, -1, std::nullopt);
    return !removed;
}

bool LoginProcessor::isLfAvaible() {
    return vornCorePublic_->isLfAvaible(getVornSender(""));
}

bool LoginProcessor::addComfortFactor() {
    const auto hold = holdStore(true);
    if (!hold) {
        showRefusal();
        return false;
    }
    VornReturnCode code = VornReturnCode::VORN_RC_UNKNOWN;
    try {
        code = vornCorePublic_->addComfortFactor(getVornSender(""));
    } catch (const std::exception&) {
        code = VornReturnCode::VORN_RC_UNKNOWN;
    }
    if (code == VornReturnCode::VORN_RC_OK) {
        showColoured(&VornRes::get_cf_add_comfort_factor_success, VornProcessStatus::Green);
        return true;
    }
    if (code == VornReturnCode::VORN_RC_NAU) {
        showColoured(&VornRes::get_reason_failure_not_accept_user, VornProcessStatus::Red);
        return false;
    }
    showColoured(&VornRes::get_cf_add_comfort_factor_failure, VornProcessStatus::Red);
    return false;
}

bool LoginProcessor::removeComfortFactor() {
    workflow_->startDisplayActivity(std::nullopt);
    const std::optional<std::string> title = text(&VornRes::get_cf_remove_comfort_factor).value_or("") + "?";
    if (!workflow_->guiVerifyAction(text(&VornRes::get_cf_remove_comfort_factor_question), title)) {
        showColoured(&VornRes::get_reason_failure_not_accept_user, VornProcessStatus::Red);
        return false;
    }
    const auto hold = holdStore(true);
    if (!hold) {
        showRefusal();
        return false;
    }
    bool ok = false;
    try {
        ok = vornCorePublic_->removeComfortFactor(getVornSender("")) == VornReturnCode::VORN_RC_OK;
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        showColoured(&VornRes::get_cf_remove_comfort_factor_success, VornProcessStatus::Green);
    } else {
        showColoured(&VornRes::get_cf_remove_comfort_factor_failure, VornProcessStatus::Red);
    }
    return ok;
}

bool LoginProcessor::allowAddComfortFactor() {
    return vornCorePublic_->allowAddComfortFactor(getVornSender("")) && getVornStatus();
}

bool LoginProcessor::allowRemoveComfortFactor() {
    return vornCorePublic_->isCfAvaible(getVornSender("")) && getVornStatus();
}

bool LoginProcessor::isVornEmpty() {
    return vornCorePublic_->isEmpty(getVornSender(""));
}

VornCoreResult LoginProcessor::legacyOTP(const std::string& serverName) {
    workflow_->startDisplayActivity(std::nullopt);
    const std::string url = UriHelper::constructVuxR3Url(serverName);
    VornCoreInput input;
    input.setVuxUrl(url);
    const auto hold = holdStore(true);
    if (!hold) {
        return VornCoreResult();
    }
    const std::shared_ptr<VornSender> sender = getVornSender(url);
    sender->setVUXUrl(url);
    return vornCorePublic_->legacyOtpStart(sender, input);
}

bool LoginProcessor::isMyHomeVux(const std::optional<std::string>& serverUrl) {
    return vornCorePublic_->isMyHomeVux(serverUrl, getVornSender(""));
}

std::optional<std::vector<VornCoreBrowserVariable>> LoginProcessor::readBrowserVariables(
    const std::string& scope, const std::vector<std::string>& names) {
    const auto hold = holdStore(false);
    if (!hold) {
        return std::nullopt;
    }
    return vornCorePublic_->readBrowserVariables(getVornSender(""), scope, names);
}

VornReturnCode LoginProcessor::writeBrowserVariableValue(const std::vector<VornCoreBrowserVariable>& variables) {
    const auto hold = holdStore(false);
    if (!hold) {
        return VornReturnCode::VORN_RC_KO;
    }
    return vornCorePublic_->writeBrowserVariableValue(getVornSender(""), variables);
}

}  // namespace vorn
