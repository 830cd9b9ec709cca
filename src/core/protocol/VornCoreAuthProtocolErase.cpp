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
    requireProof([&] {
        return p.getMethodIndex() == APTypeName::AP_6_UKP3
                   ? record.doUkpVerifyFINAL(y.getY(), required(schnorrE_), required(kdf_))
                   : record.doUkpVerify(y.getY(), R5.doVornSignedItem(ie2.getSY()));
    });
    takeSessionKey(record, ex);
    if (version >= 6 && !engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
}

VornCoreAuthProtocol::Request VornCoreAuthProtocol::ie2(VornCoreIdRecord& record, const KELMARresponse& response) {
    const Ie2Type& ie2 = required(response.getIe2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!clientY_) {
        unsupported();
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
    z.update("IE", p);
    z.update(core.getAuthId());
    z.updateStatus(VornReturnCode::VORN_RC_OK, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    if (version >= 3) {
        z.update(management ? &*management : nullptr);
        z.updateInputType(core.getInputType(), p);
        z.update(&vectors, p);
    }
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            z.update(rs_).update(R5.doVornEnX(ie2.getEX()));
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
    z.update(R5.doVornSignedItem(ie2.getSY()));
    auto part = std::make_shared<Ie2RType>();
    if (version >= 3) {
        part->setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    part->setStatusVorn(R5.doR5StatusVORN(VornReturnCode::VORN_RC_OK));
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
    request->setIe2R(std::move(part));
    return request;
}

}  // namespace vorn
