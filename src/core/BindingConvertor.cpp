/*
 * Resolves the active binding convertor: the installed one if present, otherwise a shared
 * BindingConvertorCN1 built on first use.
 */
#include "core/BindingConvertor.h"

#include "core/BindingConvertorCN1.h"

namespace vorn {

BindingConvertor::Holder BindingConvertor::ref;

std::shared_ptr<const BindingConvertor> BindingConvertor::Holder::get() const {
    static const auto fallback = std::make_shared<const BindingConvertorCN1>();
    auto installed = instance_.get();
    return installed ? installed : fallback;
}

}  // namespace vorn
