#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/VornCoreChars.h"
#include "core/protocol/VornCoreKeyAgreementStart.h"
#include "core/protocol/VornCoreKeyAgreementReply.h"
#include "core/records/VornCoreOffLineLoginData.h"
#include "core/protocol/VornCoreSchnorr.h"
#include "core/protocol/VornCoreSchnorrKeyPair.h"
#include "core/protocol/VornCoreSchnorrVornCommit.h"
#include "core/protocol/VornCoreSchnorrVornProof.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "crypto/BigInteger.h"
#include "crypto/curves/EcPoint.h"
#include "crypto/keys/KeyAgreement.h"
#include "crypto/keys/VornEncodedKeyPair.h"
#include "platform/run/Sleeper.h"
#include "protocol/messages/parts/LocalParameterType.h"
#include "vocabulary/protocol/APTypeName.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

class VornCoreMemory;
class VornCoreIdRecord;
class VornCoreExtObjectProfile;
class VornCoreLocalSecurityProfile;
class VornCoreVornId;

// The identity core's door to cryptography: it picks algorithm names,
// lengths and codings out of profiles and hands them to VornCryptoServices,
// and takes the core's decisions on security parameters, validity,
// versions, extension objects, one-time passwords and delays.
class VornCoreMath {
public:
    VornCoreMath() = delete;

    static constexpr std::int64_t UNLIMITED_TIME = VornCoreSecurityProfile::UNLIMITED_TIME;
    static constexpr std::int32_t UNLIMITED_COUNT = VornCoreSecurityProfile::UNLIMITED_COUNT;
    // Answers of findExtObject besides a position.
    static constexpr std::int32_t EXT_NONE = -1;
    static constexpr std::int32_t EXT_STATIC = 2147483647;
    static constexpr std::int32_t EXT_AMBIGUOUS = -2147483647 - 1;

    // Waiting goes through this sleeper (the thread's own sleep when none is installed).
    static Installed<Sleeper> sleeper;

    // --- identifiers, random strings, keys
    static Bytes getNewUidP(const VornCoreSecurityProfile& profile, VornCoreMemory& memory);
    static Bytes getNewRs(const VornCoreSecurityProfile& profile);
    static VornEncodedKeyPair getNewEncryptedKeyPair(const VornCoreSecurityProfile& profile);
    static std::int32_t geKeyIdOffset();

    // --- asymmetric operations of an identity
    static OptBytes doUkpEncryptMessage(const OptBytes& message, const OptBytes& publicKey,
                                        const VornCoreSecurityProfile& profile);
    static OptBytes doUkpDecryptMessage(const OptBytes& message, const OptBytes& privateKey,
                                        const VornCoreSecurityProfile& profile);
    static OptBytes doUkpSign(const Bytes& message, const OptBytes& privateKey, const VornCoreSecurityProfile& profile);
    static bool doUkpVerify(const OptBytes& message, const OptBytes& signature, const OptBytes& publicKey,
                            const VornCoreSecurityProfile& profile);

    // --- key agreement
    static bool isKeyAgreement(const VornCoreSecurityProfile& profile);
    // The first side's key pair of a key agreement, its public key to send.
    static VornCoreKeyAgreementStart startKeyAgreement(const VornCoreSecurityProfile& profile);
    // The answering side: its own key and the secret agreed with the peer's key.
    static VornCoreKeyAgreementReply answerKeyAgreement(const Bytes& peerPublicKey,
                                                        const VornCoreSecurityProfile& profile);
    // The first side: the secret agreed with the key the peer answered with.
    static Bytes finishKeyAgreement(const Bytes& peerPublicKey, const KeyAgreement& keyAgreement,
                                           const VornCoreSecurityProfile& profile);

