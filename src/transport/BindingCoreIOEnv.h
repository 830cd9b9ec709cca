#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/run/VornCoreInput.h"
#include "core/run/VornCoreResult.h"
#include "protocol/messages/parts/ModuleInfoType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VPStatus.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// What the proxy binding reaches of the application: module descriptions,
// the local protocol run, the binding QR display, the final result, the
// user's messages and the proxy module's status. The login processor is the
// implementation; tests use fakes.
class BindingCoreIOEnv {
public:
    using ModuleInfoMap = std::map<std::string, std::shared_ptr<ModuleInfoType>>;

    virtual ~BindingCoreIOEnv() = default;

    // "KELMAR", "VP2", "V2.5" and the proxy status, through the binding convertor.
    virtual std::shared_ptr<ModuleInfoType> getVornProxyModuleInfo();
    // The main module's description; none sends none.
    virtual std::shared_ptr<ModuleInfoType> getVornModuleInfo() = 0;
    // Shows the binding key as a QR code and returns at once; the display's
    // cancel may come from another thread while the binding waits.
    virtual void doRequestLocalQrDisplay(const std::shared_ptr<VornCoreInput>& input, const Bytes& bindingKey,
                                         VornInputType inputType) = 0;
    virtual std::shared_ptr<VornCoreResult> doRequestLocalVorn(const std::shared_ptr<VornCoreInput>& input,
                                                               VornInputType inputType) = 0;
    // At most once per binding, never after a failure.
    virtual void doApplyResult(const std::shared_ptr<VornCoreResult>& result, VornInputType inputType) = 0;
    virtual void doDisplayMessage(VornReturnCode code) = 0;
    virtual void doClearLocalQrDisplay() = 0;
    virtual void setVornProxyStatus(VPStatus status);

    VPStatus getVornProxyStatus() const;
    // Further descriptions handed to the binding when it starts.
    ModuleInfoMap& getModuleInfoMap() { return moduleInfoMap_; }

private:
    ModuleInfoMap moduleInfoMap_;
    mutable std::mutex mutex_;  // the status is set from the cancel's thread too
    VPStatus vpStatus_ = VPStatus::VP_STATUS_ACTIVE;
};

}  // namespace vorn
