#pragma once

// VornLocalFactorControl: the helpers its definitions share, with the records they all work on.

#include <cstdint>
#include <optional>
#include <string>

#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/bytes/WipedBytes.h"
#include "localfactor/manager/LocalFactorHelpers.h"
#include "localfactor/manager/VornLocalFactorMain.h"

namespace vorn::localfactor_control_detail {

using Tech = LocalFactorTechnology;
using ObjParam = VornObjectParameter;
using VecType = AuthVectorType;
using RetCode = VornReturnCode;
inline constexpr std::int32_t NOT_FOUND = VornLocalFactorMain::NOT_FOUND;

using Helpers = LocalFactorHelpers;

inline OptBytes utf8(const std::optional<std::string>& text) {
    return text ? OptBytes(Bytes(text->begin(), text->end())) : OptBytes(Bytes{});
}

inline OptBytes copyOf(const std::optional<SecureBytes>& secret) {
    if (!secret) {
        return std::nullopt;
    }
    return Bytes(secret->view().begin(), secret->view().end());
}

// The spid under which the run keeps its factor data.
inline OptChars spidLf(const VornCoreEnginePort& engine) {
    OptChars spid = engine.getSpid();
    return spid ? spid : engine.getSecSpid();
}

inline VornCoreEngine* fullEngine(VornCoreEnginePort& engine) { return dynamic_cast<VornCoreEngine*>(&engine); }

}  // namespace vorn::localfactor_control_detail
