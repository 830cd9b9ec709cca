// VornCoreAuthProtocol: the secondary exchange, with its own keys, counters and version.
#include "core/protocol/VornCoreAuthProtocol.h"

#include "core/protocol/VornCoreAuthProtocolInternal.h"
#include "core/run/VornCoreEngine.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/bytes/SecureBytes.h"

namespace vorn {

using namespace auth_method4_detail;

// ------------------------------------------------------------------ secondary exchange

std::int32_t VornCoreAuthProtocol::secondaryVersion() const { return engine_.getVornCore().getSecondaryOutVersion(); }

VornCoreAuthProtocol::Request VornCoreAuthProtocol::sx1r(const VornCoreIdRecord& record) {
    const VornCoreSecurityProfile& p = profileOf(record);
    secDecryptCounter_ = 0;
    secEncryptCounter_ = 0;
    secFailuresAtStart_ = checkErrorCount_;
    const VornReturnCode status = record.getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_REVOKED
                                      ? VornReturnCode::VORN_RC_PIR
                                      : VornReturnCode::VORN_RC_OK;
    auto part = std::make_shared<Sx2Type>();
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            wipe(secRs_);
            secRs_ = VornCoreMath::getNewRs(p);
            part->setRs2(R5.doR5Rs(secRs_));
            break;
        case APTypeName::AP_5_UKP2: {
            auto step1 = VornCoreMath::startKeyAgreement(p);
            secKeyAgree_ = step1.getKeyAgree();
            secDhPublicKey_ = step1.getPubKey();
            part->setDhpuk1(R5.doR5PubKey(secDhPublicKey_));
            secRs_.reset();
            break;
        }
        case APTypeName::AP_6_UKP3:
            secVornCommit_ = VornCoreMath::genVornCommit(p);
            secCommitEncoded_ = required(secVornCommit_->getVornCommit()).getEncoded();
            part->setVornCommit(R5.doR5Rs(secCommitEncoded_));
            secRs_.reset();
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setSx2(std::move(part));
    return request;
}

void VornCoreAuthProtocol::sx2rCheck(VornCoreIdRecord& record, const KELMARresponse& response, std::string_view label) {
    const Sx2RType& sx2r = required(response.getSx2R());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = secondaryVersion();
    const StepKeys keys = secondaryKeys();
    VornCoreUkpY& y = openServerStep(keys, ServerStepPart::of(sx2r), {label, p, version, version > 7, &record});
    secClientY_.emplace();
    y.update(R5.doVornSpId(sx2r.getSpId()), p);
    y.update(record.getUid());
    if (version > 7) {
        const auto received = R5.doVornEncryptedAction(sx2r.getExtObject().get(), version);
        if (received) {
            y.update(*received);
        }
    }
    const OptBytes ex = R5.doVornEnX(sx2r.getEX());
    appendVariant(keys, y, ex, p.getMethodIndex());
    requireStepProof(keys, record, y, sx2r.getSY());
    takeSessionKey(keys, record, ex);
    if (version > 7 && sx2r.getExtObject()) {
        engine_.setAllActionInputRecords(
            engine_.secMultiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
    engine_.setPrimarySessionKey(secSessionKey_);
}

VornCoreAuthProtocol::Request VornCoreAuthProtocol::sx2r(VornCoreIdRecord& record, const KELMARresponse& response,
                                                      std::string_view label, bool dynamicAnticopy) {
    const Sx2RType& sx2r = required(response.getSx2R());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = secondaryVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!secClientY_) {
        unsupported();
    }
    const VornReturnCode status = engine_.getStatusVorn();
    auto part = std::make_shared<Sx3Type>();
    if (version >= 5) {
        // A key that is not genuine never advances the stored anti-copy values.
        if (dynamicAnticopy) {
            if (!secondaryCheckFailed()) {
                advanceAnticopy(record, secSessionKey_);
            }
        } else {
            engine_.getActionOutputRecord().addActionParameter(VornObjectParameter::VOMP_NO_DYNAMIC_ANTICOPY);
        }
    }
    if (version >= 10 && engine_.getValueK()) {
        engine_.prepareLocalLinkAntiAttack(&record, engine_.getValueK(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                           version);
    }
    if (version >= 10) {
        engine_.prepareRfVerification(record);
    }
    const AuthVectors vectors = secVectorAuthentication(&engine_.getInputAuthVector(), p).value_or(AuthVectors());
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.secMultiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    VornCoreUkpY& z = *secClientY_;
    z.update(label, p);
    z.update(core.getAuthId2());
    z.updateStatus(status, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    z.update(secRs_);
    z.update(engine_.getOutputEncryptedParameters());
    if (version >= 5) {
        z.update(&vectors, p);
    }
    closeVariant(secondaryKeys(), z, sx2r.getEX(), p.getMethodIndex(), nullptr, true);
    z.update(R5.doVornSignedItem(sx2r.getSY()));
    part->setExtObject(outputParametersElement(version));
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    secSignedZ_ = signReply(record, z.getY(), secVornCommit_);
    part->setSZ(R5.doR5SignedZ(secSignedZ_));
    if (version >= 5) {
        putVectorItems(*part, vectors, version);
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setSx3(std::move(part));
    return request;
}

void VornCoreAuthProtocol::sx3r(VornCoreIdRecord& record, VornCoreRunPort& core, const KELMARresponse& response) {
    const Sx3RType& sx3r = required(response.getSx3R());
    profileOf(record);
    const std::int32_t version = secondaryVersion();
    if (!secServerY_) {
        unsupported();
    }
    if (sx3r.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(sx3r.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    VornCoreUkpY& y = *secServerY_;
    y.update(engine_.getInputEncryptedParameters());
    y.update(secSignedZ_);
    const OptBytes sY = R5.doVornSignedItem(sx3r.getSY());
    requireProof([&] { return record.doUkpVerify(y.getY(), sY); });
    // Under a session key that is not genuine nothing the server sent can be read.
    if (!engine_.isInputEncryptedEmpty() && !secondaryCheckFailed()) {
        engine_.setAllActionInputRecords(
            engine_.secMultiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
    generateSecondaryResultKeys(record, core);
}

void VornCoreAuthProtocol::generateSecondaryResultKeys(const VornCoreIdRecord& record, VornCoreRunPort& core) {
    const VornCoreSecurityProfile& p = profileOf(record);
    // A key derived from a session key that is not genuine is never handed out.
    if (p.getAuthKeyLength() > 0 && !secondaryCheckFailed()) {
        Bytes key = VornCoreMath::doUkpAuthKey(secSessionKey_, p);
        core.setSecAuthKey(key);
        SecureBytes::wipe(key);
    }
}

VornCoreAuthProtocol::Request VornCoreAuthProtocol::sxw(VornCoreIdRecord& record, const KELMARresponse& previous) {
    const SxwrType& last = required(previous.getSxwr());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = secondaryVersion();
    if (!secClientY_) {
        unsupported();
    }
    auto request = std::make_shared<KELMARrequest>();
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.secMultiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    const AuthVectors vectors = secVectorAuthentication(&engine_.getInputAuthVector(), p).value_or(AuthVectors());
    auto part = std::make_shared<SxwType>();
    secSignedZ_ = signWaitRound(secClientY_, record, vectors, version >= 5, R5.doVornSignedItem(last.getSY()));
    part->setSZ(R5.doR5SignedZ(secSignedZ_));
    part->setExtObject(outputParametersElement(version));
    // From version 3 the vectors travel; only from 5 are they signed.
    if (version >= 3) {
        putVectorItems(*part, vectors, version);
    }
    part->setStatusVorn(R5.doR5StatusVORN(engine_.getStatusVorn()));
    request->setSxw(std::move(part));
    return request;
}

void VornCoreAuthProtocol::sxwrCheck(VornCoreIdRecord& record, const KELMARresponse& response) {
    SxwrType& sxwr = const_cast<SxwrType&>(required(response.getSxwr()));
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = secondaryVersion();
    if (!secServerY_) {
        unsupported();
    }
    if (sxwr.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(sxwr.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    const AuthVectors received = receivedVectors(sxwr.getAuthenticationVector(), version);
    // A wait answer without a status signs none.
    checkWaitAnswer(secServerY_, record, sxwr.getStatusSp() ? &sxwr.getStatusSp() : nullptr, received, version > 4,
                    secSignedZ_, sxwr.getSY());
    engine_.setAuthVectorResult(secVectorAuthenticationEvaluation(received, &engine_.getReferenceAuthVector(), p));
    if (!engine_.isInputEncryptedEmpty() && !secondaryCheckFailed()) {
        engine_.setAllActionInputRecords(
            engine_.secMultiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
}

std::optional<VornCoreAuthProtocol::AuthVectors> VornCoreAuthProtocol::secVectorAuthentication(
    const AuthVectors* vectors, const VornCoreSecurityProfile& profile) const {
    if (vectors == nullptr) {
        return std::nullopt;
    }
    AuthVectors out;
    for (const auto& in : *vectors) {
        auto v = std::make_shared<VornCoreAuthVector>();
        v->setType(in->getType());
        v->setSecondaryIndex(in->getSecondaryIndex());
        v->setAuthValue(VornCoreMath::doSessionUkpSign(in->getAuthValue(), secSessionKey_, profile));
        out.push_back(std::move(v));
    }
    return out;
}

std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>>
VornCoreAuthProtocol::secVectorAuthenticationEvaluation(const AuthVectors& received, const AuthVectors* reference,
                                                       const VornCoreSecurityProfile& profile) const {
    return evaluate(received, reference, profile, secSessionKey_);
}

}  // namespace vorn
