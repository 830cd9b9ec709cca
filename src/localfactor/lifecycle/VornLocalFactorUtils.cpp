#include "localfactor/lifecycle/VornLocalFactorUtils.h"

#include <algorithm>

#include "core/records/VornCoreActionParameter.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/convertors/VornCoreDecimal.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/VornCoreConstants.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/records/VornCoreVuxIdRecord.h"
#include "crypto/VornCryptoServices.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreSystemIO.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "foundation/text/Base64.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/bytes/WipedBytes.h"
#include "localfactor/manager/LocalFactorHelpers.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "protocol/messages/server/XuwrType.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/client/IdRecordStatusType.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using Tech = LocalFactorTechnology;
using RetCode = VornReturnCode;
using ObjParam = VornObjectParameter;
using VecType = AuthVectorType;
constexpr std::int32_t NOT_FOUND = VornLocalFactorMain::NOT_FOUND;

using Helpers = LocalFactorHelpers;

OptBytes utf8(const std::optional<std::string>& text) {
    return text ? OptBytes(Bytes(text->begin(), text->end())) : OptBytes(Bytes{});
}

std::string spidText(const OptChars& spid) { return spid ? VornCoreChars::toUtf8(*spid) : std::string(); }

OptBytes copyOf(VornLocalFactorUtils::SecretView view) {
    if (!view) {
        return std::nullopt;
    }
    return Bytes(view->begin(), view->end());
}

}  // namespace

