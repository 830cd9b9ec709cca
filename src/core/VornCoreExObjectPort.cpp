#include "core/VornCoreExObjectPort.h"

#include "vocabulary/CoreErrors.h"
#include "vocabulary/UnsupportedOperationException.h"

namespace vorn {

namespace {
[[noreturn]] void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }
}  // namespace

VornCoreResult VornCoreExObjectPort::fixCodeQr(const VornCoreInput&, std::int32_t, const VornCoreEnv&,
                                               const std::shared_ptr<VornSender>&) {
    unsupported();
}

std::shared_ptr<VornCoreOffLineLoginData> VornCoreExObjectPort::legacyOtpLoginGuiOutput(
    const std::shared_ptr<VornCoreIdRecord>&, VornCoreRunEngine&, bool, const VornCoreResult&) {
    unsupported();
}

bool VornCoreExObjectPort::secondaryLocalLinkQr(const VornCoreInput&, std::int32_t, const VornCoreEnv&,
                                                const std::shared_ptr<VornSender>&) {
    unsupported();
}

void VornCoreExObjectPort::xu2(EOPTypeName, VornObjectMethod, VornCoreIdRecord&, VornCoreRunEngine&) { unsupported(); }

void VornCoreExObjectPort::aok(EOPTypeName, VornObjectMethod, VornCoreIdRecord&, VornCoreRunEngine&,
                               const KELMARresponse&) {
    unsupported();
}

void VornCoreExObjectPort::xuwr(EOPTypeName, VornObjectMethod, VornCoreIdRecord&, VornCoreRunEngine&,
                                const KELMARresponse&) {
    unsupported();
}

void VornCoreExObjectPort::doSmsProofing2(VornCoreIdRecord&, VornCoreRunEngine&, const VornCoreAuthVector*) {
    unsupported();
}

VornReturnCode VornCoreExObjectPort::doOneVuxRemove(VornCoreRunEngine&, const VornCoreIdRecord&, std::int64_t,
                                                    const OptChars&, bool) {
    unsupported();
}

VornReturnCode VornCoreExObjectPort::cleanupHomeVornMap(const OptChars&, const std::optional<std::string>&,
                                                        VornCoreIdRecord&, VornCoreRunEngine&) {
    return VornReturnCode::VORN_RC_NTD;
}

void VornCoreExObjectPort::doSynchronizeVornAction(VornCoreRunEngine&, const VornCoreActionRecord&,
                                                   const std::vector<VornCoreVuxIdRecord>&, std::int32_t) {
    unsupported();
}

void VornCoreExObjectPort::doVornSecretUpdate(VornCoreIdRecord&, VornCoreRunEngine&, const VornCoreActionRecord&) {
    unsupported();
}

}  // namespace vorn