    // --- first exchange and session protection
    static OptBytes doInitEncryptMessage(const OptBytes& message, const OptBytes& secret,
                                         const VornCoreSecurityProfile& profile);
    static OptBytes doInitDecryptMessage(const OptBytes& message, const OptBytes& secret,
                                         const VornCoreSecurityProfile& profile);
    static OptBytes doInitUkpSign(const OptBytes& message, const OptBytes& secret,
                                  const VornCoreSecurityProfile& profile);
    static bool doInitUkpVerify(const OptBytes& message, const OptBytes& received, const OptBytes& secret,
                                const VornCoreSecurityProfile& profile);
    static OptBytes doSessionUkpEncryptMessage(const OptBytes& message, const OptBytes& sessionSecret,
                                               const VornCoreSecurityProfile& profile, std::int32_t counter);
    static OptBytes doSessionUkpDecryptMessage(const OptBytes& message, const OptBytes& sessionSecret,
                                               const VornCoreSecurityProfile& profile, std::int32_t counter);
    static OptBytes doSessionUkpSign(const OptBytes& message, const OptBytes& sessionSecret,
                                     const VornCoreSecurityProfile& profile);
    static bool doSessionUkpVerify(const OptBytes& message, const OptBytes& received, const OptBytes& sessionSecret,
                                   const VornCoreSecurityProfile& profile);

    // --- derived secrets
    static Bytes doUkpAuthKey(const OptBytes& secret, const VornCoreSecurityProfile& profile);
    static Bytes doUkpAnticopyKey(const OptBytes& secret, const VornCoreSecurityProfile& profile);
    static Bytes doUkpAnticopyKey(const OptBytes& secret, const VornCoreSecurityProfile& profile, std::int32_t index);
    static Bytes getMeetingRoomId(const OptBytes& linkSecret, std::string_view hmacAlgorithm, std::string_view coding);
    static Bytes getLinkSecondarySecret(const OptBytes& linkSecret, std::string_view hmacAlgorithm,
                                        std::string_view coding);
    static Bytes doLfInitSecret(const OptBytes& secret, std::string_view hmacAlgorithm, std::string_view coding,
                                std::int32_t keyBits);
    static Bytes doReplicaInitSecret(const OptBytes& secret, std::string_view hmacAlgorithm, std::string_view coding,
                                     std::int32_t keyBits);
    static Bytes doOffLineInitSecret(const OptBytes& secret, const VornCoreExtObjectProfile& extProfile);

    // --- local protection and synchronisation records
    static OptBytes getLocalEncryptMessage(const OptBytes& message, const OptBytes& secret,
                                           std::string_view hmacAlgorithm, std::string_view transformation,
                                           std::int32_t keyBits, std::string_view coding, const OptBytes& ivSecret);
    static OptBytes getLocalDecryptMessage(const OptBytes& message, const OptBytes& secret,
                                           std::string_view hmacAlgorithm, std::string_view transformation,
                                           std::int32_t keyBits, std::string_view coding, const OptBytes& ivSecret);
    static Bytes getSpareLocalDecryptMessage(std::int32_t length);
    static OptBytes doLfSyncEncrypt(const OptBytes& message, const OptBytes& secret, std::string_view hmacAlgorithm,
                                    std::string_view transformation, std::int32_t keyBits, const OptChars& extra,
                                    std::int64_t counter, std::string_view coding);
    static OptBytes doLfSyncDecrypt(const OptBytes& message, const OptBytes& secret, std::string_view hmacAlgorithm,
                                    std::string_view transformation, std::int32_t keyBits, const OptChars& extra,
                                    std::int64_t counter, std::string_view coding);

    // The local-link secret among a message's local parameters: absent for an
    // absent list; the first parameter named like it (ignoring case); the
    // unsupported-feature error when no parameter has that name.
    static std::optional<std::string> getLocalLinkSecretText(const std::vector<LocalParameterType>* localParameters);

    // --- digests
    static OptBytes getHash(const OptBytes& data, std::string_view hashAlgorithm);
    static OptBytes getValueK(const OptBytes& data, std::string_view hashAlgorithm);
    static OptBytes getLocalFactorSecret(const OptBytes& data, std::string_view hashAlgorithm);
    static Bytes createLocalFactorHash(const Bytes& data, const VornCoreLocalSecurityProfile& localProfile);

    // --- byte-array utilities
    static Bytes copyOf(const Bytes& source, std::int32_t length);
    static Bytes concatOf(const OptBytes& first, const OptBytes& second, const OptBytes& third);
    static bool isHashEqual(const OptBytes& first, const OptBytes& second);
    static bool areEqual(const OptBytes& first, const OptBytes& second);

