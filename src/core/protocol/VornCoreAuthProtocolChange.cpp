// VornCoreAuthProtocol: the change and re-change exchanges, with the new keys' proofs.
#include "core/protocol/VornCoreAuthProtocol.h"

#include "core/protocol/VornCoreAuthProtocolInternal.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "crypto/ProtocolLabels.h"
#include "foundation/bytes/SecureBytes.h"

namespace vorn {

using namespace auth_method4_detail;

// ------------------------------------------------------------------ change and re-change

VornCoreAuthProtocol::Request VornCoreAuthProtocol::ic1(const VornCoreIdRecord& oldRecord,
                                                     const VornCoreSecurityProfile* outputProfile,
                                                     const VornCoreSecurityProfile& newProfile) {
    const VornCoreSecurityProfile& p = profileOf(oldRecord);
    decryptCounter_ = 0;
    encryptCounter_ = 0;
    const VornReturnCode status = oldRecord.getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_REVOKED
                                      ? VornReturnCode::VORN_RC_PIR
                                      : VornReturnCode::VORN_RC_OK;
    auto part = std::make_shared<Ic1RType>();
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setSParn(R5.doR5SecurityParam(outputProfile, outVersion()));
    part->setUid(R5.doR5Uid(oldRecord.getUid()));
    openingValue(p);
    putOpeningValue(*part, p.getMethodIndex());
    newVornCommit_.reset();
    newCommitEncoded_.reset();
    switch (newProfile.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            break;
        case APTypeName::AP_6_UKP3:
            newVornCommit_ = VornCoreMath::genVornCommit(newProfile);
            newCommitEncoded_ = required(newVornCommit_->getVornCommit()).getEncoded();
            part->setNewVornCommit(R5.doR5Rs(newCommitEncoded_));
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    if (outVersion() >= 7) {
        part->setVornInputType(R5.doR5VornInputType(engine_.getVornCore().getInputType()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIc1R(std::move(part));
    return request;
}

VornReturnCode VornCoreAuthProtocol::ic2check(VornCoreIdRecord& oldRecord, VornCoreIdRecord& newRecord,
                                             const VornCoreSecurityProfile& newProfile,
                                             const KELMARresponse& response, std::string_view label) {
    const Ic2Type& ic2 = required(response.getIc2());
    const VornCoreSecurityProfile& p = profileOf(oldRecord);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    displayIconSp_ = R5.doVornSpDisplayIcon(ic2.getDisplayIconSp());
    displayNameSp_ = R5.doVornSpDisplayName(ic2.getDisplayNameSp());
    // The new key's E is read before the opening, as the variant's own E.
    newSchnorrE_.reset();
    if (p.getMethodIndex() == APTypeName::AP_6_UKP3) {
        newSchnorrE_ = R5.doVornEnX(ic2.getNewSchnorrE());
    }
    VornCoreUkpY& y = openServerStep(primaryKeys(), ServerStepPart::of(ic2), {label, p, version, version >= 8, &oldRecord});
    const OptBytes uidSpn = R5.doVornUidSP(ic2.getUidSpn());
    const OptChars spid = R5.doVornSpId(ic2.getSpId());
    y.update(spid, p);
    y.update(uidSpn);
    if (version >= 10) {
        y.update(engine_.getInpSecProf().get(), p);
    } else {
        y.updateLegacyOfferedProfile(engine_.getInpSecProf().get(), p);
    }
    y.update(displayNameSp_, p);
    y.update(displayIconSp_);
    const OptBytes newServerKey = R5.doVornPubKey(ic2.getSppukn().get());
    y.update(newServerKey);
    feedEntropy(newServerKey);
    if (version >= 6 && ic2.getStatusSp()) {
        y.updateStatus(R5.doVornStatusSP(ic2.getStatusSp()), p);
    }
    if (version >= 8) {
        y.update(engine_.getInputEncryptedParameters());
    }
    const OptBytes ex = R5.doVornEnX(ic2.getEX());
    appendVariant(primaryKeys(), y, ex, p.getMethodIndex());
    requireStepProof(primaryKeys(), oldRecord, y, ic2.getSY());

    const std::int32_t failuresBefore = checkErrorCount_;
    takeSessionKey(primaryKeys(), oldRecord, ex);
    OptBytes serverPart = p.getMethodIndex() == APTypeName::AP_4_UKP ? oldRecord.doUkpDecryptMessage(uidSpn)
                                                                      : decryptMessage(uidSpn, oldRecord);
    newRecord.initLACIdRecord(newProfile, required(serverPart), spid, newServerKey, engine_.getIndex(),
                              core.getVuxUrl(), core.getMemory());
    wipe(serverPart);

    if (version >= 10) {
        // The server's new key proves itself over its own label and the whole Y.
        VornCoreUkpY proof;
        proof.update(ProtocolLabels::bytes(ProtocolLabels::SERVER_NEW_KEY));
        proof.update(y.getY());
        const OptBytes newSY = R5.doVornSignedItem(ic2.getNewSY());
        requireProof([&]() -> bool {
            switch (profileOf(newRecord).getMethodIndex()) {
                case APTypeName::AP_4_UKP:
                case APTypeName::AP_5_UKP2:
                    return newRecord.doUkpVerify(proof.getY(), newSY);
                case APTypeName::AP_6_UKP3:
                    newSchnorrE_ = R5.doVornEnX(ic2.getNewSchnorrE());
                    newKdf_ = newRecord.doUkpVerifyKDF(required(newSchnorrE_), required(newSY),
                                                       required(required(newVornCommit_).getR()));
                    return newRecord.doUkpVerifyFINAL(proof.getY(), *newSchnorrE_, *newKdf_);
                case APTypeName::AP_UNKNOWN:
                    break;
            }
            unsupported();
        });
    }
    if (version >= 8) {
        decipherInputParameters(oldRecord);
    }
    // A session key that is not genuine never advances the stored anti-copy values.
    if (version >= 4 && checkErrorCount_ == failuresBefore) {
        advanceAnticopy(oldRecord, sessionKey_);
    }
    return VornReturnCode::VORN_RC_OK;
}

VornCoreAuthProtocol::Request VornCoreAuthProtocol::ic2(VornCoreIdRecord& oldRecord, VornCoreIdRecord& newRecord,
                                                     const VornCoreSecurityProfile& /*newProfile*/,
                                                     const KELMARresponse& response, std::string_view label) {
    const Ic2Type& ic2 = required(response.getIc2());
    const VornCoreSecurityProfile& p = profileOf(oldRecord);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!serverY_) {
        unsupported();
    }
    const VornReturnCode status = VornReturnCode::VORN_RC_OK;
    if (version >= 10) {
        engine_.prepareRfVerification(oldRecord);
    }
    const OptBytes encryptedUid = p.getMethodIndex() == APTypeName::AP_4_UKP
                                      ? oldRecord.doUkpEncryptMessage(newRecord.getUidp())
                                      : encryptMessage(newRecord.getUidp(), oldRecord);
    if (version >= 6) {
        encipherOutputParameters(oldRecord);
    }
    AuthVectors vectors;
    if (version >= 10 && !engine_.getInputAuthVector().empty()) {
        vectors = *doVectorAuthentication(&engine_.getInputAuthVector(), p);
    }
    clientY_.emplace();
    VornCoreUkpY& z = *clientY_;
    z.update(label, p);
    z.update(core.getAuthId());
    z.updateStatus(status, p);
    z.update(oldRecord.getSpid(), p);
    z.update(encryptedUid);
    if (version >= 10) {
        z.update(engine_.getOutputSecProf().get(), p);
    } else {
        z.updateLegacyClientProfile(engine_.getOutputSecProf().get(), p, engine_.getLocalFactorMain());
    }
    z.update(newRecord.getUidEnPublicKey());
    if (version >= 6) {
        z.update(engine_.getOutputEncryptedParameters());
    }
    closeVariant(primaryKeys(), z, ic2.getEX(), p.getMethodIndex(), &newSchnorrE_);
    z.update(R5.doVornSignedItem(ic2.getSY()));
    if (version >= 10) {
        newSignedY_ = R5.doVornSignedItem(ic2.getNewSY());
        z.update(newSignedY_);
        z.update(&vectors, p);
    }

    auto part = std::make_shared<Ic2RType>();
    if (version >= 6) {
        part->setExtObject(outputParametersElement(version));
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(oldRecord.getUid()));
    part->setUidVornn(R5.doR5Uid(encryptedUid));
    part->setUipkn(R5.doR5PubKey(newRecord.getUidEnPublicKey()));
    signedZ_ = signReply(oldRecord, z.getY(), vornCommit_);
    part->setSZ(R5.doR5SignedZ(signedZ_));
    newSignedZ_.reset();
    if (version >= 10) {
        // The new key proves itself over the client's own label and the whole Z.
        VornCoreUkpY proof;
        proof.update(ProtocolLabels::bytes(ProtocolLabels::CLIENT_NEW_KEY));
        proof.update(z.getY());
        newSignedZ_ = signReply(newRecord, proof.getY(), newVornCommit_);
        part->setNewSZ(R5.doR5SignedZ(newSignedZ_));
        putVectorItems(*part, vectors, version);
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIc2R(std::move(part));
    return request;
}

VornCoreAuthProtocol::Request VornCoreAuthProtocol::ic3(VornCoreIdRecord& record, VornReturnCode status,
                                                     const KELMARresponse& response) {
    const Ic3Type& ic3 = required(response.getIc3());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    if (!serverY_ || !clientY_) {
        unsupported();
    }
    if (version >= 6 && ic3.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(ic3.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    VornCoreUkpY& y = *serverY_;
    y.updateStatus(R5.doVornStatusSP(ic3.getStatusSp()), p);
    if (version >= 6) {
        y.update(engine_.getInputEncryptedParameters());
    }
    if (version >= 10) {
        y.update(newSignedY_).update(newSignedZ_);
    }
    y.update(signedZ_);
    const OptBytes sY = R5.doVornSignedItem(ic3.getSY());
    requireProof([&] { return record.doUkpVerify(y.getY(), sY); });
    if (version >= 6) {
        decipherInputParameters(record);
        encipherOutputParameters(record);
    }
    const auto management = managementUpdate(record);
    const AuthVectors vectors = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.updateStatus(status, p);
    appendManagement(z, management, vectors, p);
    if (version >= 6) {
        z.update(engine_.getOutputEncryptedParameters());
    }
    if (version >= 10) {
        z.update(newSignedZ_);
    }
    z.update(sY);
    auto part = std::make_shared<Ic3RType>();
    putManagement(*part, management, vectors);
    if (version >= 6) {
        part->setExtObject(outputParametersElement(version));
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    signedZ_ = record.doUkpSign(z.getY());
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIc3R(std::move(part));
    return request;
}

}  // namespace vorn
