#include "localfactor/VornLocalFactorUtils.h"

#include "core/VornCoreRunEngine.h"
#include "core/VornLocalFactorExchange.h"
#include "core/VornLocalFactorMemRecord.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/SecureBytes.h"
#include "localfactor/VornLocalFactorMain.h"
#include "vocabulary/CoreErrors.h"
#include "vocabulary/UnsupportedOperationException.h"

namespace vorn {

namespace {

[[noreturn]] void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

std::shared_ptr<VornLocalFactorExchange> refused() {
    auto exchange = std::make_shared<VornLocalFactorExchange>();
    exchange->setReturnCode(VornReturnCode::VORN_RC_NAU);
    return exchange;
}

}  // namespace

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorUtils::getPersonalFactorSecret(std::int32_t position,
                                                                                       std::int32_t bufferTime) {
    const auto tmp = main_.getTmpRecordAt(position);
    if (tmp) {
        auto buffered = tmp->getTmpLocalFactor(bufferTime);
        if (buffered && buffered->getLocalFactorSecret()) {
            return buffered;
        }
    }
    const auto record = main_.getLfRecordAt(position);
    if (!record) {
        return refused();
    }
    auto entered = main_.getPersonalFactor(record, position);
    if (!entered) {
        return refused();
    }
    const OptBytes& secret = entered->getLocalFactorSecret();
    if (entered->getReturnCode() != VornReturnCode::VORN_RC_OK || !secret) {
        return entered;
    }
    const auto method = main_.getLocalSecurityProfile().getLocalFactorHashMethod();
    SecureBytes digest(VornCryptoServices::newFileDigest(method.value_or(""), *secret, std::nullopt));
    if (tmp) {
        tmp->setLocalFactorSecret(digest.view(), entered->getLocalFactorTechnologyIndex(),
                                  LocalFactorIndex::PERSONAL_FACTOR);
    }
    entered->setLocalFactorSecret(digest);
    return entered;
}

VornReturnCode VornLocalFactorUtils::secondaryVerifyLocalFactor(SecretView, std::int32_t, std::int64_t,
                                                                VornCoreRunEngine*) {
    return VornReturnCode::VORN_RC_UNKNOWN;
}

VornReturnCode VornLocalFactorUtils::doRecoverPersonalFactor(bool others, const std::vector<CharArray>& spIds) {
    if (others || !spIds.empty()) {
        unsupported();  // the recovery by revocation at the user's servers
    }
    auto guard = main_.lockStore();
    const auto memory = main_.getCurrentLfMemRecord();
    if (!memory) {
        unsupported();
    }
    for (const auto& tmp : memory->getTmpLfRecord()) {
        if (tmp) {
            tmp->resetLocalFactorSecret();
        }
    }
    memory->getTmpLfRecord().clear();
    memory->getLFRecord().clear();
    if (!main_.isLfRevocation()) {
        main_.clearReplicaVuxSpid();
        main_.setCurrentVornSharedSecret(std::nullopt);
        main_.setCurrentVornSharedSecretId(VornLocalFactorMemRecord::UNSET_ID);
        memory->setHomeSpid(std::nullopt);
        memory->setHomeVuxR3Url(std::nullopt);
        memory->setHomeVuxGuiUrl(std::nullopt);
    }
    guard.unlock();
    main_.syncStore();
    main_.getEngine().resetAsked();
    return VornReturnCode::VORN_RC_OK;
}

void VornLocalFactorUtils::removeLocalFactorData(std::int32_t position) {
    auto guard = main_.lockStore();
    const auto memory = main_.getCurrentLfMemRecord();
    if (!memory) {
        unsupported();
    }
    auto& records = memory->getLFRecord();
    if (position < 0 || static_cast<std::size_t>(position) >= records.size()) {
        unsupported();
    }
    records.erase(records.begin() + position);
    // The buffer goes with its factor, so the lists stay parallel.
    auto& buffers = memory->getTmpLfRecord();
    if (static_cast<std::size_t>(position) < buffers.size()) {
        if (buffers[static_cast<std::size_t>(position)]) {
            buffers[static_cast<std::size_t>(position)]->resetLocalFactorSecret();
        }
        buffers.erase(buffers.begin() + position);
    }
    for (const auto& record : records) {
        const std::int32_t alternative = record->getAlternativeLf();
        if (alternative == position) {
            record->setAlternativeLf(VornLocalFactorMain::NOT_FOUND);
        } else if (alternative > position) {
            record->setAlternativeLf(alternative - 1);
        }
    }
    guard.unlock();
    main_.syncStore();
}

void VornLocalFactorUtils::resetLocalReplica() {
    const auto guard = main_.lockStore();
    const auto memory = main_.getCurrentLfMemRecord();
    if (!memory) {
        unsupported();
    }
    memory->setReplicaVuxSpid(std::nullopt);
    memory->setReplicaType(ReplicaType::REPLICA_TYPE_NONE);
}

void VornLocalFactorUtils::doRfReferenceChange(VornCoreIdRecord&, VornCoreRunEngine&) {}

void VornLocalFactorUtils::confirmRfChangeSuccess(VornCoreIdRecord&, VornCoreRunEngine&) {}

}  // namespace vorn