// ---------------------------------------------------------------- secrets

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorUtils::getLocalFactorSecretFromBuffer(
    VornObjectParameter kind, std::int32_t bufferTime) {
    if (kind != ObjParam::VOMP_USE_PERSONAL_FACTOR && kind != ObjParam::VOMP_USE_COMFORT_FACTOR) {
        unsupported();
    }
    const auto buffers = main_.getCurrentTmpLfRecord();
    if (buffers.empty()) {
        return nullptr;
    }
    const bool personal =
        kind == ObjParam::VOMP_USE_PERSONAL_FACTOR || (kind == ObjParam::VOMP_USE_COMFORT_FACTOR && personalFactorSubstitutesComfortFactor_);
    const auto named = personal ? main_.getPersonalFactorRecord() : main_.getComfortFactorRecord();
    const LocalFactorIndex wanted = personal ? LocalFactorIndex::PERSONAL_FACTOR : LocalFactorIndex::COMFORT_FACTOR;
    for (const auto& tmp : buffers) {
        if (!tmp) {
            continue;
        }
        auto exchange = tmp->getTmpLocalFactor(bufferTime);
        if (!exchange || exchange->getLfType() != wanted) {
            continue;
        }
        if (named) {
            exchange->setLfId(named->getLfId());
            exchange->setLfDisplayName(named->getLfDisplayName());
        }
        return exchange;
    }
    return nullptr;
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorUtils::getPersonalFactorSecret(std::int32_t position,
                                                                                       std::int32_t bufferTime) {
    if (auto buffered = getLocalFactorSecretFromBuffer(ObjParam::VOMP_USE_PERSONAL_FACTOR, bufferTime)) {
        return buffered;
    }
    const auto record = main_.getLfRecordAt(position);
    if (!record) {
        return nullptr;
    }
    auto entered = main_.getPersonalFactor(record, position);
    if (!entered) {
        return nullptr;
    }
    entered->setIsNew(false);
    if (entered->getReturnCode() != RetCode::VORN_RC_OK) {
        return entered;
    }
    const auto method = main_.getLocalSecurityProfile().getLocalFactorHashMethod();
    WipedBytes digest(VornCoreMath::getLocalFactorSecret(entered->getLocalFactorSecret(), method.value_or("")));
    entered->setLocalFactorSecret(digest.value);
    if (digest.value) {
        if (const auto tmp = main_.getTmpRecordAt(main_.getTmpPersonalFactorIndex())) {
            tmp->setLocalFactorSecret(std::span<const std::uint8_t>(*digest.value),
                                      entered->getLocalFactorTechnologyIndex(), LocalFactorIndex::PERSONAL_FACTOR);
        }
    }
    return entered;
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorUtils::getComfortFactorSecret(std::int32_t comfortIndex,
                                                                                      std::int32_t personalIndex,
                                                                                      std::int32_t bufferTime) {
    if (auto buffered = getLocalFactorSecretFromBuffer(ObjParam::VOMP_USE_COMFORT_FACTOR, bufferTime)) {
        return buffered;
    }
    auto entered = main_.getComfortFactor(main_.getLfRecordAt(comfortIndex), main_.getLfRecordAt(personalIndex),
                                          comfortIndex, personalIndex);
    if (!entered || entered->getReturnCode() != RetCode::VORN_RC_OK) {
        return entered;
    }
    const auto method = main_.getLocalSecurityProfile().getLocalFactorHashMethod();
    WipedBytes digest(VornCoreMath::getLocalFactorSecret(entered->getLocalFactorSecret(), method.value_or("")));
    entered->setLocalFactorSecret(digest.value);
    const Tech technology = entered->getLocalFactorTechnologyIndex();
    const auto tmpComfort = main_.getTmpRecordAt(main_.getTmpComfortFactorIndex());
    if (digest.value && tmpComfort) {
        tmpComfort->setLocalFactorSecret(std::span<const std::uint8_t>(*digest.value), technology,
                                         LocalFactorIndex::COMFORT_FACTOR);
    }
    if (Helpers::isBiometric(technology) && tmpComfort && entered->isBioVerificationOk()) {
        tmpComfort->setBiometricLocalFactor(technology);
    }
    if (main_.getReallyUsedLF() == LocalFactorIndex::PERSONAL_FACTOR && digest.value) {
        if (const auto tmpPersonal = main_.getTmpRecordAt(main_.getTmpPersonalFactorIndex())) {
            tmpPersonal->setLocalFactorSecret(std::span<const std::uint8_t>(*digest.value), technology,
                                              LocalFactorIndex::PERSONAL_FACTOR);
        }
    }
    return entered;
}

// ---------------------------------------------------------------- success confirmation

void VornLocalFactorUtils::setPersonalFactorSubstitutesComfortFactor(bool flag) {
    personalFactorSubstitutesComfortFactor_ = flag;
    if (!flag) {
        return;
    }
    // The comfort factor's buffered secret now answers for the personal
    // factor, so that the buffer lookup, which then asks for a personal-factor
    // entry, finds it.
    const auto comfort = main_.getTmpRecordAt(main_.getTmpComfortFactorIndex());
    const auto personal = main_.getTmpRecordAt(main_.getTmpPersonalFactorIndex());
    if (comfort && personal && comfort != personal) {
        personal->setLocalFactorSecret(comfort->getLocalFactorSecret(), comfort->getLocalFactorTechnologyIndex(),
                                       LocalFactorIndex::PERSONAL_FACTOR);
    }
}

void VornLocalFactorUtils::confirmSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine, std::int32_t lfIndex,
                                          AuthVectorType item, VornObjectParameter replicaRole) {
    if (main_.getPersonalFactorIndex() == NOT_FOUND) {
        return;
    }
    auto& locks = main_.getTimeLock();
    if (lfIndex >= 0 && static_cast<std::size_t>(lfIndex) < locks.size() && locks[static_cast<std::size_t>(lfIndex)]) {
        locks[static_cast<std::size_t>(lfIndex)]->clearSpFailureCount();
    }
    const auto factor = main_.getLfRecordAt(lfIndex);
    if (!factor) {
        return;
    }
    auto promote = [&](VornLocalFactorProviderRecord& provider) {
        provider.setReferenceAuthValue(provider.getNewReferenceAuthValue());
        provider.setReferenceId(provider.getNewReferenceId());
        provider.setNewReferenceAuthValue(std::nullopt);
        provider.setNewReferenceId(NOT_FOUND);
        provider.setNewReferenceTimeStamp(VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis());
    };
    bool announce = false;
    {
        const auto guard = main_.lockStore();
        const auto provider = factor->getSpRecordBySpid(record.getSpid(), item);
        if (!provider || !provider->getNewReferenceAuthValue()) {
            return;
        }
        // A pending reference becomes the reference only when the server said it took it.
        const bool accepted =
            engine.getActionInputRecord()->getExtObjectStatus(ObjParam::VO_PROF_LF_NEW_REFERENCE_STATUS) == RetCode::VORN_RC_OK;
        if (personalFactorReferenceChange_ && item == VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && accepted) {
            promote(*provider);
            announce = true;
        } else if (comfortFactorReferenceChange_ && item == VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR && accepted) {
            promote(*provider);
        }
    }
    // The user's other servers and installations learn the new personal
    // reference; the nested run goes without the store's lock.
    if (announce) {
        main_.getSynchro().doSynchronizeNewReferenceLf(lfIndex, record.getSpid(), engine.getVornCore().getEngine(),
                                                       replicaRole);
    }
}

void VornLocalFactorUtils::confirmPersonalFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                        const VornLocalFactorIndex& factor,
                                                        VornObjectParameter replicaRole) {
    if (factor.getAuthVectorItem() != VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
        unsupported();
    }
    confirmSuccess(record, engine, factor.getLocalFactorIndex(), factor.getAuthVectorItem(), replicaRole);
}

