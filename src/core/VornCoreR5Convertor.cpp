#include "core/VornCoreR5Convertor.h"

#include "core/VornCoreR5ConvertorCN1.h"

namespace vorn {

VornCoreR5Convertor::Holder VornCoreR5Convertor::ref;

std::shared_ptr<const VornCoreR5Convertor> VornCoreR5Convertor::Holder::get() const {
    static const auto fallback = std::make_shared<const VornCoreR5ConvertorCN1>();
    auto installed = instance_.get();
    return installed ? installed : fallback;
}

}  // namespace vorn
