#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/protocol/VornCoreAuthVector.h"
#include "core/protocol/VornCoreAuthVectorResult.h"
#include "core/records/VornCoreEncryptedVornManagementRecord.h"
#include "core/records/VornCoreExtObjectEncryptedMethodParameter.h"
#include "core/protocol/VornCoreSchnorr.h"
#include "core/protocol/VornCoreSchnorrVornCommit.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/protocol/VornCoreUkpY.h"
#include "core/records/VornCoreVornManagementRecord.h"
#include "crypto/keys/KeyAgreement.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreEngine;
class VornCoreIdRecord;
class VornCoreRunPort;

// The client's side of the authentication protocol in its three variants: for
// every server message a check (the server's proof, the session key) and a
// reply builder (the signed reply). One method belongs to each engine and
// reaches the run only through it. Transcripts, proofs and session keys live
// here between the steps of one exchange; secrets are wiped when replaced and
// when the method ends.
class VornCoreAuthProtocol {
public:
    using Request = std::shared_ptr<KELMARrequest>;
    using AuthVectors = std::vector<std::shared_ptr<VornCoreAuthVector>>;

    explicit VornCoreAuthProtocol(VornCoreEngine& engine);
    ~VornCoreAuthProtocol();
    VornCoreAuthProtocol(const VornCoreAuthProtocol&) = delete;
    VornCoreAuthProtocol& operator=(const VornCoreAuthProtocol&) = delete;

    // The profile rules the identity code asks (one implementation: the rules' own).
    static bool verifySecurityProfile(const VornCoreSecurityProfile& profile);
    static VornCoreSecurityProfile& securityParametersLocalControl(VornCoreSecurityProfile& target,
                                                                   const VornCoreSecurityProfile& server,
                                                                   const VornCoreSecurityProfile* local);

    // Session ciphers: each call first raises its direction's counter; null in, null out.
    OptBytes encryptMessage(const OptBytes& message, const VornCoreIdRecord& record);
    OptBytes decryptMessage(const OptBytes& message, const VornCoreIdRecord& record);
    OptBytes secEncryptMessage(const OptBytes& message, const VornCoreIdRecord& record);
    OptBytes secDecryptMessage(const OptBytes& message, const VornCoreIdRecord& record);
    // One new vector per input vector, valued by the session MAC of its value; none for none.
    std::optional<AuthVectors> doVectorAuthentication(const AuthVectors* vectors,
                                                      const VornCoreSecurityProfile& profile) const;
    OptBytes getSecondaryLF(const OptBytes& value, const VornCoreSecurityProfile& profile) const;
    // Colour, name and type, each when present, in this order of the counter.
    VornCoreEncryptedVornManagementRecord encryptMgmtVorn(const VornCoreVornManagementRecord& record,
                                                          const VornCoreIdRecord& idRecord);
    // The digest of the session key (the secondary one when there is no primary).
    Bytes getNewHwLocalReference(const VornCoreIdRecord& idRecord) const;
    std::shared_ptr<VornCoreAuthVector> getAuthVectorResult(AuthVectorType type) const;

    // --- init (and, with the step label "RI", re-init)
    Request ii1(const VornCoreSecurityProfile* outputProfile, const VornCoreSecurityProfile& finalProfile,
                const KELMARresponse& response);
    void ii2check(const VornCoreSecurityProfile& finalProfile, const KELMARresponse& response,
                  std::string_view label);
    Request ii2(const VornCoreSecurityProfile& finalProfile, VornCoreIdRecord& record, const KELMARresponse& response,
                std::string_view label);
    bool ii3(const VornCoreSecurityProfile& finalProfile, VornCoreIdRecord& record, VornCoreRunPort& core,
             const KELMARresponse& response);
    Request ii3r(VornCoreIdRecord& record, const KELMARresponse& response, std::string_view label);
    void initAnticopy(VornCoreIdRecord& record);
    void newHwCheckReference(VornCoreIdRecord& record);

    // --- open
    Request iu1(const VornCoreIdRecord& record);
    void iu2check(VornCoreIdRecord& record, const KELMARresponse& response, std::string_view label);
    Request iu2(VornCoreIdRecord& record, const KELMARresponse& response, std::string_view label);