void VornLocalFactorUtils::confirmComfortFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                       VornObjectParameter replicaRole) {
    if (personalFactorSubstitutesComfortFactor_) {
        confirmSuccess(record, engine, main_.getPersonalFactorIndex(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR,
                       replicaRole);
    } else {
        confirmSuccess(record, engine, main_.getComfortFactorIndex(), VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR,
                       replicaRole);
    }
}

// ---------------------------------------------------------------- verification through another server

OptBytes VornLocalFactorUtils::secondaryValue(VornCoreRunEngine& nested, const OptBytes& opened) {
    auto* engine = dynamic_cast<VornCoreEngine*>(&nested);
    if (engine == nullptr) {
        unsupported();
    }
    return engine->getSecondaryLF(opened);
}

VornReturnCode VornLocalFactorUtils::secondaryVerifyLocalFactor(SecretView secret, std::int32_t lfIndex,
                                                                const ActionRecords* actions,
                                                                VornCoreRunEngine* receiving,
                                                                VornCoreRunEngine* primary) {
    std::vector<std::string> missing;
    std::vector<std::string> problems;
    const auto record = main_.getLfRecordAt(lfIndex);
    if (!record) {
        return RetCode::VORN_RC_ULF;
    }
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    WipedBytes key(copyOf(secret));
    std::unique_ptr<VornCoreRunPort> nested = main_.newVornCore();
    auto providerCount = [&] {
        const auto guard = main_.lockStore();
        return static_cast<std::int32_t>(record->getSpRecordList().size());
    };
    auto note = [](std::vector<std::string>& list, const std::string& text) {
        if (std::find(list.begin(), list.end(), text) == list.end()) {
            list.push_back(text);
        }
    };
    // One server: UNKNOWN when it could not decide.
    auto ask = [&](const OptChars& spid, const OptBytes& stored, std::int32_t position) -> RetCode {
        WipedBytes reference(stored);
        const std::string text = spidText(spid);
        auto& asked = secondaryLfVerifiedVuxList_;
        if (!spid || !reference.value || std::find(asked.begin(), asked.end(), text) != asked.end()) {
            return RetCode::VORN_RC_UNKNOWN;
        }
        const auto identity = main_.findRecord(spid);
        if (!identity) {
            note(missing, text);
            return RetCode::VORN_RC_UNKNOWN;
        }
        if (identity->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
            note(problems, text);
            return RetCode::VORN_RC_UNKNOWN;
        }
        WipedBytes opened;
        try {
            opened.value = VornCoreMath::getLocalDecryptMessage(
                reference.value, key.value, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
                utf8(record->getLfId()));
            if (!opened.value) {
                unsupported();
            }
        } catch (const std::exception&) {
            // The server gets other bytes, never the absence of a value.
            opened.value = VornCoreMath::getSpareLocalDecryptMessage(keyBits / 8);
        }
        RetCode answer = RetCode::VORN_RC_UNKNOWN;
        try {
            answer = askVuxLF(lfIndex, position, opened.value, actions, *nested, primary, spid);
        } catch (const std::exception& error) {
            if (!Helpers::isSecondaryCommunicationError(error)) {
                throw;
            }
            note(problems, text);
        }
        if (actions != nullptr && receiving != nullptr) {
            VornCoreEnginePort& target = VornCoreEnginePort::of(*receiving);
            for (const auto& received : nested->getEngine().getAllActionInputRecords()) {
                target.addActionInputRecord(received);
            }
        }
        asked.push_back(text);
        if (answer == RetCode::VORN_RC_OK || answer == RetCode::VORN_RC_KO) {
            main_.mergeTimeLock(nested->getEngine().getLocalFactorMain());
            if (answer == RetCode::VORN_RC_OK) {
                const OptChars& sec = VornCoreEnginePort::of(nested->getEngine()).getSecSpid();
                main_.confirmLFSuccess(sec ? sec : spid);
            }
            return answer;
        }
        return RetCode::VORN_RC_UNKNOWN;
    };
    // The home (or replica) server first, then every provider record in order.
    OptChars preferred;
    if (main_.isHomeVux()) {
        preferred = main_.getMyHomeVuxSpid();
    } else {
        preferred = main_.getReplicaVuxSpid();
    }
    if (preferred) {
        OptBytes reference;
        std::int32_t position = NOT_FOUND;
        {
            const auto guard = main_.lockStore();
            const auto& providers = record->getSpRecordList();
            for (std::size_t k = 0; k < providers.size(); ++k) {
                if (providers[k]->getSpid() == preferred && providers[k]->getReferenceId() != NOT_FOUND) {
                    reference = providers[k]->getReferenceAuthValue();
                    position = static_cast<std::int32_t>(k);
                }
            }
        }
        if (position != NOT_FOUND) {
            const RetCode answer = ask(preferred, reference, position);
            if (answer != RetCode::VORN_RC_UNKNOWN) {
                return answer;
            }
        }
    }
    for (std::int32_t k = 0; k < providerCount(); ++k) {
        OptChars spid;
        OptBytes reference;
        {
            const auto guard = main_.lockStore();
            const auto& provider = record->getSpRecord(k);
            spid = provider->getSpid();
            reference = provider->getReferenceAuthValue();
        }
        const RetCode answer = ask(spid, reference, k);
        if (answer != RetCode::VORN_RC_UNKNOWN) {
            return answer;
        }
    }
    if (!missing.empty()) {
        main_.displayLfMissingReplica(missing);
    }
    if (!problems.empty()) {
        main_.displayLfCommunicationProblem(problems);
    }
    return !missing.empty() && problems.empty() ? RetCode::VORN_RC_NLF : RetCode::VORN_RC_ULF;
}

VornReturnCode VornLocalFactorUtils::askVuxLF(std::int32_t lfIndex, std::int32_t providerIndex, const OptBytes& value,
                                              const ActionRecords* actions, VornCoreRunPort& nested,
                                              VornCoreRunEngine* primary, const OptChars& spid) {
    std::shared_ptr<VornLocalFactorProviderRecord> provider;
    if (lfIndex >= 0) {
        if (const auto record = main_.getLfRecordAt(lfIndex)) {
            const auto guard = main_.lockStore();
            if (providerIndex >= 0 && static_cast<std::size_t>(providerIndex) < record->getSpRecordList().size()) {
                provider = record->getSpRecord(providerIndex);
            }
        }
    }
    const auto identity = main_.findRecord(spid);
    if (!identity || !identity->getVuxUrl()) {
        unsupported();
    }
    const std::string url = *identity->getVuxUrl();
    if (primary == nullptr) {
        for (const auto& known : main_.getSxSpid()) {
            nested.addSxSpid(known);
        }
    }
    nested.secondaryVuxCommunication(primary, url, spid, actions, 0, true, false);
    VornCoreRunEngine& engine = nested.getEngine();
    if (primary == nullptr) {
        main_.addSxSpid(spid);
        if (engine.getStatusVorn() != RetCode::VORN_RC_OK) {
            return RetCode::VORN_RC_ERR;
        }
    }
    if (engine.getStatusVorn() != RetCode::VORN_RC_OK) {
        auto* full = dynamic_cast<VornCoreEngine*>(primary);
        if (full != nullptr && full->isPrimaryErrorTransfer()) {
            KELMARresponse report;
            auto part = std::make_shared<XuwrType>();
            part->setStatusSp(VornCoreValueConvertor::ref.doR5StatusVORN(engine.getStatusVorn()));
            report.setXuwr(std::move(part));
            full->getVornCore().waitingError(report);
        }
        return RetCode::VORN_RC_ERR;
    }
    if (!provider) {
        return RetCode::VORN_RC_UNKNOWN;
    }
    const ActionRecords before = engine.getAllActionInputRecords();
    auto request = std::make_shared<VornCoreActionRecord>();
    request->setAction(VornObjectMethod::VOM_VERIFY_LF_BY_SECONDARY_VUX);
    if (provider->getVoName()) {
        request->setObjectName(provider->getVoName());
    }
    if (provider->getExtObjectType()) {
        request->setObjectType(*provider->getExtObjectType());
    }
    std::string item(provider->getAuthVectorType().getValue().value_or(""));
    if (provider->getReferenceId() != NOT_FOUND) {
        item += "##" + std::to_string(provider->getReferenceId());
    }
    {
        WipedBytes secondary(secondaryValue(engine, value));
        request->addActionParameter(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, VornCoreChars::fromUtf8(std::string_view(item)),
                                    secondary.value);
    }
    if (meetingRoomRequest_ && meetingRoomId_) {
        request->addActionParameter(ObjParam::VOMP_MEETING_ROOM_ID, Base64::encode(*meetingRoomId_));
    }
    VornCoreEnginePort& port = VornCoreEnginePort::of(engine);
    port.setActionOutputRecord(std::move(request));
    nested.secondaryVuxWaitServiceCall(url);
    const RetCode verdict = port.getActionInputRecord()->getExtObjectStatus(ObjParam::VOMP_R_STATUS);
    if (actions != nullptr) {
        for (const auto& kept : before) {
            port.addActionInputRecord(kept);
        }
    }
    if (verdict == RetCode::VORN_RC_OK) {
        secondaryVuxConfirmSuccess(engine, lfIndex, providerIndex);
    }
    return verdict;
}

VornReturnCode VornLocalFactorUtils::mergePersonalFactor(const VornLocalFactorExchange& incoming,
                                                         const OptBytes& incomingSecret,
                                                         const VornLocalFactorExchange& current,
                                                         const OptBytes& currentSecret, VornCoreIdRecord& record,
                                                         VornCoreRunEngine& engine, const OptBytes& value) {
    const std::int32_t c = main_.getLfRecordByName(current.getLfId());
    const std::int32_t i = main_.getLfRecordByName(incoming.getLfId());
    meetingRoomRequest_ = true;
    const auto currentRecord = main_.getLfRecordAt(c);
    const auto incomingRecord = main_.getLfRecordAt(i);
    if (!currentRecord || !incomingRecord || c == i) {
        unsupported();
    }
    {
        const SecretView view =
            incomingSecret ? SecretView(std::span<const std::uint8_t>(*incomingSecret)) : std::nullopt;
        const RetCode proved = secondaryVerifyLocalFactor(view, i, nullptr, nullptr, &engine);
        if (proved != RetCode::VORN_RC_OK) {
            return proved;
        }
    }
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    std::vector<std::shared_ptr<VornLocalFactorProviderRecord>> providers;
    {
        const auto guard = main_.lockStore();
        providers = currentRecord->getSpRecordList();
    }
    for (const auto& source : providers) {
        {
            const auto guard = main_.lockStore();
            if (incomingRecord->getSpRecordBySpid(source->getSpid(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR)) {
                continue;  // that server keeps the incoming factor's reference
            }
        }
        WipedBytes init;
        try {
            init.value = VornCoreMath::getLocalDecryptMessage(
                source->getReferenceAuthValue(), currentSecret, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
                utf8(currentRecord->getLfId()));
            if (!init.value) {
                unsupported();
            }
        } catch (const std::exception&) {
            return RetCode::VORN_RC_ERR;
        }
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setExtObjectType(source->getExtObjectType());
        provider->setAuthVectorType(source->getAuthVectorType());
        provider->setLocalFactorBufferTime(source->getLocalFactorBufferTime());
        provider->setLocalFactorBufferRefreshEnabled(source->isLocalFactorBufferRefreshEnabled());
        provider->setLocalFactorType(source->getLocalFactorType());
        provider->setVoName(source->getVoName());
        provider->setSpid(source->getSpid());
        provider->setTimeLock(source->getTimeLock());
        provider->setReferenceAuthValue(VornCoreMath::getLocalEncryptMessage(
            init.value, incomingSecret, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
            profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
            utf8(incomingRecord->getLfId())));
        provider->setReferenceId(source->getReferenceId());
        const auto guard = main_.lockStore();
        incomingRecord->addSpRecord(std::move(provider), false);
    }
    main_.getSynchro().prepareSyncMergedLf(i, c, record, engine, value);
    main_.cleanCurrentTmpLfRecord();
    {
        const auto guard = main_.lockStore();
        const auto memory = main_.getCurrentLfMemRecord();
        if (!memory) {
            unsupported();
        }
        incomingRecord->setAlternativeLf(currentRecord->getAlternativeLf());
        // The incoming record takes the current one's place (not the first
        // keyboard's, which may be the incoming one); its old place goes.
        memory->getLFRecord()[static_cast<std::size_t>(c)] = incomingRecord;
        main_.removeFactorRecord(i);
    }
    main_.syncStore();
    return RetCode::VORN_RC_OK;
}

void VornLocalFactorUtils::secondaryVuxConfirmSuccess(VornCoreRunEngine& nested, std::int32_t lfIndex,
                                                      std::int32_t providerIndex) {
    const auto record = main_.getLfRecordAt(lfIndex);
    if (!record) {
        return;
    }
    const std::int32_t pf = main_.getPersonalFactorIndex();
    if (pf == NOT_FOUND) {
        return;
    }
    OptChars asked = VornCoreEnginePort::of(nested).getSecSpid();
    AuthVectorType item = VecType::AUTH_VECTOR_UNUSED;
    bool clear = false;
    {
        const auto guard = main_.lockStore();
        const auto& providers = record->getSpRecordList();
        if (providerIndex < 0 || static_cast<std::size_t>(providerIndex) >= providers.size()) {
            return;
        }
        item = providers[static_cast<std::size_t>(providerIndex)]->getAuthVectorType();
        if (!asked) {
            asked = providers[static_cast<std::size_t>(providerIndex)]->getSpid();
        }
        for (const auto& provider : providers) {
            clear = clear || (provider->getSpid() == asked && provider->getAuthVectorType() == item && lfIndex == pf);
        }
    }
    auto& locks = main_.getTimeLock();
    if (clear && static_cast<std::size_t>(pf) < locks.size() && locks[static_cast<std::size_t>(pf)]) {
        locks[static_cast<std::size_t>(pf)]->clearSpFailureCount();
    }
    if (const auto tmp = main_.getTmpRecordAt(lfIndex)) {
        tmp->confirmLf();
    }
}

void VornLocalFactorUtils::updateLfFromHomeVux() {
    if (!main_.isHomeVux()) {
        return;
    }
    const OptChars spid = main_.getMyHomeVuxSpid();
    const auto url = main_.getMyHomeVuxR3Url();
    try {
        const std::unique_ptr<VornCoreRunPort> nested = main_.newVornCore();
        nested->secondaryVuxCommunication(&nested->getEngine(), url.value_or(""), spid, nullptr, 0, true, false);
    } catch (const std::exception&) {
        return;  // the change goes on with the factors as they are here
    }
    main_.addSxSpid(spid);
}

// ---------------------------------------------------------------- replica-factor acknowledgements

namespace {

bool isFactorRecordType(const VornCoreActionRecord& record) {
    const EOPTypeName type = record.getObjectType();
    return type == EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO || type == EOPTypeName::EOP_TYPE_0_VORN_MGMT;
}

}  // namespace

bool VornLocalFactorUtils::checkRfAck(VornCoreRunEngine& engine) {
    std::vector<OptChars> acknowledged;
    bool found = false;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record || !isFactorRecordType(*record) ||
            record->getAction() != VornObjectMethod::VOM_SYNCHRONIZE_RF_ACK) {
            continue;
        }
        if (!record->isActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR)) {
            unsupported();
        }
        for (std::int32_t j = 0;; ++j) {
            const OptChars spid = record->getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID, j);
            if (!spid) {
                break;
            }
            acknowledged.push_back(spid);
        }
        found = true;
    }
    if (!found) {
        return false;
    }
    const auto replica = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (!replica) {
        unsupported();
    }
    const auto guard = main_.lockStore();
    for (const auto& provider : replica->getSpRecordList()) {
        const bool listed = std::find(acknowledged.begin(), acknowledged.end(), provider->getSpid()) != acknowledged.end();
        if (provider->getAuthVectorType() != VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR || !listed) {
            unsupported();
        }
    }
    return true;
}

