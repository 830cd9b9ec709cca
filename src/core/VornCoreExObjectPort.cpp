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

}  // namespace vorn
