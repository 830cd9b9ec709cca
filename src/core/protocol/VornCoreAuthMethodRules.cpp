/*
 * Decides whether the crypto layer can serve a security profile, and merges a server's profile
 * with local minimums into a final one. Callers reach the rules through get(), which prefers an
 * installed set over a default built on the first call.
 */
#include "core/protocol/VornCoreAuthMethodRules.h"

#include <algorithm>

#include "core/records/VornCoreSecurityProfile.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

Installed<const VornCoreAuthMethodRules> VornCoreAuthMethodRules::ref;

std::shared_ptr<const VornCoreAuthMethodRules> VornCoreAuthMethodRules::get() {
    // Shared ownership keeps the returned rules alive for the caller even if another set is
    // installed meanwhile.
    static const auto standard = std::make_shared<const VornCoreAuthMethodRules>();
    auto installed = ref.get();
    return installed ? installed : standard;
}

bool VornCoreAuthMethodRules::verifySecurityProfile(const VornCoreSecurityProfile& p) const {
    // An identificator length of 0 is refused, while a random string length of 0 passes and only a
    // negative one fails.
    if (p.getIdentificatorLength() <= 0 || p.getRandomStringLength() < 0) {
        return false;
    }
    if (!VornCryptoServices::isACryptSupported(p.getAsymetricKeyAlgorithm(), p.getAsymetricKeySize(),
                                               p.getECGenParameterSpec()) ||
        !VornCryptoServices::isSignatureSupported(p.getSignatureAlgorithm()) ||
        !VornCryptoServices::isHashSupported(p.getHashAlgorithm()) ||
        !VornCryptoServices::isUKPCryptSupported(p.getCipherTransformation()) ||
        !VornCryptoServices::isHmacSupported(p.getHmacAlgorithmName()) ||
        !VornCryptoServices::isSCryptSupported(p.getSessionCipherTransformationName(), p.getSymetricKeyLength())) {
        return false;
    }
    // Key agreement is optional: an absent name, or "none" in any letter case, passes without
    // asking the crypto layer.
    const auto ka = p.getInitKeyAgreementAlgorithmName();
    return !ka || AsciiCase::equalsIgnoreCase(*ka, "none") || VornCryptoServices::isKeyAgreementSupported(ka);
}

VornCoreSecurityProfile& VornCoreAuthMethodRules::securityParametersLocalControl(
    VornCoreSecurityProfile& f, const VornCoreSecurityProfile& server, const VornCoreSecurityProfile* local) const {
    // Names, algorithms and home values come from the server alone; the local profile has a say
    // only in the four sizes at the end.
    f.setAsymetricKeyAlgorithm(server.getAsymetricKeyAlgorithm());
    f.setSignatureAlgorithm(server.getSignatureAlgorithm());
    f.setCipherTransformation(server.getCipherTransformation());
    f.setSessionCipherTransformationName(server.getSessionCipherTransformationName());
    f.setInitKeyAgreementAlgorithmName(server.getInitKeyAgreementAlgorithmName());
    f.setHmacAlgorithmName(server.getHmacAlgorithmName());
    f.setHashAlgorithm(server.getHashAlgorithm());
    f.setECGenParameterSpec(server.getECGenParameterSpec());
    f.setSignatureCodingName(server.getSignatureCodingName());
    f.setHomeVuxMode(server.getHomeVuxMode());
    f.setHomeVuxSpid(server.getHomeVuxSpid());
    f.setHomeVuxR3Url(server.getHomeVuxR3Url());
    f.setHomeVuxGuiUrl(server.getHomeVuxGuiUrl());
    f.setHomeVuxName(server.getHomeVuxName());
    // A local value above zero raises the server's; otherwise the server's stands.
    const auto merge = [&](std::int32_t serverValue, std::int32_t localValue) {
        // With a server value of 2048, a local 3072 gives 3072 and a local 1024 still gives 2048,
        // so the local profile can never weaken a size.
        return (local != nullptr && localValue > 0) ? std::max(localValue, serverValue) : serverValue;
    };
    // Arguments are evaluated before merge can test the pointer, so each call guards against a
    // null local profile itself.
    f.setAsymetricKeySize(merge(server.getAsymetricKeySize(), local ? local->getAsymetricKeySize() : 0));
    f.setRandomStringLength(merge(server.getRandomStringLength(), local ? local->getRandomStringLength() : 0));
    f.setSecretInfoLength(merge(server.getSecretInfoLength(), local ? local->getSecretInfoLength() : 0));
    f.setSymetricKeyLength(merge(server.getSymetricKeyLength(), local ? local->getSymetricKeyLength() : 0));
    return f;
}

}  // namespace vorn