bool VornLocalFactorUtils::checkRfSync(VornCoreRunEngine& engine) {
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && isFactorRecordType(*record) &&
            record->getAction() == VornObjectMethod::VOM_SYNCHRONIZE_REPLICA_RF) {
            return true;
        }
    }
    return false;
}

void VornLocalFactorUtils::setRfAckBuffer(VornCoreRunEngine& engine) {
    for (const auto& record : engine.getAllActionOutputRecords()) {
        if (record && record->getAction() == VornObjectMethod::VOM_SYNCHRONIZE_RF_ACK) {
            rfAckBuffer_ = record;
        }
    }
}

void VornLocalFactorUtils::addFromRfAckBuffer(VornCoreRunEngine& engine) {
    for (const auto& record : engine.getAllActionOutputRecords()) {
        if (record && record->getAction() == VornObjectMethod::VOM_SYNCHRONIZE_RF_ACK) {
            return;
        }
    }
    if (!rfAckBuffer_) {
        rfAckBuffer_ = std::make_shared<VornCoreActionRecord>();
    }
    engine.addActionOutputRecord(rfAckBuffer_);
}

// ---------------------------------------------------------------- recovery and removal

VornReturnCode VornLocalFactorUtils::doRecoverPersonalFactor(bool tell, const std::vector<CharArray>& leaveOut) {
    if (!main_.getCurrentLfMemRecord()) {
        unsupported();
    }
    const bool pending = main_.isLfRevocation();
    const std::int64_t time = main_.getLfRevocationTimeStamp();
    const std::string eventId = VornCryptoServices::generateUUID();
    VornCoreRunEngine& engine = main_.getEngine();
    if (!pending) {
        engine.setAsked();
    }
    if (tell) {
        const auto identities = main_.findSpids().value_or(std::vector<VornCoreVuxIdRecord>{});
        const OptChars first = leaveOut.empty() ? OptChars() : OptChars(leaveOut.front());
        std::vector<VornCoreVuxIdRecord> targets;
        for (const auto& identity : identities) {
            if (!(first && identity.getSpid() == first)) {
                targets.push_back(identity);
            }
        }
        if (!targets.empty()) {
            VornCoreActionRecord message;
            if (pending) {
                message.setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
                message.setSyncObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
                message.setAction(VornObjectMethod::VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION);
                message.addActionParameter(ObjParam::VOMP_REMOTE_VUX, main_.getReplicaVuxSpid());
            } else {
                message.setAction(VornObjectMethod::VOM_SYNCHRONIZE_MY_REVOCATION);
            }
            message.addVornTimestampParameter(time);
            message.addActionParameter(ObjParam::VOMP_SYNC_EVENT_ID, eventId);
            message.addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string(VornCoreConstants::CURRENT_VORN_VERSION));
            VornCoreEnginePort::of(engine).setMyRevocation(true);
            engine.getExtObjects().doSynchronizeVornAction(engine, message, targets, 0);
            if (pending) {
                // Servers only the factors know hear of it too.
                std::vector<VornCoreVuxIdRecord> others;
                {
                    const auto guard = main_.lockStore();
                    for (const auto& record : main_.getCurrentLfRecord()) {
                        if (record->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
                            continue;
                        }
                        for (const auto& provider : record->getSpRecordList()) {
                            const OptChars& spid = provider->getSpid();
                            const bool known = std::any_of(targets.begin(), targets.end(), [&](const auto& target) {
                                return target.getSpid() == spid;
                            });
                            if (!known && !(first && spid == first)) {
                                VornCoreVuxIdRecord entry;
                                entry.setSpid(spid);
                                entry.setVuxUrl(provider->getVuxUrl());
                                others.push_back(std::move(entry));
                            }
                        }
                    }
                }
                if (!others.empty()) {
                    engine.getExtObjects().doSynchronizeVornAction(engine, message, others, 2);
                }
            } else {
                for (const auto& identity : identities) {
                    main_.revokeRecord(identity.getSpid());
                }
                removeAllRf();
            }
        }
    }
    for (auto n = static_cast<std::int32_t>(main_.getCurrentLfRecord().size()); n-- > 0;) {
        removeLocalFactorData(n);
    }
    if (!pending) {
        resetLocalReplica();
        main_.setCurrentVornSharedSecret(std::nullopt);
        main_.setCurrentVornSharedSecretId(VornLocalFactorMemRecord::UNSET_ID);
        main_.resetMyHomeVux();
        main_.resetMyHomeVuxGuiUrl();
        main_.clearReplicaVuxSpid();
        main_.syncStore();
        engine.resetAsked();
    }
    return RetCode::VORN_RC_OK;
}

