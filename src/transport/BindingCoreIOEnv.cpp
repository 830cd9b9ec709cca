#include "transport/BindingCoreIOEnv.h"

#include "core/convertors/BindingConvertor.h"

namespace vorn {

std::shared_ptr<ModuleInfoType> BindingCoreIOEnv::getVornProxyModuleInfo() {
    auto info = std::make_shared<ModuleInfoType>();
    info->setTechnologyName(BindingConvertor::ref.doR3Name(std::string("KELMAR")));
    info->setModuleName(BindingConvertor::ref.doR3Name(std::string("VP2")));
    info->setModuleVersion(BindingConvertor::ref.doR3Version(std::string("V2.5")));
    const std::optional<std::string_view> status = getVornProxyStatus().getValue();
    info->setModuleStatus(
        BindingConvertor::ref.doR3Status(status ? std::optional<std::string>(std::string(*status)) : std::nullopt));
    return info;
}

void BindingCoreIOEnv::setVornProxyStatus(VPStatus status) {
    std::lock_guard lock(mutex_);
    vpStatus_ = status;
}

VPStatus BindingCoreIOEnv::getVornProxyStatus() const {
    std::lock_guard lock(mutex_);
    return vpStatus_;
}

}  // namespace vorn
