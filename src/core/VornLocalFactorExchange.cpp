#include "core/VornLocalFactorExchange.h"

namespace vorn {

VornLocalFactorExchange::SecretView VornLocalFactorExchange::getLocalFactorSecret() const {
    if (!secret_) {
        return std::nullopt;
    }
    return secret_->view();
}

void VornLocalFactorExchange::setLocalFactorSecret(const OptBytes& secret) {
    if (!secret) {
        secret_.reset();
        return;
    }
    secret_ = SecureBytes(std::span<const std::uint8_t>(*secret));  // the old buffer is wiped as it goes
}

void VornLocalFactorExchange::setLocalFactorSecret(const SecureBytes& secret) {
    secret_ = secret.clone();  // a copy first: the argument may be this exchange's own
}

}  // namespace vorn
