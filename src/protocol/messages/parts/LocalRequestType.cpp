#include "protocol/messages/parts/LocalRequestType.h"

namespace vorn {

void LocalRequestType::addLocalParameters(std::shared_ptr<LocalParameterType> parameter) {
    if (!localParameters_) {
        localParameters_.emplace();
    }
    localParameters_->push_back(std::move(parameter));
}

}  // namespace vorn
