#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/VornCoreInput.h"
#include "core/ports/VornSender.h"
#include "protocol/messages/parts/ModuleInfoType.h"
#include "transport/BindingCoreIOEnv.h"
#include "transport/VornProxyBindingControl.h"
#include "vocabulary/client/VornInputType.h"

namespace vorn {

// The facade of the proxy binding for one launch request, and the fixed
// algorithms of the binding.
class BindingCore {
public:
    BindingCore(std::shared_ptr<VornSender> sender, BindingCoreIOEnv& ioEnv, std::string vuxUrl);

    // Runs the whole exchange; every outcome reaches the environment.
    void doRequest(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType);
    // From the QR display's thread while doRequest waits.
    void cancelRequest(const OptBytes& bindingId);
    void addModulesInfo(const std::vector<std::shared_ptr<ModuleInfoType>>& modules);
    // Makes the process-wide binding key pair; once, before any request.
    static void powerOn();

    VornInputType getInputType() const { return inputType_; }
    VornProxyBindingControl& getControl() { return control_; }

    static constexpr std::string_view getAsymetricKeyAlgorithm() { return "RSA"; }
    static constexpr std::int32_t getAsymetricKeySize() { return 1024; }
    static constexpr std::string_view getHashAlgorithm() { return "SHA256"; }
    static constexpr std::string_view getVornProxyHmacAlgorithm() { return "HmacSHA256"; }
    static constexpr std::string_view getVornProxySignatureCoding() { return "UTF-8"; }
    static constexpr std::string_view getVornProxyCipherTransformation() { return "RSA/ECB/PKCS1PADDING"; }

private:
    std::string vuxUrl_;
    VornProxyBindingControl control_;
    VornInputType inputType_ = VornInputType::VORN_INP_TYPE_UNKNOWN;
};

}  // namespace vorn