void VornLocalFactorUtils::removeAllRf() {
    if (main_.isEmptyLf() || main_.getCurrentLfRecord().empty()) {
        return;
    }
    const std::int32_t replica = main_.getReplicaFactorIndex();
    if (replica != NOT_FOUND) {
        main_.removeFactorRecord(replica);
    }
}

void VornLocalFactorUtils::removeLocalFactorData(std::int32_t position) {
    auto guard = main_.lockStore();
    const auto memory = main_.getCurrentLfMemRecord();
    if (!memory) {
        unsupported();
    }
    const auto& records = memory->getLFRecord();
    if (position < 0 || static_cast<std::size_t>(position) >= records.size() ||
        position == main_.getReplicaFactorIndex()) {
        return;
    }
    if (const auto tmp = main_.getTmpRecordAt(position)) {
        tmp->resetLocalFactorSecret();
    }
    const std::int32_t alternative = records[static_cast<std::size_t>(position)]->getAlternativeLf();
    // The personal factor takes its comfort factor with it (the one linked after it).
    if (alternative > position && static_cast<std::size_t>(alternative) < records.size()) {
        main_.removeFactorRecord(alternative);
    }
    main_.removeFactorRecord(position);
    guard.unlock();
    main_.syncStore();
}

void VornLocalFactorUtils::removeTheVuxLfs(const OptChars& spid) {
    const auto guard = main_.lockStore();
    const auto records = main_.getCurrentLfRecord();
    const std::int32_t replica = main_.getReplicaFactorIndex();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (static_cast<std::int32_t>(i) == replica) {
            continue;  // the replica factor is revoked, not removed
        }
        const auto& record = records[i];
        auto& providers = record->getSpRecordList();
        providers.erase(std::remove_if(providers.begin(), providers.end(),
                                       [&](const auto& provider) { return provider->getSpid() == spid; }),
                        providers.end());
    }
}

