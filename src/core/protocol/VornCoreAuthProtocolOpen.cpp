// VornCoreAuthProtocol: the open exchange.
#include "core/protocol/VornCoreAuthProtocol.h"

#include "core/protocol/VornCoreAuthProtocolInternal.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {

using namespace auth_method4_detail;

// ------------------------------------------------------------------ open

VornCoreAuthProtocol::Request VornCoreAuthProtocol::iu1(const VornCoreIdRecord& record) {
    const VornCoreSecurityProfile& p = profileOf(record);
    decryptCounter_ = 0;
    encryptCounter_ = 0;
    const VornReturnCode status = record.getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_REVOKED
                                      ? VornReturnCode::VORN_RC_PIR
                                      : VornReturnCode::VORN_RC_OK;
    auto part = std::make_shared<Iu1RType>();
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    openingValue(p);
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            part->setRs2(R5.doR5Rs(rs_));
            break;
        case APTypeName::AP_5_UKP2:
            part->setDhpuk1(R5.doR5PubKey(dhPublicKey_));
            break;
        case APTypeName::AP_6_UKP3:
            part->setVornCommit(R5.doR5Rs(commitEncoded_));
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    if (outVersion() >= 7) {
        part->setVornInputType(R5.doR5VornInputType(engine_.getVornCore().getInputType()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIu1R(std::move(part));
    return request;
}

void VornCoreAuthProtocol::iu2check(VornCoreIdRecord& record, const KELMARresponse& response, std::string_view label) {
    const Iu2Type& iu2 = required(response.getIu2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    VornCoreUkpY& y = openServerStep(primaryKeys(), ServerStepPart::of(iu2), {label, p, version, version >= 8, &record});
    clientY_.emplace();
    y.update(R5.doVornSpId(iu2.getSpId()), p);
    y.update(record.getUid());
    if (version >= 8) {
        y.update(engine_.getInputEncryptedParameters());
    }
    const OptBytes ex = R5.doVornEnX(iu2.getEX());
    appendVariant(primaryKeys(), y, ex, p.getMethodIndex());

    // Any failure of the check, whatever raised it, is a faked server to the user.
    bool proved = false;
    try {
        proved = p.getMethodIndex() == APTypeName::AP_6_UKP3
                     ? record.doUkpVerifyFINAL(y.getY(), required(schnorrE_), required(kdf_))
                     : record.doUkpVerify(y.getY(), R5.doVornSignedItem(iu2.getSY()));
    } catch (const std::exception&) {
        proved = false;
    }
    if (!proved) {
        core.getIO().displayEmergencyWarning(VornCoreMessageCode::FAKED_SERVICE_PROVIDER);
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }

    const std::int32_t failuresBefore = checkErrorCount_;
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP: {
            // An EX the identity's key cannot open is counted; the exchange goes
            // on under a fresh random key, never under the received bytes.
            OptBytes key;
            try {
                key = record.doUkpDecryptMessage(ex);
            } catch (const std::exception&) {
                key.reset();
            }
            if (!key) {
                ++checkErrorCount_;
                const std::int32_t length = p.getSymetricKeyLength() >= 8 ? p.getSymetricKeyLength() / 8 : 16;
                key = VornCryptoServices::generateRandom(length);
            }
            replaceSessionKey(std::move(key));
            feedEntropy(sessionKey_);
            break;
        }
        case APTypeName::AP_5_UKP2:
            replaceSessionKey(dhSecret_);
            break;
        case APTypeName::AP_6_UKP3:
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    if (version >= 8 && !engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
    // A session key that is not genuine never advances the stored anti-copy values.
    if (version >= 4 && checkErrorCount_ == failuresBefore) {
        Bytes key = VornCoreMath::doUkpAnticopyKey(sessionKey_, p);
        engine_.prepareAnticopy(record, key);
        SecureBytes::wipe(key);
        engine_.anticopyIsPrepared(record.getSpid());
    }
}

VornCoreAuthProtocol::Request VornCoreAuthProtocol::iu2(VornCoreIdRecord& record, const KELMARresponse& response,
                                                     std::string_view label) {
    const Iu2Type& iu2 = required(response.getIu2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!clientY_) {
        unsupported();
    }
    const VornReturnCode status = engine_.getStatusVorn();
    if (version >= 10) {
        engine_.prepareRfVerification(record);
    }
    if (version >= 6 && !engine_.getActionOutputRecord().isClearEmpty()) {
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
    const AuthVectors vectors = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.update(label, p);
    z.update(core.getAuthId());
    z.updateStatus(status, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    if (version >= 3) {
        z.update(management ? &*management : nullptr);
        z.updateInputType(core.getInputType(), p);
        z.update(&vectors, p);
    }
    if (version >= 6) {
        z.update(engine_.getOutputEncryptedParameters());
    }
    appendVariant(primaryKeys(), z, R5.doVornEnX(iu2.getEX()), p.getMethodIndex());
    z.update(R5.doVornSignedItem(iu2.getSY()));

    auto part = std::make_shared<Iu2RType>();
    if (version >= 3) {
        part->setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    if (version >= 6 && !engine_.isOutputEncryptedEmpty()) {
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
    auto request = std::make_shared<KELMARrequest>();
    request->setIu2R(std::move(part));
    return request;
}

}  // namespace vorn
