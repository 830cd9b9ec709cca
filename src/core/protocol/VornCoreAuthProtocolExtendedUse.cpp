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
    requireStepProof(primaryKeys(), record, y, xu2.getSY());
    const std::int32_t failuresBefore = checkErrorCount_;
    takeSessionKey(primaryKeys(), record, ex);
    decipherInputParameters(record);
    // A session key that is not genuine never advances the stored anti-copy values.
    if (version >= 4 && anticopyRequested && checkErrorCount_ == failuresBefore) {
        advanceAnticopy(record, sessionKey_);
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
    encipherOutputParameters(record);
    const auto management = managementUpdate(record);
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
    appendManagement(z, management, signedAuthVectors_, p);
    closeVariant(primaryKeys(), z, xu2.getEX(), p.getMethodIndex());
    z.update(R5.doVornSignedItem(xu2.getSY()));
    putManagement(*part, management, signedAuthVectors_);
    part->setExtObject(outputParametersElement(version));
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    signedZ_ = signReply(record, z.getY(), vornCommit_);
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
    encipherOutputParameters(record);
    AuthVectors vectors;
    if (!engine_.getInputAuthVector().empty()) {
        vectors = *doVectorAuthentication(&engine_.getInputAuthVector(), p);
    }
    signedZ_ = signWaitRound(clientY_, record, vectors, version >= 3, R5.doVornSignedItem(xuwr.getSY()));
    part->setSZ(R5.doR5SignedZ(signedZ_));
    part->setExtObject(outputParametersElement(version));
    if (version >= 3) {
        putVectorItems(*part, vectors, version);
    }
    part->setStatusVorn(R5.doR5StatusVORN(engine_.getStatusVorn()));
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
    const AuthVectors received = receivedVectors(xuwr.getAuthenticationVector(), version);
    checkWaitAnswer(serverY_, record, &xuwr.getStatusSp(), received, version >= 5, signedZ_, xuwr.getSY());
    engine_.setAuthVectorResult(doVectorAuthenticationEvaluation(received, &engine_.getReferenceAuthVector(), p));
    decipherInputParameters(record);
}

std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>>
VornCoreAuthProtocol::doVectorAuthenticationEvaluation(const AuthVectors& received, const AuthVectors* reference,
                                                      const VornCoreSecurityProfile& profile) const {
    return evaluate(received, reference, profile, sessionKey_);
}

}  // namespace vorn