    // --- change and re-change: the exchange is proved with the old record, the
    // new keys (from out version 10) with the new one in its own variant.
    Request ic1(const VornCoreIdRecord& oldRecord, const VornCoreSecurityProfile* outputProfile,
                const VornCoreSecurityProfile& newProfile);
    VornReturnCode ic2check(VornCoreIdRecord& oldRecord, VornCoreIdRecord& newRecord,
                            const VornCoreSecurityProfile& newProfile, const KELMARresponse& response,
                            std::string_view label);
    Request ic2(VornCoreIdRecord& oldRecord, VornCoreIdRecord& newRecord, const VornCoreSecurityProfile& newProfile,
                const KELMARresponse& response, std::string_view label);
    Request ic3(VornCoreIdRecord& record, VornReturnCode status, const KELMARresponse& response);

    // --- erase
    Request ie1(VornCoreIdRecord& record);
    void ie2check(VornCoreIdRecord& record, const KELMARresponse& response);
    Request ie2(VornCoreIdRecord& record, const KELMARresponse& response);

    // --- extended use and its wait rounds
    void xu2check(VornCoreIdRecord& record, const KELMARresponse& response, bool anticopyRequested);
    std::shared_ptr<Xu2RType> xu2(VornCoreIdRecord& record, const KELMARresponse& response, VornObjectMethod oMethod);
    std::shared_ptr<XuwType> xuw(VornCoreIdRecord& record, const KELMARresponse& response);
    void xuwrCheck(VornCoreIdRecord& record, const KELMARresponse& response);
    // One result per reference vector the server answered: success for the
    // session MAC of the reference value, locked for the MAC of "LLF".
    std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>> doVectorAuthenticationEvaluation(
        const AuthVectors& received, const AuthVectors* reference, const VornCoreSecurityProfile& profile) const;

    // --- secondary exchange (its own fields, its own version)
    Request sx1r(const VornCoreIdRecord& record);
    void sx2rCheck(VornCoreIdRecord& record, const KELMARresponse& response, std::string_view label);
    Request sx2r(VornCoreIdRecord& record, const KELMARresponse& response, std::string_view label, bool dynamicAnticopy);
    void sx3r(VornCoreIdRecord& record, VornCoreRunPort& core, const KELMARresponse& response);
    void generateSecondaryResultKeys(const VornCoreIdRecord& record, VornCoreRunPort& core);
    Request sxw(VornCoreIdRecord& record, const KELMARresponse& previous);
    void sxwrCheck(VornCoreIdRecord& record, const KELMARresponse& response);
    std::optional<AuthVectors> secVectorAuthentication(const AuthVectors* vectors,
                                                       const VornCoreSecurityProfile& profile) const;
    std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>> secVectorAuthenticationEvaluation(
        const AuthVectors& received, const AuthVectors* reference, const VornCoreSecurityProfile& profile) const;
    // A check of the current secondary exchange went on after a failure.
    bool secondaryCheckFailed() const { return checkErrorCount_ > secFailuresAtStart_; }

    // The failed checks the exchange went on after (an EX that did not open).
    std::int32_t getCheckErrorCount() const { return checkErrorCount_; }

