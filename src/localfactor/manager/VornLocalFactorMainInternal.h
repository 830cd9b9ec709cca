#pragma once

// VornLocalFactorMain: the helpers its definitions share, with the records they all work on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/ports/VornCoreSystemIO.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "localfactor/manager/LocalFactorHelpers.h"
#include "localfactor/manager/VornLocalFactorMain.h"

namespace vorn::localfactor_main_detail {

using Tech = LocalFactorTechnology;
using Provider = VornLocalFactorProviderRecord;

inline constexpr std::string_view TAG = "VornLocalFactorMain";

using Helpers = LocalFactorHelpers;

inline bool isComfort(LocalFactorTechnology t) {
    return t == Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE || t == Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID ||
           t == Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG || t == Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID;
}

inline bool within(std::int32_t i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; }

inline std::int64_t now() { return VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis(); }

inline VornLocalFactorTimeLock& lockOf(Provider& provider) {
    if (!provider.getTimeLock()) {
        provider.setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
    }
    return *provider.getTimeLock();
}

// The position of the first entry that matches, or NOT_FOUND.
template <class List, class Match>
std::int32_t firstOf(const List& list, Match match) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (match(*list[i])) {
            return static_cast<std::int32_t>(i);
        }
    }
    return VornLocalFactorMain::NOT_FOUND;
}

}  // namespace vorn::localfactor_main_detail
