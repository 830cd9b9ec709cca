#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/run/VornCoreInput.h"
#include "core/records/VornCoreLocalControlRecord.h"
#include "core/run/VornCoreResult.h"
#include "core/ports/VornSender.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

// Answers requests that carry a local index, read from another installation's
// code, on the device without the network: the secondary side of the local
// link and the management object's fix-code request. Any other index, and any
// failure, gives a result with nothing to do.
class VornCoreLocalServer {
public:
    static constexpr std::string_view LOCAL_LINK_INDEX = "KELMAR###VORN-MGMT/localLink";
    static constexpr std::string_view FIX_CODE_INDEX = "KELMAR###VORN-MGMT/fixCode";

    // `pause` sleeps the random delay before a failure is reported; by default
    // the core's random delay. `inputType` is the channel the request came
    // over: a local link is served only for a scanned code.
    explicit VornCoreLocalServer(std::int32_t index, std::function<void()> pause = {},
                                 VornInputType inputType = VornInputType::VORN_INP_TYPE_QR_CODE);

    VornCoreResult procesLocalRequest(const VornCoreInput& input, const VornCoreEnv& env,
                                      const std::shared_ptr<VornSender>& sender);

    // Registers local input that a server enabled; the list lives for the process.
    static void addMapIndex(const OptChars& localIndex, VornObjectMethod method, std::int32_t objectIndex,
                            std::shared_ptr<VornCoreIdRecord> record);
    // Unregisters local input that a server disabled: every registration of
    // that local index and method for the identity (its provider and index);
    // true when one went.
    static bool removeMapIndex(const OptChars& localIndex, VornObjectMethod method, const VornCoreIdRecord& record);
    static std::vector<VornCoreLocalControlRecord> mapIndexSnapshot();

private:
    VornCoreResult serve(const VornCoreInput& input, const VornCoreEnv& env,
                         const std::shared_ptr<VornSender>& sender);

    std::unique_ptr<VornCoreExtObjectPort> objects_;
    std::int32_t index_;
    std::function<void()> pause_;
    VornInputType inputType_;
};

}  // namespace vorn
