#include "PeerProviderKey.h"

#include "crypto/CryptoAdapter.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

namespace {

// Test keys, made once for the peer and never used elsewhere.
constexpr std::string_view kRsaPkcs8 =
    "MIIEvgIBADANBgkqhkiG9w0BAQEFAASCBKgwggSkAgEAAoIBAQDfKPZOkJ7bppH61p0v9WjzlE+rt2VMIOapXwZpUl7Qnbhrs/wE"
    "c5R7YQ9cEtHgUemW6EX+uJaNj7Ple5Y4f91exwXFFvGczlyHTSFhsZsKaEd6/Q8GNCG+wxCrFkwK2g3l/+hHWVPbMoXrl0P57y/F"
    "g0wA2bG0RpUKl+I327929jqVAmtj+O/dJav7YY2jQbgYxSL0pZNhq4UCz+YS3G1ULbkWliv3fxehh2TBD/Q76mDnCCYIu0j4J9i4"
    "CkKuxqdPBeAM6FdybUC6mUcLKy1QfVTFSwVlO2Wmshv7wX9OkHHr/kfCm66iYTqku66JQzgTIcC3SOOKRlsz6mGlZqQrAgMBAAEC"
    "ggEAPDEjRouxnZNvOpZarY3nMhQl7S45b3BMZxDPfOcP1ftEvCA+8MBwI1tJtk8JNxVBCUg7YPpO+X3ySwqruS+b+S17e+61WtM6"
    "l/AQ+fXa2NLJvP226Lh1Baw9ubf46NBqAUimUWBhwvT8tFAHsMl4PDEu9efCC9sh5kqTZPerzB0bE4j1YVEWp6w69up0plrhyGGO"
    "rIBx7twXMgnnOkr5LtOIODEGok1lny6ItyskF5vOkd9IsqfNJR1b54loelsr53A9JC16JBxPhMDDDjeK+xfHJAWtYXqLdPH/RsAy"
    "Q84nqYafD7FjVGKrTmjQnw8zDEbvvi3Fh7YlAEUJwksT8QKBgQD7XtP0qPuVbz/MoUA+KBE/YXyfX55pB5cUnTtC9y4p4/25ekL9"
    "jplQFYMMbqmkWFimIxpmCqwg4rCn4k4MN0rJ2+7hTWs87gLt6oBj8dMGGKbHFSM8vZTLanZ8S06k1FICxALi0V2ba1EqOhOlCma5"
    "h/V55Wyv0pFpeYPbWRc2WQKBgQDjRSBjb7DCAjmoGctosoDUqLHiilamv6grjAsrUumaqrMEb+tVLG8zgKknGf51CgVLSW1BrjKc"
    "lDwLrOQjwmA3BugQkcY0X66kEizJzJDrjqH+m59Xl0XKZUh3WIVgNIVgDlSCNMQXkCCt91kjYHr/0YNBfRp+ZQ/syKLFC1EmIwKB"
    "gQDsmYc7hEq5jysn+qczWhdR5vqcMC40gdZsqsn68BndiCFrkW64pp4byQO+kfLPI/Dc/7F7VpRJp9XLT7FSwkB826xvGKXVhdnw"
    "Aoeyiw2rcUyZmoW+SFtjU+QOffuaHdbLj59/yr0m6s5Mxrly4OVrwFMH1zCEFdiUxLGdpq+4kQKBgGk9vX3OXr+4YBKjvznAT0Aq"
    "zhTlkrKs1ac0toddYaepnDRVz1glt2jWD3533wk7lrACVIGxtOYlDpkpeovEmuFgZV4m4u2l0S1Q7USVYhZyejl4vxTEjCDpPeFm"
    "MH0YVRriB+gznwp6R2fHvpNPPiXwUyOkVvxouDMhxZ4RW4aZAoGBAM29vMi2+e0OfkyMCbvblVrH2E1SSkf3k9BrMV2+0L0rEldL"
    "I49kbtSyQaCcWkh1f65KiE0ELi1e+HQ4IqE+ybj3NaIkp768LkzYocjZ/uOta6ENjzdd9nRWvJ2gJ/AraR2cNb7Wq/bSjOPqdFTS"
    "wERGm1yL+jlW7sJj33cSg2hj";
constexpr std::string_view kEcPkcs8 =
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgqoEN7kX74Fs2SQ70PCRcH9c+H3nizGwnd1eabMjiREShRANCAATS"
    "KFIX1OoseVIFLjtmCQPcbUnhtEaS8B6owNCyskQXhJSg1492/FUS5+Hjgq2NZB4NzbxBhGLXCMz5vQobIeuJ";
constexpr std::string_view kSchnorrScalar = "bd62392be035711faec0e3a01edbede5448d2a989caf431af0040425831dd75c";

Bytes fromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

std::shared_ptr<EVP_PKEY> share(EvpPkey key) { return std::shared_ptr<EVP_PKEY>(key.release(), EVP_PKEY_free); }

}  // namespace

PeerProviderKey PeerProviderKey::forVariant(APTypeName variant, std::string_view curve) {
    PeerProviderKey key;
    switch (variant) {
        case APTypeName::AP_4_UKP: {
            const Bytes der = Base64::decode(kRsaPkcs8);
            key.privateKey_ = AsymmetricKey(share(CryptoAdapter::decodePrivateKey(der, "RSA")));
            key.publicKey_ = CryptoAdapter::encodePublicKey(key.privateKey_.get());
            return key;
        }
        case APTypeName::AP_5_UKP2: {
            const Bytes der = Base64::decode(kEcPkcs8);
            key.privateKey_ = AsymmetricKey(share(CryptoAdapter::decodePrivateKey(der, "EC")));
            key.publicKey_ = CryptoAdapter::encodePublicKey(key.privateKey_.get());
            return key;
        }
        case APTypeName::AP_6_UKP3: {
            const auto ec = EcCurve::byName(curve);
            if (!ec) {
                throw IllegalArgumentException("no such curve: " + std::string(curve));
            }
            key.scalar_ = BigInteger::fromUnsigned(fromHex(kSchnorrScalar));
            key.publicKey_ = ec->multiplyGenerator(key.scalar_).getEncoded();
            key.privateKey_ = VornCryptoServices::getPrivateKeyFromECBigIntAndCurve(key.scalar_, curve);
            return key;
        }
        case APTypeName::AP_UNKNOWN:
            break;
    }
    throw IllegalArgumentException(std::string("no provider key for this variant"));
}

Bytes PeerProviderKey::sign(const Bytes& data, std::string_view signatureAlgorithm) const {
    return CryptoAdapter::sign(signatureAlgorithm, privateKey_.get(), data);
}

Bytes PeerProviderKey::decrypt(const Bytes& data, std::string_view transformation) const {
    const OptBytes plain = VornCryptoServices::doAsymmetricMessageDecrypt(data, privateKey_, transformation);
    if (!plain) {
        throw IllegalArgumentException(std::string("nothing to decrypt"));
    }
    return *plain;
}

}  // namespace vorn
