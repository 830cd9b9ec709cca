// VornCoreAuthProtocol: the erase exchange.
#include "core/protocol/VornCoreAuthProtocol.h"

#include "core/protocol/VornCoreAuthProtocolInternal.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"

namespace vorn {

using namespace auth_method4_detail;

// ------------------------------------------------------------------ erase

VornCoreAuthProtocol::Request VornCoreAuthProtocol::ie1(VornCoreIdRecord& record) {
    const VornCoreSecurityProfile& p = profileOf(record);
    VornCoreRunPort& core = engine_.getVornCore();
    decryptCounter_ = 0;
    encryptCounter_ = 0;
    auto part = std::make_shared<Ie1RType>();
    part->setStatusVorn(R5.doR5StatusVORN(VornReturnCode::VORN_RC_OK));
    part->setUid(R5.doR5Uid(record.getUid()));
    openingValue(p);
    putOpeningValue(*part, p.getMethodIndex());
    if (outVersion() >= 7) {
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIe1R(std::move(part));
    if (outVersion() >= 10 || core.getSecondaryOutVersion() >= 10) {
        engine_.prepareRfVerification(record);
    }
    return request;
}

void VornCoreAuthProtocol::ie2check(VornCoreIdRecord& record, const KELMARresponse& response) {
    const Ie2Type& ie2 = required(response.getIe2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreUkpY& y = openServerStep(primaryKeys(), ServerStepPart::of(ie2), {"IE", p, version, version >= 6, &record});
    clientY_.emplace();
    y.update(R5.doVornSpId(ie2.getSpId()), p);
    y.update(record.getUid());
    if (version >= 6) {
        y.update(engine_.getInputEncryptedParameters());
    }
    const OptBytes ex = R5.doVornEnX(ie2.getEX());
    appendVariant(primaryKeys(), y, ex, p.getMethodIndex());
    requireStepProof(primaryKeys(), record, y, ie2.getSY());
    takeSessionKey(primaryKeys(), record, ex);
    if (version >= 6) {
        decipherInputParameters(record);
    }
}

VornCoreAuthProtocol::Request VornCoreAuthProtocol::ie2(VornCoreIdRecord& record, const KELMARresponse& response) {
    const Ie2Type& ie2 = required(response.getIe2());
    const VornCoreSecurityProfile& p = profileOf(record);
    VornCoreRunPort& core = engine_.getVornCore();
    if (!clientY_) {
        unsupported();
    }
    const auto management = managementUpdate(record);
    const AuthVectors vectors = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.update("IE", p);
    z.update(core.getAuthId());
    z.updateStatus(VornReturnCode::VORN_RC_OK, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    appendManagement(z, management, vectors, p);
    closeVariant(primaryKeys(), z, ie2.getEX(), p.getMethodIndex());
    z.update(R5.doVornSignedItem(ie2.getSY()));
    auto part = std::make_shared<Ie2RType>();
    putManagement(*part, management, vectors);
    part->setStatusVorn(R5.doR5StatusVORN(VornReturnCode::VORN_RC_OK));
    part->setUid(R5.doR5Uid(record.getUid()));
    signedZ_ = signReply(record, z.getY(), vornCommit_);
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIe2R(std::move(part));
    return request;
}

}  // namespace vorn
