#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PeerFactorVerdicts.h"
#include "PeerIdentity.h"
#include "PeerObjects.h"
#include "PeerProviderKey.h"
#include "PeerSetup.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/protocol/VornCoreUkpY.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/protocol/VornReturnCode.h"
#include "crypto/keys/AsymmetricKey.h"
#include "crypto/BigInteger.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/KELMARresponse.h"

namespace vorn {

// A test identity server: the server side of init, re-init and open, in the
// process of the test that makes it (no thread, no socket). It answers each
// request of a client's run with the setup's profile and variant, proves
// itself with fixed provider keys, checks the client's signatures, proofs and
// vector MACs, keeps its own identity records with their anti-copy history,
// and tells the authentication key it expects the client to hold.
//
// Each exchange is kept by its authId, so several clients may interleave
// their exchanges (a request without an authId goes on with the exchange of
// the request before). Calls must not overlap.
class VornPeer {
public:
    // One round of a client's extended use or secondary exchange, for a hook
    // that serves it: the client's reply to the server's second message, or
    // one of its wait messages.
    struct Round {
        enum class Kind : std::uint8_t { EXUSE_REPLY, EXUSE_WAIT, SECONDARY_REPLY, SECONDARY_WAIT };
        Kind kind = Kind::EXUSE_REPLY;
        OptBytes authId;
        // The identity the exchange is for.
        Bytes uid;
        std::string status;
        // The client's action parameters, deciphered.
        std::vector<PeerParameter> parameters;
        // The vectors as received (session MACs).
        std::vector<std::shared_ptr<VornCoreAuthVector>> vectors;
        // True when the client's item of that type carries `value` followed by
        // the provider's and the identity's keys. Usable after the round.
        std::function<bool(AuthVectorType, const Bytes&)> carries;
    };
    // What the hook answers: the parameters of the server's answer (the final
    // acknowledgement after an extended-use reply, the third message after a
    // secondary reply, else the wait answer) and its verdicts on items whose
    // value the server knows.
    struct RoundAnswer {
        struct Verdict {
            AuthVectorType item;
            Bytes value;
            bool success;
        };
        std::vector<PeerParameter> parameters;
        std::vector<Verdict> verdicts;
        // A wait message answered by the server's error of this status, which ends the exchange.
        std::optional<std::string> endWith;
        // A secondary wait message whose answer waits (a long poll): asked
        // again until it gives the answer; the rest of this one is unused.
        std::function<std::optional<RoundAnswer>()> later;
    };
    // None: the round is answered from the setup, as without a hook.
    using RoundHook = std::function<std::optional<RoundAnswer>(const Round&)>;
    void setRoundHook(RoundHook hook) { roundHook_ = std::move(hook); }
    // Parameters the final acknowledgement of an open adds for the identity
    // of this uid, after the setup's (positioned past them).
    using OpenHook = std::function<std::vector<PeerParameter>(const Bytes& uid)>;
    void setOpenHook(OpenHook hook) { openHook_ = std::move(hook); }
    // Told the authId of each exchange the server ends with its error.
    using RefusalHook = std::function<void(const OptBytes& authId)>;
    void setRefusalHook(RefusalHook hook) { refusalHook_ = std::move(hook); }
    // Changes a field of a reply before the peer signs it: the message ("ii1",
    // "ii2", "ri2", "ii3", "ri3", "aok", "iu2", "ie2", "xu2", "sx2r", "ic2",
    // "ic3"), the field's element name and its value. What the hook leaves is
    // what the peer sends and signs, so the client's checks hold and what
    // follows them meets the changed value.
    using FieldHook = std::function<void(std::string_view message, std::string_view field, Bytes& value)>;
    void setFieldHook(FieldHook hook) { fieldHook_ = std::move(hook); }

    explicit VornPeer(PeerSetup setup = {});
    ~VornPeer();
    VornPeer(const VornPeer&) = delete;
    VornPeer& operator=(const VornPeer&) = delete;

    // What the next run that starts (a request without parts) meets.
    enum class Operation : std::uint8_t { INIT, REINIT, OPEN, CHANGE, RECHANGE, ERASE, EXUSE, SECONDARY };
    void expect(Operation operation) { next_ = operation; }