void VornLocalFactorUtils::resetLocalReplica() {
    const auto guard = main_.lockStore();
    const auto memory = main_.getCurrentLfMemRecord();
    if (!memory) {
        unsupported();
    }
    memory->setReplicaVuxSpid(std::nullopt);
    memory->setReplicaType(ReplicaType::REPLICA_TYPE_NONE);
}

// ---------------------------------------------------------------- reference change

namespace {

std::int32_t decimalOf(const OptChars& text) {
    return VornCoreDecimal::parseInt(VornCoreChars::toUtf8(text).value_or(""));
}

// The management object's profile at that server; "unsupported feature" without one.
std::shared_ptr<VornCoreExtObjectProfile> managementProfile(VornCoreIdRecord& record) {
    const std::int32_t k =
        VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT, VornObjectMethod::VOM_INIT, &record);
    auto profile = record.getExtObjectProfile(k);
    if (!profile) {
        unsupported();
    }
    return profile;
}

OptBytes itemLabel(VecType item) {
    const std::string_view text = item.getValue().value_or("");
    return Bytes(text.begin(), text.end());
}

// A new value opened under the current init secret with the server's algorithms; none when it does not open.
OptBytes openNewValue(const SecureBytes& value, const OptBytes& current, const VornCoreExtObjectProfile& profile,
                      VecType item) {
    try {
        return VornCoreMath::getLocalDecryptMessage(
            Bytes(value.view().begin(), value.view().end()), current, profile.getLocalFactorHmacAlgorithm().value_or(""),
            profile.getLocalFactorEncryptionAlgorithm().value_or(""), profile.getLocalFactorEncryptionKeyLength(),
            profile.getLocalFactorCoding().value_or(""), itemLabel(item));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::int32_t VornLocalFactorUtils::getPersonalFactorId(const OptChars& spid) {
    const auto record = main_.getPersonalFactorRecord();
    if (!record) {
        return NOT_FOUND;
    }
    const auto guard = main_.lockStore();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider && provider->getSpid() == spid) {
            return provider->getReferenceId();
        }
    }
    return NOT_FOUND;
}

