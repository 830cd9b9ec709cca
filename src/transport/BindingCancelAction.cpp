#include "transport/BindingCancelAction.h"

#include "transport/LoginProcessor.h"

namespace vorn {

void BindingCancelAction::run() const {
    if (const std::shared_ptr<LoginProcessor> processor = processor_.lock()) {
        processor->cancelBindingRequest(input_->getBindingId());
    }
}

}  // namespace vorn