    // Null when the answer is held (see `takeHeld`).
    std::shared_ptr<KELMARresponse> answer(const KELMARrequest& request);
    // The same over SOAP envelopes as text, both ways; empty when held.
    std::string answerText(std::string_view envelope);
    // The token of the request just answered when its answer is held, taken once;
    // the held answer once the hook gives it (none while it still waits).
    std::optional<std::uint64_t> takeHeld();
    std::shared_ptr<KELMARresponse> resumeHeld(std::uint64_t token);
    std::optional<std::string> resumeHeldText(std::uint64_t token);

    PeerSetup& setup() { return setup_; }
    const PeerSetup& setup() const { return setup_; }
    // The authentication key the client holds after the exchange, when the
    // peer's side completed.
    const OptBytes& expectedAuthKey() const { return expectedAuthKey_; }
    // As a secondary server: the key the client's nested run holds afterwards.
    const OptBytes& expectedSecAuthKey() const { return expectedSecAuthKey_; }
    // How many vectors the client's last secondary wait message carried.
    std::int32_t lastRoundVectors() const { return lastRoundVectors_; }
    // Why the peer last refused a client's reply; empty while every check held.
    const std::string& lastFailure() const { return lastFailure_; }
    // The status the client last sent when it was not "OK".
    const std::optional<std::string>& clientStatus() const { return clientStatus_; }
    const std::vector<PeerIdentity>& identities() const { return identities_; }
    // The server forgets the identity of that uid: its next use is refused as
    // that of an erased one.
    void forgetIdentity(const Bytes& uid);
    // A new peer takes over the identities another one made, as they stand
    // (a run target shares one init among its inputs this way).
    void adoptIdentities(std::vector<PeerIdentity> identities) { identities_ = std::move(identities); }
    // A link makes the identity of `uid` a replica of the identity of
    // `ofUid`. While it goes on, the factor values the identity sends are
    // judged against its own user's references, then against the other
    // user's (the factors it gets over the link). `joinUser` ends it as a
    // success: the identity becomes one of that user's, and its references
    // become the user's, in place of the user's own of the same item and id
    // (the link carried its factors to the other installation, whose own
    // gave way); `leaveUser` ends it as a failure: the identity stays its own
    // user's, every reference as it was.
    void linkUser(const Bytes& uid, const Bytes& ofUid);
    void joinUser(const Bytes& uid);
    void leaveUser(const Bytes& uid);
    std::int32_t requests() const { return requests_; }
    // What the client's last reply carried enciphered: its action parameters
    // and its management record (name, type, colour), deciphered.
    const std::vector<PeerParameter>& clientParameters() const { return clientParameters_; }
    const std::optional<std::vector<OptBytes>>& clientManagement() const { return clientManagement_; }
    // True when the last exchange ran to its final message without a refusal.
    bool completed() const { return completed_; }
    // The wait rounds the peer answered since it was made, and the object
    // names the client's last extended-use reply listed.
    std::int32_t waitRounds() const { return waitRounds_; }
    const std::vector<std::string>& clientObjectNames() const { return clientNames_; }
    // The peer's verdicts on the factor values clients sent, in order.
    const std::vector<PeerFactorVerdicts::Verdict>& factorVerdicts() const { return factorVerdicts_; }
    // How many personal factors the peer learned (see `PeerSetup::learnPersonalFactor`).
    std::int32_t factorsLearned() const { return factorsLearned_; }
    // The server's objects, made on first use: from then on they read what
    // the client's objects answer in an extended use and answer the key
    // requests of its secondary exchanges.
    PeerObjects& objects();
    // The server's objects made now, with the browser key pair of `keys`.
    PeerObjects& objects(PeerObjects::SameKeys keys) {
        objects_ = std::make_unique<PeerObjects>(keys);
        return *objects_;
    }

private:
    struct Exchange;
    // A client's second reply of an init or re-init, or its open reply.
    struct ClientReply {
        enum class Kind : std::uint8_t { INIT, OPEN };
        Kind kind = Kind::INIT;
        std::string status;
        OptBytes encryptedUid;
        OptBytes publicKey;
        std::shared_ptr<MgmtVornType> management;
        std::optional<std::string> inputType;
        std::shared_ptr<ExtObjectType> extObject;
        std::vector<std::shared_ptr<AuthenticationVectorType>>* vectors = nullptr;
        OptBytes sZ;
    };
    struct SecondAnswer {
        std::optional<std::string> failure;
        std::string spId;
        OptBytes uidSp, eX, sY, schnorrE, dhpuk2;
    };
    // A vector the client must send: its MAC over the value, or no value at all.
    struct Expected {
        AuthVectorType type;
        std::int32_t index;
        OptBytes value;
    };

