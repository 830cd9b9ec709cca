#include "core/convertors/BindingConvertor.h"

#include "core/convertors/StandardBindingConvertor.h"

namespace vorn {

BindingConvertor::Holder BindingConvertor::ref;

std::shared_ptr<const BindingConvertor> BindingConvertor::Holder::get() const {
    static const auto fallback = std::make_shared<const StandardBindingConvertor>();
    auto installed = instance_.get();
    return installed ? installed : fallback;
}

}  // namespace vorn
