/*
 * Gives the base port's answers for steps that must not pass silently when a run has no extension
 * objects. They end in unsupported() without looking at their arguments, except
 * cleanupHomeVornMap, which returns a status.
 */
#include "core/ports/VornCoreExtObjectPort.h"

#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {
}  // namespace

// No return follows in the value-returning steps: they rely on unsupported() leaving by an
// exception, and would run off their end if it came back.
VornCoreResult VornCoreExtObjectPort::fixCodeQr(const VornCoreInput&, std::int32_t, const VornCoreEnv&,
                                               const std::shared_ptr<VornSender>&) {
    unsupported();
}

std::shared_ptr<VornCoreOffLineLoginData> VornCoreExtObjectPort::legacyOtpLoginGuiOutput(
    const std::shared_ptr<VornCoreIdRecord>&, VornCoreRunEngine&, bool, const VornCoreResult&) {
    unsupported();
}

bool VornCoreExtObjectPort::secondaryLocalLinkQr(const VornCoreInput&, std::int32_t, const VornCoreEnv&,
                                                const std::shared_ptr<VornSender>&) {
    unsupported();
}

void VornCoreExtObjectPort::xu2(EOPTypeName, VornObjectMethod, VornCoreIdRecord&, VornCoreRunEngine&) { unsupported(); }

void VornCoreExtObjectPort::aok(EOPTypeName, VornObjectMethod, VornCoreIdRecord&, VornCoreRunEngine&,
                               const KELMARresponse&) {
    unsupported();
}

void VornCoreExtObjectPort::xuwr(EOPTypeName, VornObjectMethod, VornCoreIdRecord&, VornCoreRunEngine&,
                                const KELMARresponse&) {
    unsupported();
}

void VornCoreExtObjectPort::sendProofSms(VornCoreIdRecord&, VornCoreRunEngine&, const VornCoreAuthVector*) {
    unsupported();
}

// Raises instead of returning a status, since VORN_RC_OK would tell the caller that the server
// made the removal.
VornReturnCode VornCoreExtObjectPort::doOneVuxRemove(VornCoreRunEngine&, const VornCoreIdRecord&, std::int64_t,
                                                    const OptChars&, bool) {
    unsupported();
}

// Without objects there is no home map to clean, so this gives the code for a missing home server
// and raises nothing.
VornReturnCode VornCoreExtObjectPort::cleanupHomeVornMap(const OptChars&, const std::optional<std::string>&,
                                                        VornCoreIdRecord&, VornCoreRunEngine&) {
    return VornReturnCode::VORN_RC_NTD;
}

// Raises for an empty server list too, because the list is not looked at.
void VornCoreExtObjectPort::doSynchronizeVornAction(VornCoreRunEngine&, const VornCoreActionRecord&,
                                                   const std::vector<VornCoreVuxIdRecord>&, std::int32_t) {
    unsupported();
}

void VornCoreExtObjectPort::doVornSecretUpdate(VornCoreIdRecord&, VornCoreRunEngine&, const VornCoreActionRecord&) {
    unsupported();
}

}  // namespace vorn
