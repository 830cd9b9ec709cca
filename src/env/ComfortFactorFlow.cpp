#include "env/ComfortFactorFlow.h"

#include <algorithm>

#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/bytes/SecureBytes.h"

namespace vorn {

namespace {

using Tech = LocalFactorTechnology;
using Verdict = ComfortFactorDevice::Verdict;

bool isBiometric(Tech t) {
    return t == Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID || t == Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID;
}

bool isPossession(Tech t) {
    return t == Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE || t == Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG;
}

ComfortFactorFlow::Entry refused(Tech technology) {
    auto entry = std::make_shared<VornLocalFactorExchange>();
    entry->setReturnCode(VornReturnCode::VORN_RC_NAU);
    entry->setLocalFactorTechnologyIndex(technology);
    return entry;
}

// The secret read from the device, handed on and wiped here.
void takeSecret(VornLocalFactorExchange& entry, OptBytes& secret) {
    entry.setLocalFactorSecret(secret);
    if (secret) {
        SecureBytes::wipe(*secret);
    }
}

}  // namespace

bool ComfortFactorFlow::offers(Tech technology) {
    const auto offered = device_->getTechnologies();
    return std::find(offered.begin(), offered.end(), technology) != offered.end();
}

ComfortFactorFlow::Entry ComfortFactorFlow::personal(const std::shared_ptr<VornLocalFactorBaseRecord>& record) {
    Entry entry = personalFactor_ ? personalFactor_(record) : nullptr;
    return entry ? entry : refused(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
}

std::vector<Tech> ComfortFactorFlow::getAvailableComfortFactorTechnology() { return device_->getTechnologies(); }

bool ComfortFactorFlow::isBtDeviceVisible() { return device_->isBtDeviceVisible(); }

Verdict ComfortFactorFlow::checkBiometric(const std::string& reason) {
    for (const Tech technology : device_->getTechnologies()) {
        if (isBiometric(technology)) {
            return device_->checkBiometric(technology, reason);
        }
    }
    return Verdict::NOT_AVAILABLE;
}

ComfortFactorFlow::Entry ComfortFactorFlow::getComfortFactor(
    const std::shared_ptr<VornLocalFactorBaseRecord>& comfortRecord,
    const std::shared_ptr<VornLocalFactorBaseRecord>& personalRecord) {
    if (!comfortRecord || !offers(comfortRecord->getLocalFactorTechnologyIndex())) {
        return personal(personalRecord);
    }
    const Tech technology = comfortRecord->getLocalFactorTechnologyIndex();
    if (isBiometric(technology)) {
        const Verdict verdict = device_->checkBiometric(technology, comfortRecord->getLfDisplayName().value_or(""));
        switch (verdict) {
            case Verdict::PASSED:
            case Verdict::FAILED: {
                // A failed check is an answer too: the verdict travels, never a secret.
                auto entry = std::make_shared<VornLocalFactorExchange>();
                entry->setReturnCode(VornReturnCode::VORN_RC_OK);
                entry->setLocalFactorTechnologyIndex(technology);
                entry->setBioVerificationOk(verdict == Verdict::PASSED);
                return entry;
            }
            case Verdict::CANCELLED: return personal(personalRecord);
            case Verdict::NOT_AVAILABLE: return refused(technology);
        }
        return refused(technology);
    }
    if (isPossession(technology)) {
        OptBytes secret = device_->readPossessionSecret(technology);
        if (!secret) {
            return personal(personalRecord);
        }
        auto entry = std::make_shared<VornLocalFactorExchange>();
        entry->setReturnCode(VornReturnCode::VORN_RC_OK);
        entry->setLocalFactorTechnologyIndex(technology);
        takeSecret(*entry, secret);
        return entry;
    }
    return personal(personalRecord);
}

ComfortFactorFlow::Entry ComfortFactorFlow::getNewComfortFactor(const std::vector<Tech>& technologies) {
    for (const Tech technology : technologies) {
        if (!offers(technology)) {
            continue;
        }
        auto entry = std::make_shared<VornLocalFactorExchange>();
        entry->setLocalFactorTechnologyIndex(technology);
        entry->setIsNew(true);
        if (isBiometric(technology)) {
            if (device_->checkBiometric(technology, "") != Verdict::PASSED) {
                return refused(technology);
            }
            entry->setBioVerificationOk(true);
            // Each biometric factor gets a secret of its own; the check carries none.
            OptBytes secret = VornCryptoServices::generateRandom(4);
            takeSecret(*entry, secret);
            entry->setReturnCode(VornReturnCode::VORN_RC_OK);
            return entry;
        }
        if (isPossession(technology)) {
            OptBytes secret = device_->readPossessionSecret(technology);
            if (!secret) {
                return refused(technology);
            }
            takeSecret(*entry, secret);
            entry->setReturnCode(VornReturnCode::VORN_RC_OK);
            return entry;
        }
    }
    return refused(Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN);
}

}  // namespace vorn