    // --- final acknowledgement: 1 done, -1 when a check of the exchange had failed.
    std::int32_t aok(VornCoreIdRecord& record, VornCoreRunPort& core, const KELMARresponse& response);

private:
    std::int32_t outVersion() const;
    void feedEntropy(const OptBytes& bytes) const;
    // The key-agreement values of one exchange: the primary exchanges share
    // one set, the secondary exchange keeps its own.
    struct StepKeys {
        OptBytes& rs;
        std::shared_ptr<KeyAgreement>& keyAgree;
        OptBytes& dhPublicKey;
        OptBytes& serverDhPublicKey;
        OptBytes& dhSecret;
        std::optional<VornCoreSchnorrVornCommit>& commit;
        OptBytes& commitEncoded;
        OptBytes& schnorrE;
        std::optional<VornCoreSchnorr::KDF>& kdf;
        OptBytes& sessionKey;
        std::optional<VornCoreUkpY>& serverY;
        const OptBytes& authId;
    };
    StepKeys primaryKeys();
    StepKeys secondaryKeys();
    // What the opening of a server step's check reads from the server's part.
    struct ServerStepPart {
        const ExtObjectType* extObject;
        const std::shared_ptr<PubKeyType>& dhpuk2;
        const OptBytes& schnorrE;
        const OptBytes& signedY;
        // Only at init: the server's key the Schnorr KDF takes, there being no record yet.
        const PubKeyType* initServerKey = nullptr;
        template <class Part>
        static ServerStepPart of(const Part& part) {
            return {part.getExtObject().get(), part.getDhpuk2(), part.getSchnorrE(), part.getSY()};
        }
    };
    // How one step opens: its label, the profile whose variant it runs, the
    // version that codes its parameters and whether the version carries them,
    // the record that proves it (null at init) and where the parameters go
    // (null: the engine's input parameters).
    struct StepOpening {
        std::string_view label;
        const VornCoreSecurityProfile& profile;
        std::int32_t version;
        bool carriesParameters;
        const VornCoreIdRecord* record;
        std::vector<VornCoreExtObjectEncryptedMethodParameter>* parametersInto = nullptr;
    };
    // The opening of the check of every server step, written once so that a
    // fix to one variant reaches every exchange: the encrypted parameters,
    // the key agreement reset and, by variant, nothing, the agreement
    // completed, or the Schnorr KDF with a new session key and its entropy;
    // then the server's transcript started with the label and the
    // authentication id. At init the agreement secret takes the session key.
    VornCoreUkpY& openServerStep(const StepKeys& keys, const ServerStepPart& part, const StepOpening& step);
    void appendVariant(const StepKeys& keys, VornCoreUkpY& y, const OptBytes& ex, APTypeName variant) const;
    // The first step of an exchange's opening reply by variant: Rs, the
    // client's key-agreement key or the commitment.
    void openingValue(const VornCoreSecurityProfile& profile);
    // The key agreement of the second variant with the server's Dhpuk2.
    void completeAgreement(const StepKeys& keys, const std::shared_ptr<PubKeyType>& serverKey,
                           const VornCoreSecurityProfile& profile);
    // The session key by variant once the server's proof held; an EX the
    // identity's key cannot open is counted and replaced by a random key.
    void takeSessionKey(const StepKeys& keys, const VornCoreIdRecord& record, const OptBytes& ex);
    // The server's signature over its step's transcript, by variant (the
    // Schnorr proof under the step's E and KDF, else the plain signature).
    void requireStepProof(const StepKeys& keys, const VornCoreIdRecord& record, const VornCoreUkpY& y,
                          const OptBytes& signedY);
    // Advances the stored anti-copy values with the key this session key derives.
    void advanceAnticopy(VornCoreIdRecord& record, const OptBytes& sessionKey);
    // Puts the opening value the variant made (Rs, key-agreement key or commitment) into an opening reply.
    template <class Part>
    void putOpeningValue(Part& part, APTypeName variant) const;
    // The management record enciphered for the server when the device's id changed (from version 3).
    std::optional<VornCoreEncryptedVornManagementRecord> managementUpdate(const VornCoreIdRecord& record);
    // A reply's transcript part from version 3: the management record, the input type, the signed vectors.
    void appendManagement(VornCoreUkpY& z, const std::optional<VornCoreEncryptedVornManagementRecord>& management,
                          const AuthVectors& vectors, const VornCoreSecurityProfile& profile) const;
    // The same three fields put into the reply itself (from version 3).
    template <class Part>
    void putManagement(Part& part, const std::optional<VornCoreEncryptedVornManagementRecord>& management,
                       const AuthVectors& vectors) const;
    // The vectors as the reply's items, those the version codes; the list stays absent without one.
    template <class Part>
    static void putVectorItems(Part& part, const AuthVectors& vectors, std::int32_t version);
    // The action's output records enciphered under the session key, when there are any.
    void encipherOutputParameters(const VornCoreIdRecord& record);
    // The server's enciphered parameters opened into the action's input records, when there are any.
    void decipherInputParameters(const VornCoreIdRecord& record);
    // The enciphered output parameters as a reply's element; none when there are none.
    std::shared_ptr<ExtObjectType> outputParametersElement(std::int32_t version) const;
    // A reply's closing transcript values by variant: Rs and the received EX, the
    // key agreement, or the commitment and E (with the new key's E when given).
    // With rsTaken the exchange took its Rs earlier: the first variant closes with EX alone.
    void closeVariant(const StepKeys& keys, VornCoreUkpY& z, const OptBytes& receivedEx, APTypeName variant,
                      const OptBytes* newKeyE = nullptr, bool rsTaken = false) const;
    // A reply's signature over its transcript by variant: the identity's
    // signature, or its Schnorr proof under the step's commitment.
    static OptBytes signReply(const VornCoreIdRecord& record, const Bytes& z,
                              const std::optional<VornCoreSchnorrVornCommit>& commit);
    // A wait message's signature: the status, the output parameters, the
    // vectors when the version signs them and the server's last signature
    // join the transcript, which is signed whole; the next round's transcript
    // starts with this round alone.
    OptBytes signWaitRound(std::optional<VornCoreUkpY>& transcript, const VornCoreIdRecord& record,
                           const AuthVectors& vectors, bool vectorsSigned, const OptBytes& serverSignature);
    // The vectors of a server's answer, those the version codes.
    static AuthVectors receivedVectors(const std::vector<std::shared_ptr<AuthenticationVectorType>>& items,
                                       std::int32_t version);
    // A wait answer's check: its status (when given), the input parameters,
    // the vectors when signed and the client's last signature join the
    // server's transcript, whose signature must hold; the next round's
    // transcript starts with this round alone.
    void checkWaitAnswer(std::optional<VornCoreUkpY>& transcript, const VornCoreIdRecord& record,
                         const std::optional<std::string>* status, const AuthVectors& received, bool vectorsSigned,
                         const OptBytes& clientSignature, const OptBytes& serverSignature);
    // Raises the faked-server failure unless the check holds; an exception
    // inside the check counts as a failed check.
    void requireProof(const std::function<bool()>& check);
    std::int32_t secondaryVersion() const;
    std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>> evaluate(
        const AuthVectors& received, const AuthVectors* reference, const VornCoreSecurityProfile& profile,
        const OptBytes& key) const;
    // The signed vectors of a reply, when the version has them and there are any.
    AuthVectors replyVectors(const VornCoreSecurityProfile& profile) const;