    // --- security parameters
    // One of the three protocol variants.
    static bool isSupportedMethod(APTypeName method);
    static APTypeName getAuthMethod(const VornCoreSecurityProfile* serverProfile);
    static bool isKnownCryptoName(const std::optional<std::string>& name);
    static std::shared_ptr<VornCoreSecurityProfile> getSecurityParametersLocalControl(
        const VornCoreLocalSecurityProfile& localProfile, APTypeName method);
    static std::shared_ptr<VornCoreSecurityProfile> getFinalSecurityParameters(
        APTypeName method, const VornCoreSecurityProfile& serverProfile, const VornCoreSecurityProfile* localProfile);
    static std::shared_ptr<VornCoreSecurityProfile> getAbsoluteTimeSecurityParameters(
        const VornCoreSecurityProfile& profile);
    static EOPTypeName getExtObjectType(const VornCoreExtObjectProfile* extProfile);

    // --- identifiers and validity
    static Bytes getFullUid(const Bytes& uidp, const Bytes& serverPart, const VornCoreSecurityProfile& profile);
    static bool isUidValid(const VornCoreSecurityProfile& profile);
    static bool isUidInValidityRange(const VornCoreSecurityProfile& profile);
    static bool isUidOrange(const VornCoreSecurityProfile& profile);
    static bool isSpidEqual(const OptChars& first, const OptChars& second);
    static bool isSpidIncluded(const OptChars& spid, const OptChars& allowed);
    static bool isExtObjectNameEqual(const OptChars& first, const OptChars& second);
    static bool isVornIdChanged(const VornCoreVornId* vornId, const VornCoreIdRecord& idRecord);

    // --- versions
    static bool isSParVersionValid(const std::optional<std::string>& version);
    // On the R2 interface version of the client's input.
    static bool isR2InterfaceVersionValid(const std::optional<std::string>& inputVersion);
    static bool isR3InterfaceVersionValid(const std::optional<std::string>& version);
    static bool isVornStoreVersionValid(std::string_view version);
    static bool isVornStoreOther(std::string_view version);
    static bool isSwUpgradeAcceptable(std::int32_t current, std::int32_t offered);

    // --- extension objects and rights
    static bool isXObjectMethodSupported(EOPTypeName type, VornObjectMethod method);
    static bool isStaticType(EOPTypeName type);
    static std::int32_t findExtObject(const OptChars& objectName, EOPTypeName type, VornObjectMethod method,
                                      const VornCoreIdRecord* idRecord);
    static bool canMethodBeExecuted(const OptChars& spid, VornObjectMethod method, const VornCoreIdRecord& idRecord,
                                    std::int32_t index);
    // Whether the address belongs to the browser-control domain (the URL is parsed, not prefix-matched).
    static bool isInBrowserControlDomain(const std::optional<std::string>& text, std::string_view prefix);

    // --- one-time passwords and delays
    static VornCoreOffLineLoginData convertToOTP(const Bytes& mac, const VornCoreExtObjectProfile& extProfile);
    static void getWaitDelay(std::int32_t milliseconds);
    static void getRandomDelay(std::int32_t factor);
    // The pause getRandomDelay sleeps: 5000 x r / 16777215 x factor ms for
    // three random bytes r (little-endian), 5000 when drawing fails.
    static std::int64_t randomDelayMillis(std::int32_t factor);

    // --- Schnorr operations with the profile's curve, digest and key length
    static VornCoreSchnorrKeyPair genKeyPair(const VornCoreSecurityProfile& profile);
    static VornCoreSchnorrVornCommit genVornCommit(const VornCoreSecurityProfile& profile);
    static VornCoreSchnorr::KDF schnorrSig_KDF(const Bytes& eBytes, const Bytes& sBytes, const BigInteger& r,
                                               const Bytes& providerKey, const VornCoreSecurityProfile& profile);
    static bool schnorrSigVerify(const OptBytes& eBytes, const EcPoint& point, const Bytes& message,
                                 const VornCoreSecurityProfile& profile);
    static VornCoreSchnorrVornProof schnorrVornProof(const Bytes& message, const BigInteger& r,
                                                     const Bytes& privateKey, const VornCoreSecurityProfile& profile);
};

}  // namespace vorn
