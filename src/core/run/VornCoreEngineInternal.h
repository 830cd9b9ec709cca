// VornCoreEngine: the helpers its definition files share.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/run/VornCoreEngine.h"
#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/client/IdRecordStatusType.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn::engine_detail {

inline const VornCoreValueConvertor::Holder& R5 = VornCoreValueConvertor::ref;

inline constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min();

inline void requireVariant(APTypeName type) {
    if (!VornCoreMath::isSupportedMethod(type)) {
        unsupported();
    }
}

inline bool isGone(IdRecordStatusType status) {
    return status == IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID ||
           status == IdRecordStatusType::ID_RECORD_STATUS_REMOVED ||
           status == IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED;
}

// A request holding one reply part with a status only.
template <class Part, class Setter>
std::shared_ptr<KELMARrequest> statusReply(VornReturnCode status, Setter set, const OptBytes& uid = std::nullopt) {
    auto part = std::make_shared<Part>();
    part->setStatusVorn(R5.doR5StatusVORN(status));
    if constexpr (requires { part->setUidVorn(uid); }) {
        if (uid) {
            part->setUidVorn(R5.doR5Uid(uid));
        }
    }
    auto request = std::make_shared<KELMARrequest>();
    (request.get()->*set)(std::move(part));
    return request;
}

inline const VornCoreSecurityProfile& profileOf(const VornCoreIdRecord& record) {
    if (!record.getSecurityProfile()) {
        unsupported();
    }
    return *record.getSecurityProfile();
}

}  // namespace vorn::engine_detail