    std::shared_ptr<KELMARresponse> start(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onIi1R(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onIi2R(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onRi1R(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onRi2R(const KELMARrequest& request);
    template <class Part>
    std::shared_ptr<KELMARresponse> onSecondReply(Operation kind, Part& part, const std::string& finalStatus);
    std::shared_ptr<KELMARresponse> onIu1R(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onIu2R(const KELMARrequest& request);
    // The change: the first reply of a change or re-change, then Ic2R and Ic3R.
    struct ChangeOpening {
        std::optional<std::string> status;
        std::shared_ptr<SecurityParametersType> sParn;
        OptBytes uid, rs2;
        std::shared_ptr<PubKeyType> dhpuk1;
        OptBytes vornCommit, newVornCommit;
        std::optional<std::string> inputType;
    };
    template <class Part>
    static ChangeOpening openingOf(const Part& part);
    std::shared_ptr<KELMARresponse> onChangeOpening(Operation kind, const ChangeOpening& part);
    std::shared_ptr<KELMARresponse> onIc2R(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onIc3R(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onIe1R(const KELMARrequest& request);
    // Turns the exchange into an erase of its identity, when the setup asks for it once.
    std::shared_ptr<KELMARresponse> eraseInstead();
    std::shared_ptr<KELMARresponse> onIe2R(const KELMARrequest& request);
    // Turns the exchange into a new init, when the setup asks for it once at
    // this point and the client's status lets it go on ("OK", or the revoked
    // identity's "PIR"); null otherwise. The exchange it interrupts is kept
    // aside when the client may come back to it. The answer gains the init's
    // first message (a new answer when none is given).
    std::shared_ptr<KELMARresponse> initInstead(PeerSetup::InitInstead point, const std::optional<std::string>& status,
                                                std::shared_ptr<KELMARresponse> answer = nullptr);
    // Takes up the exchange an init interrupted, when it is of this kind.
    bool resumeAside(Operation kind);
    std::shared_ptr<KELMARresponse> onXu1R(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onXu2R(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onXuw(const KELMARrequest& request);
    // As a secondary server: the client opens with Sx1, whatever was expected.
    std::shared_ptr<KELMARresponse> onSx1(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onSx2(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onSx3(const KELMARrequest& request);
    std::shared_ptr<KELMARresponse> onSxw(const KELMARrequest& request);
    // The parameters of an answer joined by what the server's objects answer
    // the client's last parameters.
    std::vector<PeerParameter> withObjectAnswers(const std::vector<PeerParameter>& parameters) const;
    // The vectors a client sends with an identity in use: binding, then
    // what the identity itself proves (`identityVectors`).
    std::vector<Expected> useVectors(const PeerIdentity& id) const;
    // The anti-copy history, the hardware check and the replica factor. A
    // secondary exchange carries only these: its client is no launch's and
    // names no server certificate.
    std::vector<Expected> identityVectors(const PeerIdentity& id) const;
    // From generation 10: the proof of the identity's replica factor, when it has one.
    std::vector<Expected> replicaVectors(const PeerIdentity& id) const;
    void advanceAnticopy(PeerIdentity& id) const;
    bool clientSignatureHolds(const Bytes& transcript, const Bytes& signature, const Bytes& clientKey,
                              APTypeName variant, const VornCoreSecurityProfile& profile, const Bytes& commit) const;
    // The client's plain signature (its wait rounds and the change's confirmation sign so in every variant).
    bool plainSignatureHolds(const Bytes& transcript, const OptBytes& signature, const Bytes& clientKey,
                             APTypeName variant, const VornCoreSecurityProfile& profile) const;

    std::shared_ptr<KELMARresponse> reply() const;
    std::shared_ptr<KELMARresponse> refuse(std::string reason, std::string status);
    // Notes a failed check; true when the peer stops there.
    bool failed(std::string reason);
    std::shared_ptr<KELMARresponse> clientRefused(const std::optional<std::string>& status);
    // The client's user declined a factor the server asked for: the sign-in
    // is not completed, and the key an acknowledgement named is withdrawn.
    std::shared_ptr<KELMARresponse> declined();

    std::shared_ptr<Ii1Type> firstInit();
    // A reply's value as the field hook leaves it (as it is without a hook).
    std::string field(std::string_view message, std::string_view name, std::string value) const;
    Bytes field(std::string_view message, std::string_view name, Bytes value) const;
    template <class Part>
    static ClientReply initReply(Part& part);
    template <class Part>
    std::shared_ptr<Part> secondPart(const SecondAnswer& second) const;
    SecondAnswer secondAnswer(const std::shared_ptr<SecurityParametersType>& clientParameters, const OptBytes& rs2,
                              const Bytes& clientAgreementKey);
    bool checkInitReply(const ClientReply& reply);
    std::shared_ptr<KELMARresponse> finishInit(const std::string& status, const Bytes& clientSignature);
    std::shared_ptr<AokType> finalAcknowledgement(VornCoreUkpY& y, const OptBytes& clientSignature,
                                                  const std::vector<PeerParameter>* parameters = nullptr);

    std::vector<std::shared_ptr<VornCoreAuthVector>> receivedVectors(
        std::vector<std::shared_ptr<AuthenticationVectorType>>* elements);
    std::vector<Expected> bindingVectors(const Bytes& clientKey) const;
    bool vectorsHold(const std::vector<std::shared_ptr<VornCoreAuthVector>>& received,
                     const std::vector<Expected>& expected);
    void appendVariant(VornCoreUkpY& y) const;
    // The server's side of a step's opening by variant, written once for
    // every exchange: the session key sent under the identity's key (EX), the
    // key agreement (Dhpuk2), or the client's commitment with a fresh k. A
    // refusal when the client's reply lacks what the variant needs.
    std::shared_ptr<KELMARresponse> openStep(const OptBytes& rs2, const std::shared_ptr<PubKeyType>& dhpuk1,
                                             const OptBytes& commit, const Bytes& clientKey);
    // What the opening puts into the server's part: EX or Dhpuk2.
    template <class ServerPart>
    void putOpening(ServerPart& part) const;
    // Starts the server's transcript of its step: the label, the authId, the server's id and the identity.
    // `spid`: the provider id the message names, as it was sent.
    VornCoreUkpY& startStep(const Bytes& uid, std::string_view spid);
    // The server's signature of its step by variant (a Schnorr signature under
    // the step's k, its E kept for the client's reply, or the provider key's),
    // damaged when the setup tampers with it, kept and put into the part.
    template <class ServerPart>
    void signStep(ServerPart& part, const VornCoreUkpY& y, std::optional<PeerSetup::Tamper> tamper);
    // The head of a client reply's transcript: the label, the authId, the client's status, the server's id, the identity.
    void startReply(VornCoreUkpY& z, const std::string& status, const Bytes& uid) const;
    // A client reply's closing values by variant: Rs and EX, the key
    // agreement, or the commitment and E (with the new key's E when given).
    // With rsTaken the reply took its Rs earlier: the first variant closes with EX alone.
    void closeVariant(VornCoreUkpY& z, const OptBytes* newE = nullptr, bool rsTaken = false) const;
    // A client's wait round: its status, its parameters, the vectors when
    // signed and the server's last signature; true when the client's
    // signature over the transcript so far and the round holds.
    bool waitRoundHolds(VornCoreUkpY& round, const std::optional<std::string>& status,
                        const std::shared_ptr<ExtObjectType>& parameters,
                        const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors, bool vectorsSigned,
                        const OptBytes& signature) const;
    // The server's wait answer signed over its transcript (status, parameters,
    // the returned vectors when signed, the client's signature), damaged when
    // the setup tampers with it; the next round's transcript starts with it.
    OptBytes signWaitAnswer(const VornReturnCode& status, const std::vector<std::shared_ptr<VornCoreAuthVector>>& returned,
                            bool vectorsSigned, const OptBytes& clientSignature, std::optional<PeerSetup::Tamper> tamper);
    void appendClientPart(VornCoreUkpY& y, const ClientReply& reply,
                          const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors) const;
    Bytes anticopyValue(const Bytes& key) const;
    Bytes providerSign(const Bytes& data) const;
    void delay() const;
    // The client's enciphered management record and parameters, in the order
    // its counter took them (the init enciphers the record first, the open last).
    bool readClientSecrets(const ClientReply& reply);
    // From generation 6 the second reply of an init, a re-init and an open
    // names the client's software version among its parameters; false (and
    // the failure noted) when it does not.
    bool clientVersionNamed();
    std::shared_ptr<ExtObjectType> encipherParameters(const std::vector<PeerParameter>& parameters);
    static std::optional<std::int32_t> numberOf(const std::vector<PeerParameter>& parameters, std::string_view name);

    // The exchanges by authId; `ex_` and `aside_` hold the one being answered.
    struct Slot {
        std::unique_ptr<Exchange> ex;
        std::unique_ptr<Exchange> aside;
    };
    void select(const KELMARrequest& request);
    void freshSlot();
    void park();
    void remember(const OptBytes& key);
    std::shared_ptr<KELMARresponse> dispatch(const KELMARrequest& request);
    // The hook's round, or none without a hook.
    std::optional<RoundAnswer> serveRound(Round::Kind kind, const std::string& status,
                                          std::vector<PeerParameter> parameters,
                                          const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors);
    std::vector<PeerSetup::ReturnedVector> verdictVectors(const RoundAnswer& answer) const;
    // The secondary wait answer from what the hook answered (or the setup), to the client's signature.
    std::shared_ptr<KELMARresponse> secondaryWaitAnswer(const std::optional<RoundAnswer>& served,
                                                        const OptBytes& clientSignature);
    struct HeldRound {
        std::shared_ptr<Slot> slot;
        std::function<std::optional<RoundAnswer>()> later;
        OptBytes clientSignature;
    };
    std::map<std::uint64_t, HeldRound> held_;
    std::uint64_t heldCount_ = 0;
    std::optional<std::uint64_t> justHeld_;
    // The client's enciphered parameters, deciphered on the session's counter.
    std::optional<std::vector<PeerParameter>> decipherParameters(const std::shared_ptr<ExtObjectType>& element);
    // The factor references that hold for the identity at that index: those
    // of the user it links to, its user's, then the setup's own, one per
    // item and reference id.
    std::vector<PeerFactorReference> referencesOf(std::size_t identity) const;
    // Keeps the personal factor a client made in this round, when the setup asks for it.
    void learnFactor(const std::vector<PeerParameter>& parameters, const Exchange& x);
    // As the server a factor is verified at in a secondary wait round: the
    // client's value judged against the kept reference, as the answer's status.
    std::optional<PeerParameter> judgeSecondaryFactor(const std::vector<PeerParameter>& parameters);
    // Whether the client asks this server to remove itself from the user's identity.
    bool asksForRemoval(const std::vector<PeerParameter>& parameters) const;
    // Whether the client tells this server that the user revoked the personal factor.
    static bool revokesThePersonalFactor(const std::vector<PeerParameter>& parameters);
    // Received vectors without the local-link items, which only a hook judges.
    static std::vector<std::shared_ptr<VornCoreAuthVector>> withoutLinkItems(
        const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors);

    PeerSetup setup_;
    Operation next_ = Operation::INIT;
    std::unique_ptr<Exchange> ex_;
    std::unique_ptr<Exchange> aside_;
    std::map<Bytes, std::shared_ptr<Slot>> slots_;
    std::shared_ptr<Slot> slot_;
    std::int32_t secondaryOpenings_ = 0;
    RoundHook roundHook_;
    OpenHook openHook_;
    RefusalHook refusalHook_;
    FieldHook fieldHook_;
    std::vector<PeerIdentity> identities_;
    // The identities in a link, by uid: the key of the user each links to.
    std::map<Bytes, Bytes> linking_;
    OptBytes expectedAuthKey_;
    std::string lastFailure_;
    std::optional<std::string> clientStatus_;
    std::int32_t requests_ = 0;
    std::vector<PeerParameter> clientParameters_;
    std::optional<std::vector<OptBytes>> clientManagement_;
    bool completed_ = false;
    std::int32_t waitRounds_ = 0;
    OptBytes expectedSecAuthKey_;
    std::int32_t lastRoundVectors_ = 0;
    std::vector<std::string> clientNames_;
    std::vector<PeerFactorVerdicts::Verdict> factorVerdicts_;
    std::int32_t factorsLearned_ = 0;
    std::unique_ptr<PeerObjects> objects_;
};

}  // namespace vorn
