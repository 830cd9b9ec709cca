#include "transport/BindingCore.h"

namespace vorn {

BindingCore::BindingCore(std::shared_ptr<VornSender> sender, BindingCoreIOEnv& ioEnv, std::string vuxUrl)
    : vuxUrl_(vuxUrl), control_(std::move(sender), ioEnv, std::move(vuxUrl)) {}

void BindingCore::doRequest(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType) {
    inputType_ = inputType;
    control_.start(input, inputType);
}

void BindingCore::cancelRequest(const OptBytes& bindingId) {
    control_.cancelRequest(bindingId);
}

void BindingCore::addModulesInfo(const std::vector<std::shared_ptr<ModuleInfoType>>& modules) {
    control_.addModulesInfo(modules);
}

void BindingCore::powerOn() {
    VornProxyBindingControl::powerOn();
}

}  // namespace vorn
