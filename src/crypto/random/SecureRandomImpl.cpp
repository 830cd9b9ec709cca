#include "crypto/random/SecureRandomImpl.h"

#include "crypto/random/EngineException.h"
#include "crypto/random/ProviderException.h"
#include "foundation/log/Log.h"

namespace vorn {

void SecureRandomImpl::engineSetSeed(const OptBytes& seed) {
    std::lock_guard lock(mutex_);
    engine_.engineSetSeed(seed);
}

void SecureRandomImpl::engineNextBytes(std::span<std::uint8_t> output) {
    std::lock_guard lock(mutex_);
    try {
        engine_.engineNextBytes(output);
    } catch (const EngineException& e) {
        std::string causeText;
        try {
            if (e.getCause()) {
                std::rethrow_exception(e.getCause());
            }
        } catch (const std::exception& cause) {
            causeText = cause.what();
            Log::e("SecureRandomImpl", causeText, cause);
        }
        throw ProviderException(e.getMessage(), e.getCause());
    }
}

Bytes SecureRandomImpl::engineGenerateSeed(std::int32_t count) {
    std::lock_guard lock(mutex_);
    return engine_.engineGenerateSeed(count);
}

}  // namespace vorn
