// VornCoreAuthProtocol: the init exchange (re-init under its own step label) and the references an init sets up.
#include "core/protocol/VornCoreAuthProtocol.h"

#include "core/protocol/VornCoreAuthProtocolInternal.h"
#include "core/run/VornCoreEngine.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {

using namespace auth_method4_detail;

// ------------------------------------------------------------------ init

VornCoreAuthProtocol::Request VornCoreAuthProtocol::ii1(const VornCoreSecurityProfile* outputProfile,
                                                     const VornCoreSecurityProfile& finalProfile,
                                                     const KELMARresponse& response) {
    const Ii1Type& ii1 = required(response.getIi1());
    decryptCounter_ = 0;
    encryptCounter_ = 0;
    displayIconSp_ = R5.doVornSpDisplayIcon(ii1.getDisplayIconSp());
    displayNameSp_ = R5.doVornSpDisplayName(ii1.getDisplayNameSp());
    auto part = std::make_shared<Ii1RType>();
    part->setStatusVorn(R5.doR5StatusVORN(VornReturnCode::VORN_RC_OK));
    part->setSPar(R5.doR5SecurityParam(outputProfile, outVersion()));
    switch (finalProfile.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            openingValue(finalProfile);
            part->setRs2(R5.doR5Rs(rs_));
            if (VornCoreMath::isKeyAgreement(finalProfile)) {
                const OptBytes serverKey = R5.doVornPubKey(ii1.getDhpuk1().get());
                auto step2 = VornCoreMath::answerKeyAgreement(required(serverKey), finalProfile);
                SecureBytes::replace(dhSecret_, step2.getSecretKey());
                part->setDhpuk2(R5.doR5PubKey(step2.getPubKey()));
            }
            break;
        case APTypeName::AP_5_UKP2:
            openingValue(finalProfile);
            part->setDhpuk1(R5.doR5PubKey(dhPublicKey_));
            break;
        case APTypeName::AP_6_UKP3:
            openingValue(finalProfile);
            part->setDhpuk1(R5.doR5PubKey(commitEncoded_));
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    if (outVersion() >= 7) {
        part->setVornInputType(R5.doR5VornInputType(engine_.getVornCore().getInputType()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIi1R(std::move(part));
    return request;
}

void VornCoreAuthProtocol::ii2check(const VornCoreSecurityProfile& p, const KELMARresponse& response,
                                   std::string_view label) {
    const Ii2Type& ii2 = required(response.getIi2());
    const std::int32_t version = outVersion();
    // The parameters at init stay here: there is no record to open them with yet.
    VornCoreEngine::EncryptedParameters received;
    ServerStepPart part = ServerStepPart::of(ii2);
    part.initServerKey = ii2.getSppuk().get();
    VornCoreUkpY& y = openServerStep(primaryKeys(), part, {label, p, version, version >= 10, nullptr, &received});
    uidSp_ = R5.doVornUidSP(ii2.getUidSp());
    clientY_.emplace();
    y.updateStatus(R5.doVornStatusSP(ii2.getStatusSp()), p);
    y.update(R5.doVornSpId(ii2.getSpId()), p);
    if (version >= 10) {
        y.update(engine_.getInpSecProf().get(), p);
    } else {
        y.updateLegacyOfferedProfile(engine_.getInpSecProf().get(), p);
    }
    y.update(uidSp_);
    const OptBytes serverKey = R5.doVornPubKey(ii2.getSppuk().get());
    y.update(serverKey);
    feedEntropy(serverKey);
    y.update(displayNameSp_, p);
    y.update(displayIconSp_);
    if (version >= 10) {
        y.update(received);
    }
    const OptBytes ex = R5.doVornEnX(ii2.getEX());
    appendVariant(primaryKeys(), y, ex, p.getMethodIndex());
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            if (!VornCoreMath::doInitUkpVerify(y.getY(), R5.doVornSignedItem(ii2.getSY()), dhSecret_, p)) {
                throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR));
            }
            SecureBytes::replace(sessionKey_, p.getMethodIndex() == APTypeName::AP_4_UKP
                                                  ? VornCoreMath::doInitDecryptMessage(ex, dhSecret_, p)
                                                  : dhSecret_);
            break;
        case APTypeName::AP_6_UKP3:
            if (!VornCoreMath::schnorrSigVerify(schnorrE_, required(kdf_->getT_v()), y.getY(), p)) {
                throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
            }
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    feedEntropy(sessionKey_);
    if (version >= 10 && !received.empty()) {
        VornCoreIdRecord temporary;
        temporary.setsProf(std::make_shared<VornCoreSecurityProfile>(p));
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(received, temporary));
    }
    engine_.setPrimarySessionKey(sessionKey_);
}

VornCoreAuthProtocol::Request VornCoreAuthProtocol::ii2(const VornCoreSecurityProfile& p, VornCoreIdRecord& record,
                                                     const KELMARresponse& response, std::string_view label) {
    const Ii2Type& ii2 = required(response.getIi2());
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    OptBytes serverPart = VornCoreMath::doInitDecryptMessage(uidSp_, dhSecret_, p);
    record.initLACIdRecord(p, required(serverPart), R5.doVornSpId(ii2.getSpId()), R5.doVornPubKey(ii2.getSppuk().get()),
                           engine_.getIndex(), core.getVuxUrl(), core.getMemory());
    wipe(serverPart);
    if (version >= 4) {
        initAnticopy(record);
        if (version <= 5) {
            newHwCheckReference(record);
        }
    }
    std::optional<VornCoreEncryptedVornManagementRecord> management;
    if (version >= 3) {
        vornMgmt_ = record.getVornMgmt() ? record.getVornMgmt() : std::make_shared<VornCoreVornManagementRecord>();
        vornMgmt_->doVornIdUpdate(core.getIO().getVornId().get());
        management = encryptMgmtVorn(*vornMgmt_, record);
    }
    if (version >= 6) {
        encipherOutputParameters(record);
    }
    if (version >= 10 && engine_.getValuePK()) {
        engine_.prepareLocalLinkAntiAttack(&record, engine_.getValuePK(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK,
                                           version);
    }
    engine_.prepareBinding(record);
    const AuthVectors vectors = replyVectors(profileOf(record));
    const OptBytes encryptedUid = VornCoreMath::doInitEncryptMessage(record.getUidp(), dhSecret_, p);

    VornCoreUkpY& z = *clientY_;
    z.update(label, p);
    z.update(core.getAuthId());
    z.updateStatus(VornReturnCode::VORN_RC_OK, p);
    z.update(record.getSpid(), p);
    z.update(encryptedUid);
    if (version >= 10) {
        z.update(engine_.getOutputSecProf().get(), p);
    } else {
        z.updateLegacyClientProfile(engine_.getOutputSecProf().get(), p, engine_.getLocalFactorMain());
    }
    z.update(record.getUidEnPublicKey());
    if (version >= 3) {
        z.update(management ? &*management : nullptr);
        z.updateInputType(core.getInputType(), p);
        if (version >= 6) {
            z.update(engine_.getOutputEncryptedParameters());
        }
        z.update(&vectors, profileOf(record));
    }
    appendVariant(primaryKeys(), z, R5.doVornEnX(ii2.getEX()), p.getMethodIndex());
    z.update(R5.doVornSignedItem(ii2.getSY()));

    auto part = std::make_shared<Ii2RType>();
    if (version >= 3) {
        part->setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
        if (version >= 6) {
            part->setExtObject(outputParametersElement(version));
        }
        putVectorItems(*part, vectors, version);
    }
    part->setStatusVorn(R5.doR5StatusVORN(VornReturnCode::VORN_RC_OK));
    part->setUidVorn(R5.doR5Uid(encryptedUid));
    part->setUipk(R5.doR5PubKey(record.getUidEnPublicKey()));
    signedZ_ = VornCoreMath::doInitUkpSign(z.getY(), dhSecret_, p);
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIi2R(std::move(part));
    return request;
}

bool VornCoreAuthProtocol::ii3(const VornCoreSecurityProfile& p, VornCoreIdRecord& record, VornCoreRunPort& core,
                              const KELMARresponse& response) {
    const Ii3Type& ii3 = required(response.getIi3());
    const std::int32_t version = outVersion();
    if (!serverY_) {
        unsupported();
    }
    if (version >= 6 && ii3.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(ii3.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    VornCoreUkpY& y = *serverY_;
    if (version >= 6) {
        y.updateStatus(R5.doVornStatusSP(ii3.getReturnStatus()), p);
    }
    y.updateStatus(R5.doVornStatusSP(ii3.getStatusSp()), p);
    if (ii3.getVornReturnName()) {
        const OptChars name = R5.doVornReturnName(ii3.getVornReturnName());
        y.update(name, profileOf(record));
        core.setVornReturnName(name);
    }
    if (version >= 6) {
        y.update(engine_.getInputEncryptedParameters());
    }
    y.update(signedZ_);
    if (!VornCoreMath::doInitUkpVerify(y.getY(), R5.doVornSignedItem(ii3.getSY()), dhSecret_, p)) {
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR));
    }
    record.setVornMgmt(vornMgmt_);
    return true;
}

VornCoreAuthProtocol::Request VornCoreAuthProtocol::ii3r(VornCoreIdRecord& record, const KELMARresponse& response,
                                                      std::string_view label) {
    const Ii3Type& ii3 = required(response.getIi3());
    const std::int32_t version = outVersion();
    if (!clientY_) {
        unsupported();
    }
    const VornCoreSecurityProfile& p = profileOf(record);
    const VornReturnCode status = engine_.getStatusVorn();
    encipherOutputParameters(record);
    const AuthVectors vectors = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.update(label, p);
    z.update(engine_.getVornCore().getAuthId());
    z.updateStatus(status, p);
    z.update(engine_.getOutputEncryptedParameters());
    z.update(&vectors, p);
    z.update(R5.doVornSignedItem(ii3.getSY()));
    auto part = std::make_shared<Ii3RType>();
    part->setExtObject(outputParametersElement(version));
    putVectorItems(*part, vectors, version);
    part->setStatusVorn(R5.doR5StatusVORN(status));
    signedZ_ = record.doUkpSign(z.getY());
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIi3R(std::move(part));
    return request;
}

void VornCoreAuthProtocol::initAnticopy(VornCoreIdRecord& record) {
    const VornCoreSecurityProfile& p = profileOf(record);
    for (std::int32_t round = 0; round < p.getAnticopyVectorLength(); ++round) {
        engine_.cleanInputAuthVector();
        Bytes key = VornCoreMath::doUkpAnticopyKey(sessionKey_, p, round);
        engine_.prepareAnticopy(record, key);
        SecureBytes::wipe(key);
        engine_.anticopyIsPrepared(record.getSpid());
    }
}

void VornCoreAuthProtocol::newHwCheckReference(VornCoreIdRecord& record) {
    record.getHwCheckBuffer().clear();
    VornCoreRunPort& core = engine_.getVornCore();
    const OptBytes hwIdentification = core.getIO().getHwIdentification(0);
    OptBytes value;
    if (outVersion() > 5 || core.getSecondaryOutVersion() >= 6) {
        // An identity without a management object takes the object's default
        // protection of local references.
        const std::int32_t m = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                           VornObjectMethod::VOM_INIT, &record);
        auto profile = record.getExtObjectProfile(m);
        if (!profile) {
            profile = std::make_shared<VornCoreExtObjectProfile>();
        }
        Bytes reference = getNewHwLocalReference(record);
        value = VornCoreMath::getLocalEncryptMessage(
            reference, hwIdentification, profile->getOffLineReferenceHmacAlgorithmName().value_or(""),
            profile->getOffLineLocalEncryptionAlgorithm().value_or(""), profile->getOffLineLocalEncryptionKeyLength(),
            profile->getOffLineReferenceCodingName().value_or(""), VornCoreEngine::hwCheckLabel());
        SecureBytes::wipe(reference);
    } else {
        const VornCoreLocalSecurityProfile& local = engine_.getLocalFactorMain().getLocalSecurityProfile();
        value = VornCoreMath::getLocalEncryptMessage(
            sessionKey_, hwIdentification, local.getAuthVectorLocalEncryptionHmacAlgorithm(),
            local.getAuthVectorLocalHwEncryptionAlgorithm(), local.getAuthVectorLocalEncryptionKeyLength(),
            local.getLocalFactorCoding(), VornCoreEngine::hwCheckLabel());
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setAuthValue(std::move(value));
    vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK);
    vector->setSecondaryIndex(0);
    record.getHwCheckBuffer().push_back(std::move(vector));
}

}  // namespace vorn