void VornLocalFactorUtils::doChangeLfReference(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    const std::int32_t applied = getPersonalFactorId(record.getSpid());
    for (const auto& received : engine.getAllActionInputRecords()) {
        if (!received || !received->isActionParameter(ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_VALUE)) {
            continue;
        }
        const auto values = received->getParameters(ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_VALUE);
        const auto ids = received->getParameters(ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_ID);
        const auto types = received->getParameters(ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_TYPE);
        auto copyValue = [](const VornCoreActionParameter& v) {
            const OptBytes& bytes = v.getByteParameterSecondaryValue();
            return bytes ? SecureBytes(std::span<const std::uint8_t>(*bytes)) : SecureBytes();
        };
        for (const auto& p : ids) {
            const std::int32_t n = decimalOf(p->getCharParameterValue());
            const std::int32_t o = decimalOf(p->getCharParameterSecondaryValue());
            if (n == applied) {
                continue;
            }
            for (const auto& t : types) {
                const std::optional<std::string> kind = VornCoreChars::toUtf8(t->getCharParameterValue());
                const VecType k = kind ? AuthVectorType::create(std::string_view(*kind)) : VecType(VecType::AUTH_VECTOR_ITEM_UNKNOWN);
                const std::int32_t m = decimalOf(t->getCharParameterSecondaryValue());
                if (k == VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR && m == o && !personalFactorReferenceChange_) {
                    personalFactorReferenceChange_ = true;
                    personalFactorChange_.newReferenceId = n;
                    for (const auto& v : values) {
                        for (const auto& q : ids) {
                            if (decimalOf(q->getCharParameterValue()) == n &&
                                decimalOf(v->getCharParameterValue()) == decimalOf(q->getCharParameterSecondaryValue())) {
                                personalFactorChange_.replacedReferenceIds.push_back(decimalOf(v->getCharParameterValue()));
                                personalFactorChange_.newReferenceValues.push_back(copyValue(*v));
                            }
                        }
                    }
                }
                auto collect = [&](VecType wanted, bool& flag, ReferenceChange& change) {
                    if (k != wanted || m != n || flag) {
                        return;
                    }
                    flag = true;
                    change.newReferenceId = n;
                    for (const auto& v : values) {
                        if (decimalOf(v->getCharParameterValue()) == n) {
                            change.replacedReferenceIds.push_back(o);
                            change.newReferenceValues.push_back(copyValue(*v));
                        }
                    }
                };
                collect(VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR, comfortFactorReferenceChange_, comfortFactorChange_);
                collect(VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR, replicaFactorReferenceChange_, replicaFactorChange_);
            }
        }
    }
}

