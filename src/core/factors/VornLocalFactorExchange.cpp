#include "core/factors/VornLocalFactorExchange.h"

namespace vorn {

namespace {

void wipe(OptBytes& secret) {
    if (secret) {
        SecureBytes::wipe(*secret);
        secret.reset();
    }
}

}  // namespace

VornLocalFactorExchange& VornLocalFactorExchange::operator=(const VornLocalFactorExchange& other) {
    if (this != &other) {
        OptBytes secret = other.secret_;
        wipe(secret_);
        returnCode_ = other.returnCode_;
        technology_ = other.technology_;
        lfId_ = other.lfId_;
        lfDisplayName_ = other.lfDisplayName_;
        lfInternalId_ = other.lfInternalId_;
        secret_ = std::move(secret);
        isNew_ = other.isNew_;
        bioVerificationOk_ = other.bioVerificationOk_;
        lfType_ = other.lfType_;
    }
    return *this;
}

VornLocalFactorExchange::~VornLocalFactorExchange() { wipe(secret_); }

void VornLocalFactorExchange::setLocalFactorSecret(const OptBytes& secret) {
    OptBytes copy = secret;  // first: the argument may be this exchange's own
    wipe(secret_);
    secret_ = std::move(copy);
}

void VornLocalFactorExchange::setLocalFactorSecret(const SecureBytes& secret) {
    OptBytes copy = Bytes(secret.view().begin(), secret.view().end());
    wipe(secret_);
    secret_ = std::move(copy);
}

}  // namespace vorn