    VornCoreEngine& engine_;
    OptBytes rs_;
    OptBytes sessionKey_;
    std::optional<VornCoreUkpY> serverY_;
    std::optional<VornCoreUkpY> clientY_;
    OptBytes signedZ_;
    OptBytes uidSp_;
    OptBytes secSessionKey_;
    std::int32_t decryptCounter_ = 0;
    std::int32_t encryptCounter_ = 0;
    std::int32_t secDecryptCounter_ = 0;
    std::int32_t secEncryptCounter_ = 0;
    std::shared_ptr<KeyAgreement> keyAgree_;
    OptBytes dhSecret_;
    OptBytes dhPublicKey_;
    OptBytes serverDhPublicKey_;
    OptChars displayNameSp_;
    OptBytes displayIconSp_;
    std::shared_ptr<VornCoreVornManagementRecord> vornMgmt_;
    std::int32_t checkErrorCount_ = 0;
    AuthVectors signedAuthVectors_;
    std::optional<VornCoreSchnorr::KDF> kdf_;
    std::optional<VornCoreSchnorrVornCommit> vornCommit_;
    OptBytes commitEncoded_;
    OptBytes schnorrE_;
    // The change's new-key proofs.
    std::optional<VornCoreSchnorrVornCommit> newVornCommit_;
    OptBytes newCommitEncoded_;
    OptBytes newSchnorrE_;
    std::optional<VornCoreSchnorr::KDF> newKdf_;
    OptBytes newSignedY_;
    OptBytes newSignedZ_;
    // The secondary exchange's own values.
    OptBytes secRs_;
    std::shared_ptr<KeyAgreement> secKeyAgree_;
    OptBytes secDhPublicKey_;
    OptBytes secServerDhPublicKey_;
    OptBytes secDhSecret_;
    std::optional<VornCoreSchnorrVornCommit> secVornCommit_;
    OptBytes secCommitEncoded_;
    OptBytes secSchnorrE_;
    std::optional<VornCoreSchnorr::KDF> secKdf_;
    std::optional<VornCoreUkpY> secServerY_;
    std::optional<VornCoreUkpY> secClientY_;
    OptBytes secSignedZ_;
    std::int32_t secFailuresAtStart_ = 0;
};

}  // namespace vorn
