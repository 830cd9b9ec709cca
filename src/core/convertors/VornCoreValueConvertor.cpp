#include "core/convertors/VornCoreValueConvertor.h"

#include "core/convertors/VornCoreStandardValueConvertor.h"

namespace vorn {

VornCoreValueConvertor::Holder VornCoreValueConvertor::ref;

std::shared_ptr<const VornCoreValueConvertor> VornCoreValueConvertor::Holder::get() const {
    static const auto fallback = std::make_shared<const VornCoreStandardValueConvertor>();
    auto installed = instance_.get();
    return installed ? installed : fallback;
}

}  // namespace vorn
