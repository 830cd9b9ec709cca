#include "localfactor/manager/LocalFactorHelpers.h"

#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

bool LocalFactorHelpers::isSecondaryCommunicationError(const std::exception& error) {
    const auto* core = dynamic_cast<const Exception*>(&error);
    return core != nullptr && core->hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR);
}

bool LocalFactorHelpers::isBiometric(LocalFactorTechnology technology) {
    return technology == LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID ||
           technology == LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FACE_ID;
}

}  // namespace vorn
