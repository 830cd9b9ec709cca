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
    putOpeningValue(*part, p.getMethodIndex());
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
    VornCoreUkpY& y = openServerStep(primaryKeys(), ServerStepPart::of(iu2), {label, p, version, version >= 8, &record});
    clientY_.emplace();
    y.update(R5.doVornSpId(iu2.getSpId()), p);
    y.update(record.getUid());
    if (version >= 8) {
        y.update(engine_.getInputEncryptedParameters());
    }
    const OptBytes ex = R5.doVornEnX(iu2.getEX());
    appendVariant(primaryKeys(), y, ex, p.getMethodIndex());

    requireStepProof(primaryKeys(), record, y, iu2.getSY());

    const std::int32_t failuresBefore = checkErrorCount_;
    takeSessionKey(primaryKeys(), record, ex);
    if (version >= 8) {
        decipherInputParameters(record);
    }
    // A session key that is not genuine never advances the stored anti-copy values.
    if (version >= 4 && checkErrorCount_ == failuresBefore) {
        advanceAnticopy(record, sessionKey_);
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
    if (version >= 6) {
        encipherOutputParameters(record);
    }
    const auto management = managementUpdate(record);
    const AuthVectors vectors = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.update(label, p);
    z.update(core.getAuthId());
    z.updateStatus(status, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    appendManagement(z, management, vectors, p);
    if (version >= 6) {
        z.update(engine_.getOutputEncryptedParameters());
    }
    appendVariant(primaryKeys(), z, R5.doVornEnX(iu2.getEX()), p.getMethodIndex());
    z.update(R5.doVornSignedItem(iu2.getSY()));

    auto part = std::make_shared<Iu2RType>();
    putManagement(*part, management, vectors);
    if (version >= 6) {
        part->setExtObject(outputParametersElement(version));
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    signedZ_ = signReply(record, z.getY(), vornCommit_);
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIu2R(std::move(part));
    return request;
}

}  // namespace vorn
