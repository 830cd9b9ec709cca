#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/VornCoreSecurityProfile.h"
#include "crypto/keys/AsymmetricKey.h"
#include "crypto/BigInteger.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/curves/EcPoint.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The server's side of the protocol's cryptography, written against the
// crypto layer and the label table only: what the peer enciphers the client
// deciphers (and the other way round), so the direction labels are swapped.
class PeerCrypto {
public:
    PeerCrypto() = delete;

    // The session cipher under the profile's HMAC, key length and coding.
    static Bytes encryptToClient(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& profile,
                                 std::string_view transformation, std::int32_t counter);
    static Bytes decryptFromClient(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& profile,
                                   std::string_view transformation, std::int32_t counter);
    // The session MAC: HMAC of the data under the HMAC of the signature label.
    static Bytes sessionMac(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& profile);

    // The first exchange: with a key agreement ciphered and MAC'd under the
    // agreed secret, without one in the clear and digested.
    static bool hasKeyAgreement(const VornCoreSecurityProfile& profile);
    static std::string initTransformation(const VornCoreSecurityProfile& profile);
    static Bytes initEncrypt(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& profile);
    static Bytes initDecrypt(const Bytes& data, const Bytes& secret, const VornCoreSecurityProfile& profile);
    static Bytes initSign(const Bytes& transcript, const Bytes& secret, const VornCoreSecurityProfile& profile);

    // Derived secrets.
    static Bytes authKey(const Bytes& sessionKey, const VornCoreSecurityProfile& profile);
    static Bytes anticopyKey(const Bytes& sessionKey, const VornCoreSecurityProfile& profile,
                             std::optional<std::int32_t> round);
    static Bytes digest(const Bytes& data, const VornCoreSecurityProfile& profile);
    // The replica factor's init secret the client derives from the init's
    // session key: the HMAC cut to a whole number of the client's local key
    // length in bytes.
    static Bytes replicaInitSecret(const Bytes& sessionKey, const VornCoreSecurityProfile& profile);

    // Schnorr: the session key from the server's nonce k and the client's
    // commitment, the signature (E, s) over a transcript with T = k*G, and the
    // check of the client's proof s*G + e*X == T_c.
    static Bytes schnorrSessionKey(const BigInteger& k, const EcPoint& clientCommit,
                                   const VornCoreSecurityProfile& profile);
    struct SchnorrSignature {
        Bytes e;
        Bytes s;
    };
    static SchnorrSignature schnorrSign(const Bytes& transcript, const BigInteger& k, const BigInteger& x,
                                        const EcCurve& curve, const VornCoreSecurityProfile& profile);
    static bool schnorrProofHolds(const Bytes& transcript, const Bytes& s, const EcPoint& clientKey,
                                  const EcPoint& clientCommit, const EcCurve& curve,
                                  const VornCoreSecurityProfile& profile);

    // Key agreement of the server: a fresh pair (DH on the fixed group, or
    // ECDH on the profile's curve), its encoded public key, the shared secret.
    static AsymmetricKey agreementKey(const VornCoreSecurityProfile& profile);
    static Bytes agreementPublicKey(const AsymmetricKey& key);
    static Bytes agree(const AsymmetricKey& own, const Bytes& peerPublicKey, const VornCoreSecurityProfile& profile);
};

}  // namespace vorn
