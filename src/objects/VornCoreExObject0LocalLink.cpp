#include "objects/VornCoreExObject0LocalLink.h"

#include <string>

#include "vocabulary/CoreErrors.h"
#include "vocabulary/UnsupportedOperationException.h"

namespace vorn {

namespace {
[[noreturn]] void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }
}  // namespace

void VornCoreExObject0LocalLink::firstStep(VornObjectMethod, VornCoreIdRecord&, VornCoreEnginePort&) { unsupported(); }

void VornCoreExObject0LocalLink::secondStep(VornObjectMethod, VornCoreIdRecord&, VornCoreEnginePort&) {
    unsupported();
}

void VornCoreExObject0LocalLink::waitStep(VornObjectMethod, VornCoreIdRecord&, VornCoreEnginePort&,
                                          const KELMARresponse&) {
    unsupported();
}

bool VornCoreExObject0LocalLink::secondaryLocalLinkQr(const VornCoreInput&, std::int32_t, const VornCoreEnv&,
                                                      const std::shared_ptr<VornSender>&) {
    unsupported();
}

}  // namespace vorn
