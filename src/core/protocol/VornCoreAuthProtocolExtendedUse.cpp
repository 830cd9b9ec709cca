// VornCoreAuthProtocol: the extended use, its wait rounds and the evaluation of the answered reference vectors.
#include "core/protocol/VornCoreAuthProtocol.h"

#include "core/protocol/VornCoreAuthProtocolInternal.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "foundation/bytes/SecureBytes.h"

namespace vorn {

using namespace auth_method4_detail;

// ------------------------------------------------------------------ extended use and wait rounds

void VornCoreAuthProtocol::xu2check(VornCoreIdRecord& record, const KELMARresponse& response, bool anticopyRequested) {
    const Xu2Type& xu2 = required(response.getXu2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreUkpY& y = openServerStep(primaryKeys(), ServerStepPart::of(xu2), {"XU", p, version, true, &record});
    clientY_.emplace();
    y.update(R5.doVornSpId(xu2.getSpId()), p);
    y.update(record.getUid());
    y.update(engine_.getInputEncryptedParameters());
    const OptBytes ex = R5.doVornEnX(xu2.getEX());
    appendVariant(primaryKeys(), y, ex, p.getMethodIndex());
    requireProof([&] {
        return p.getMethodIndex() == APTypeName::AP_6_UKP3
                   ? record.doUkpVerifyFINAL(y.getY(), required(schnorrE_), required(kdf_))
                   : record.doUkpVerify(y.getY(), R5.doVornSignedItem(xu2.getSY()));
    });
    const std::int32_t failuresBefore = checkErrorCount_;
    takeSessionKey(record, ex);
    if (!engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
    // A session key that is not genuine never advances the stored anti-copy values.
    if (version >= 4 && anticopyRequested && checkErrorCount_ == failuresBefore) {
        Bytes key = VornCoreMath::doUkpAnticopyKey(sessionKey_, p);
        engine_.prepareAnticopy(record, key);
        SecureBytes::wipe(key);
        engine_.anticopyIsPrepared(record.getSpid());
    }
    engine_.setPrimarySessionKey(sessionKey_);
}

std::shared_ptr<Xu2RType> VornCoreAuthProtocol::xu2(VornCoreIdRecord& record, const KELMARresponse& response,
                                                  VornObjectMethod oMethod) {
    const Xu2Type& xu2 = required(response.getXu2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!clientY_) {
        unsupported();
    }
    const VornReturnCode status = VornReturnCode::VORN_RC_OK;
    auto part = std::make_shared<Xu2RType>();
    if (version >= 10) {
        engine_.prepareRfVerification(record);
    }
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    std::optional<VornCoreEncryptedVornManagementRecord> management;
    if (version >= 3) {
        vornMgmt_.reset();
        const auto vornId = core.getIO().getVornId();
        if (VornCoreMath::isVornIdChanged(vornId.get(), record)) {
            vornMgmt_ = record.getVornMgmt() ? record.getVornMgmt() : std::make_shared<VornCoreVornManagementRecord>();
            vornMgmt_->doVornIdUpdate(vornId.get());
            management = encryptMgmtVorn(*vornMgmt_, record);
        }
    }
    signedAuthVectors_ = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.update("XU", p);
    z.update(core.getAuthId());
    z.updateStatus(status, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    z.update(engine_.getOutputEncryptedParameters());
    if (oMethod == VornObjectMethod::VOM_READ) {
        // A read that names no object lists the names of all the identity's objects.
        const auto input = engine_.getActionInputRecord();
        if (!input || input->isClearEmpty() || !input->isActionParameter(VornObjectParameter::VO_PAR_OBJECT_NAME)) {
            for (std::int32_t i = 0; i <= record.getLastExtObjectIndex(); ++i) {
                const auto object = record.getExtObjectRecord(i);
                const OptChars name = object ? object->getObjectName() : OptChars();
                z.update(name, p);
                if (auto wire = R5.doR5ExtObjectName(name)) {
                    part->getExtObjectName().push_back(std::move(*wire));
                }
            }
        }
    }
    if (version >= 3) {
        z.update(management ? &*management : nullptr);
        z.updateInputType(core.getInputType(), p);
        z.update(&signedAuthVectors_, p);
    }
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            z.update(rs_).update(R5.doVornEnX(xu2.getEX()));
            break;
        case APTypeName::AP_5_UKP2:
            z.update(dhPublicKey_).update(serverDhPublicKey_).update(dhSecret_);
            break;
        case APTypeName::AP_6_UKP3:
            z.update(commitEncoded_).update(schnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    z.update(R5.doVornSignedItem(xu2.getSY()));
    if (version >= 3) {
        part->setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
        for (const auto& v : signedAuthVectors_) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    if (!engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            signedZ_ = record.doUkpSign(z.getY());
            break;
        case APTypeName::AP_6_UKP3: {
            const auto proof = record.doSchnorrVornProof(z.getY(), required(required(vornCommit_).getR()));
            signedZ_ = required(proof.getS()).toByteArray();
            break;
        }
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    part->setSZ(R5.doR5SignedZ(signedZ_));
    return part;
}

std::shared_ptr<XuwType> VornCoreAuthProtocol::xuw(VornCoreIdRecord& record, const KELMARresponse& response) {
    const XuwrType& xuwr = required(response.getXuwr());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    if (!clientY_) {
        unsupported();
    }
    auto part = std::make_shared<XuwType>();
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    AuthVectors vectors;
    if (!engine_.getInputAuthVector().empty()) {
        vectors = *doVectorAuthentication(&engine_.getInputAuthVector(), p);
    }
    VornCoreUkpY round;
    round.updateStatus(engine_.getStatusVorn(), p);
    round.update(engine_.getOutputEncryptedParameters());
    if (version >= 3) {
        round.update(&vectors, p);
    }
    round.update(R5.doVornSignedItem(xuwr.getSY()));
    clientY_->update(round.getY());
    signedZ_ = record.doUkpSign(clientY_->getY());
    part->setSZ(R5.doR5SignedZ(signedZ_));
    if (!engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    if (version >= 3) {
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    part->setStatusVorn(R5.doR5StatusVORN(engine_.getStatusVorn()));
    // The next round's transcript starts with this one's fields.
    clientY_.emplace();
    clientY_->update(round.getY());
    return part;
}

void VornCoreAuthProtocol::xuwrCheck(VornCoreIdRecord& record, const KELMARresponse& response) {
    XuwrType& xuwr = const_cast<XuwrType&>(required(response.getXuwr()));
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    if (!serverY_) {
        unsupported();
    }
    if (xuwr.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(xuwr.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    AuthVectors received;
    for (const auto& item : xuwr.getAuthenticationVector()) {
        if (auto v = R5.doVornAuthVectorItem(item.get(), version)) {
            received.push_back(std::move(v));
        }
    }
    VornCoreUkpY round;
    round.updateStatus(R5.doVornStatusSP(xuwr.getStatusSp()), p);
    round.update(engine_.getInputEncryptedParameters());
    if (version >= 5) {
        round.update(&received, p);
    }
    round.update(signedZ_);
    serverY_->update(round.getY());
    const OptBytes sY = R5.doVornSignedItem(xuwr.getSY());
    requireProof([&] { return record.doUkpVerify(serverY_->getY(), sY); });
    serverY_.emplace();
    serverY_->update(round.getY());
    engine_.setAuthVectorResult(doVectorAuthenticationEvaluation(received, &engine_.getReferenceAuthVector(), p));
    if (!engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
}

std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>>
VornCoreAuthProtocol::doVectorAuthenticationEvaluation(const AuthVectors& received, const AuthVectors* reference,
                                                      const VornCoreSecurityProfile& profile) const {
    return evaluate(received, reference, profile, sessionKey_);
}

}  // namespace vorn