VornReturnCode VornLocalFactorUtils::doLfReferenceChange(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                         std::int32_t lfIndex, std::int32_t referenceId,
                                                         const VornLocalFactorExchange& entry, const OptBytes& value) {
    // Only a value that is to be opened needs the server's algorithms.
    std::shared_ptr<VornCoreExtObjectProfile> profile;
    auto serverProfile = [&]() -> const VornCoreExtObjectProfile& {
        if (!profile) {
            profile = managementProfile(record);
        }
        return *profile;
    };
    const VornLocalSecurityProfile& local = main_.getLocalSecurityProfile();
    const auto factor = main_.getLfRecordAt(lfIndex);
    VornCoreRunEngine& runEngine = engine.getVornCore().getEngine();
    auto prove = [&](bool flag, const ReferenceChange& change, VecType newItem, VecType storedItem, bool keepDecoy) {
        if (!flag) {
            return;
        }
        for (std::size_t i = 0; i < change.replacedReferenceIds.size(); ++i) {
            if (change.replacedReferenceIds[i] != referenceId) {
                continue;
            }
            WipedBytes init(openNewValue(change.newReferenceValues[i], value, serverProfile(), newItem));
            const bool opened = init.value.has_value();
            if (!opened) {
                // Whatever was entered, the server sees bytes and decides.
                const std::int32_t keyBits = serverProfile().getLocalFactorEncryptionKeyLength();
                init.value = VornCoreMath::getSpareLocalDecryptMessage(keyBits / 8);
            }
            main_.prepareLfVerification(runEngine, newItem, init.value, change.newReferenceId);
            // A comfort factor keeps its decoy pending like any new reference, so what is stored does not
            // tell whether the value opened; only the server's "OK" ever makes a pending reference current.
            if (!factor || (!opened && !keepDecoy)) {
                continue;
            }
            const OptBytes pending = VornCoreMath::getLocalEncryptMessage(
                init.value, entry.getLocalFactorSecret(), local.getAuthVectorLocalEncryptionHmacAlgorithm(),
                local.getAuthVectorLocalEncryptionAlgorithm(), local.getAuthVectorLocalEncryptionKeyLength(),
                local.getLocalFactorCoding(), utf8(factor->getLfId()));
            const auto guard = main_.lockStore();
            if (const auto provider = factor->getSpRecordBySpid(record.getSpid(), storedItem)) {
                provider->setNewReferenceAuthValue(pending);
                provider->setNewReferenceId(change.newReferenceId);
            }
        }
    };
    prove(personalFactorReferenceChange_, personalFactorChange_, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR,
          VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, false);
    prove(comfortFactorReferenceChange_, comfortFactorChange_, VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR,
          VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR, true);
    return RetCode::VORN_RC_UNKNOWN;
}

void VornLocalFactorUtils::doRfReferenceChange(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    if (!replicaFactorReferenceChange_) {
        return;
    }
    const std::int32_t rf = main_.getReplicaFactorIndex();
    const auto factor = main_.getLfRecordAt(rf);
    if (!factor) {
        return;
    }
    std::shared_ptr<VornLocalFactorProviderRecord> provider;
    {
        const auto guard = main_.lockStore();
        provider = factor->getSpRecordBySpid(record.getSpid(), VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
    }
    if (!provider) {
        return;  // no replica reference at this server to renew
    }
    const std::int32_t current = provider->getReferenceId();
    WipedBytes currentValue(main_.getReferenceValue(rf, record.getSpid()));
    const auto profile = managementProfile(record);
    const ReferenceChange& change = replicaFactorChange_;
    for (std::size_t i = 0; i < change.replacedReferenceIds.size(); ++i) {
        if (change.replacedReferenceIds[i] != current) {
            continue;
        }
        WipedBytes init(openNewValue(change.newReferenceValues[i], currentValue.value, *profile,
                                     VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR));
        if (!init.value) {
            unsupported();
        }
        main_.prepareLfVerification(engine, VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR, init.value, change.newReferenceId);
        const auto guard = main_.lockStore();
        provider->setNewReferenceAuthValue(init.value);
        provider->setNewReferenceId(change.newReferenceId);
    }
}

void VornLocalFactorUtils::confirmRfChangeSuccess(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    if (!main_.isAnyLf() || !replicaFactorReferenceChange_) {
        return;
    }
    const auto factor = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (!factor) {
        return;
    }
    const auto answer = VornCoreEnginePort::of(engine).getActionInputRecord();
    if (!answer || !answer->isActionParameter(ObjParam::VO_PROF_LF_NEW_REFERENCE_STATUS) ||
        answer->getExtObjectStatus(ObjParam::VO_PROF_LF_NEW_REFERENCE_STATUS) != RetCode::VORN_RC_OK) {
        return;
    }
    const auto guard = main_.lockStore();
    const auto provider = factor->getSpRecordBySpid(record.getSpid(), VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
    if (!provider || !provider->getNewReferenceAuthValue()) {
        return;
    }
    provider->setReferenceAuthValue(provider->getNewReferenceAuthValue());
    provider->setReferenceId(provider->getNewReferenceId());
    provider->setNewReferenceAuthValue(std::nullopt);
    provider->setNewReferenceId(NOT_FOUND);
    provider->setNewReferenceTimeStamp(VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis());
}

}  // namespace vorn
