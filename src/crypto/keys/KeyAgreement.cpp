/*
 * Derives the agreed secret after decoding the peer's key as EC or DH, whichever matches the own
 * private key's type.
 */
#include "crypto/keys/KeyAgreement.h"

#include "crypto/CryptoAdapter.h"

namespace vorn {

Bytes KeyAgreement::doFinal(std::span<const std::uint8_t> peerPublicKey, bool pad) const {
    const bool ec = EVP_PKEY_is_a(privateKey_.get(), "EC") == 1;
    EvpPkey peer = CryptoAdapter::decodePublicKey(peerPublicKey, ec ? "EC" : "DH", false);
    return CryptoAdapter::derive(privateKey_.get(), peer.get(), pad);
}

}  // namespace vorn
