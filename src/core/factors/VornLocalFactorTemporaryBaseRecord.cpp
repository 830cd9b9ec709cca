#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"

#include <limits>

#include "core/VornCoreConstants.h"
#include "core/ports/VornCoreSystemIO.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

namespace {

std::int64_t now() { return VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis(); }

// The buffer's end: the time stamp plus the buffer time, within the 64-bit range.
std::int64_t endOf(std::int64_t stamp, std::int32_t bufferTimeSeconds) {
    const std::int64_t span = std::int64_t{bufferTimeSeconds} * VornCoreConstants::LOCK_DELAY_UNIT_MS;
    std::int64_t end = 0;
    if (__builtin_add_overflow(stamp, span, &end)) {
        return span > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return end;
}

}  // namespace

void VornLocalFactorTemporaryBaseRecord::setLocalFactorSecret(SecretView secret, LocalFactorTechnology technology,
                                                              LocalFactorIndex kind) {
    if (!secret) {
        return;
    }
    SecureBytes copy(*secret);  // before the old buffer goes: the view may be of it
    timeStamp_ = now();
    secret_ = std::move(copy);
    confirmed_ = false;
    technology_ = technology;
    lfType_ = kind;
}

void VornLocalFactorTemporaryBaseRecord::setBiometricLocalFactor(LocalFactorTechnology technology) {
    timeStamp_ = now();
    secret_.reset();
    confirmed_ = true;
    technology_ = technology;
}

void VornLocalFactorTemporaryBaseRecord::resetLocalFactorSecret() {
    timeStamp_ = UNSET_TIME;
    secret_.reset();
    confirmed_ = false;
    multiUse_ = false;
}

void VornLocalFactorTemporaryBaseRecord::refreshLf(bool refresh, std::int32_t bufferTimeSeconds) {
    const std::int64_t time = now();
    if (refresh && time < endOf(timeStamp_, bufferTimeSeconds)) {
        timeStamp_ = time;
    }
}

bool VornLocalFactorTemporaryBaseRecord::isBiometric() const {
    return technology_ == LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FACE_ID ||
           technology_ == LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID;
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorTemporaryBaseRecord::getTmpLocalFactor(
    std::int32_t bufferTimeSeconds) const {
    bool reusable = confirmed_ && now() <= endOf(timeStamp_, bufferTimeSeconds);
    bool withSecret = reusable && secret_.has_value();
    if (!withSecret) {
        reusable = false;
        if (multiUse_) {
            const bool bareComfort = !secret_ && lfType_ == LocalFactorIndex::COMFORT_FACTOR && !isBiometric();
            reusable = !bareComfort;
            withSecret = reusable && secret_.has_value();
        }
    }
    if (!reusable) {
        return nullptr;
    }
    auto exchange = std::make_shared<VornLocalFactorExchange>();
    if (withSecret) {
        exchange->setLocalFactorSecret(*secret_);
        exchange->setReturnCode(VornReturnCode::VORN_RC_OK);
        exchange->setLocalFactorTechnologyIndex(technology_);
        exchange->setLfType(lfType_);
    } else if (isBiometric()) {
        exchange->setReturnCode(VornReturnCode::VORN_RC_OK);
        exchange->setLocalFactorTechnologyIndex(technology_);
        exchange->setBioVerificationOk(true);
        exchange->setLfType(LocalFactorIndex::COMFORT_FACTOR);
    }
    return exchange;
}

VornLocalFactorTemporaryBaseRecord::SecretView VornLocalFactorTemporaryBaseRecord::getLocalFactorSecret() const {
    if (!secret_) {
        return std::nullopt;
    }
    return secret_->view();
}

}  // namespace vorn
