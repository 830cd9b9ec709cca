/*
 * Serves random bytes from OpenSSL's generator and seed bytes from the kernel. Failures to obtain
 * bytes surface as ProviderException, so a caller does not receive a partly filled buffer as a
 * success.
 */
#include "crypto/random/OsSecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <string>

#include <openssl/rand.h>

#include "crypto/random/ProviderException.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

void OsSecureRandom::engineSetSeed(const OptBytes& seed) {
    if (!seed) {
        throw NullPointerException(std::string("seed"));
    }
    if (!seed->empty()) {
        // The entropy estimate of 0.0 mixes the bytes in without counting them as randomness.
        RAND_add(seed->data(), static_cast<int>(seed->size()), 0.0);
    }
}

void OsSecureRandom::engineNextBytes(std::span<std::uint8_t> output) {
    if (!output.empty() && RAND_bytes(output.data(), static_cast<int>(output.size())) != 1) {
        throw ProviderException(std::string("random bytes not available"));
    }
}

Bytes OsSecureRandom::engineGenerateSeed(std::int32_t count) {
    if (count < 0) {
        throw IllegalArgumentException(std::to_string(count));
    }
    Bytes out(static_cast<std::size_t>(count));
    systemBytes(out);
    return out;
}

void OsSecureRandom::systemBytes(std::span<std::uint8_t> output) {
    std::size_t done = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes at done; another error leaves the rest to OpenSSL below.
    while (done < output.size()) {
        const ssize_t n = getrandom(output.data() + done, output.size() - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (done < output.size() &&
        RAND_bytes(output.data() + done, static_cast<int>(output.size() - done)) != 1) {
        throw ProviderException(std::string("operating-system random bytes not available"));
    }
}

}  // namespace vorn
