#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/run/Sleeper.h"
#include "vocabulary/protocol/APTypeName.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {

// One action parameter in the clear: its wire name (with "@@@" and a record
// position when several records share a list), value and secondary value.
struct PeerParameter {
    std::string name;
    OptBytes value;
    OptBytes secondary;
};

// A factor reference the server keeps for the client: the item, its
// reference id and the init secret a proof must carry.
struct PeerFactorReference {
    AuthVectorType item;
    std::int32_t referenceId;
    Bytes initSecret;
    // The user whose factor it is (`PeerIdentity::userKey`): a code one
    // installation made proves nothing for another user's identity. None:
    // every identity's (the references a setup gives).
    OptBytes owner = std::nullopt;
};

// What a test peer speaks and how it misbehaves. A default setup is an honest
// server of the current generation with the Schnorr variant.
struct PeerSetup {
    // The ways a peer can damage what it sends or what it receives.
    enum class Tamper : std::uint8_t {
        II2_SY,         // one byte of the second init message's signature
        II3_SY,         // one byte of the third init message's signature
        IU2_SY,         // one byte of the open message's signature
        AOK_SY,         // one byte of the final acknowledgement's signature
        EX,             // the encrypted session key: one byte flipped and the last one dropped
        CLIENT_VECTOR,  // one byte of the first vector MAC the client sent, as if damaged on the way
        INIT_LABEL,     // a re-init signed with the init exchange's step label
        IC2_SY,         // one byte of the change's proof with the old key
        IC2_NEW_SY,     // one byte of the change's proof with the new key
        IC3_SY,         // one byte of the change's confirmation signature
        IE2_SY,         // one byte of the erase message's signature
        XUWR_SY,        // one byte of every wait answer's signature
    };

    APTypeName variant = APTypeName::AP_6_UKP3;
    // The init key agreement of the profile: "DH/...", "ECDH/..." or none
    // (only the first variant takes none). The part after "/" ciphers the
    // first exchange in the first variant.
    std::optional<std::string> keyAgreement = std::string("ECDH/AES/CBC/PKCS5Padding");
    // The generation the peer speaks (the run's out version).
    std::int32_t outVersion = 10;
    // The interface version it announces; absent: the generation's own text.
    std::optional<std::string> versionText;
    // No version element at all in the replies.
    bool omitVersion = false;

    std::string spid = "peer.example";
    std::string displayName = "Peer Example";
    // The name this run's replies carry in place of displayName (as bytes:
    // it may be no text at all).
    std::optional<std::string> runDisplayName;
    Bytes displayIcon{0x89, 'P', 'N', 'G'};
    std::string homeUrl = "https://peer.example/";
    std::optional<std::string> returnName = std::string("https://peer.example/welcome");
    std::int32_t identificatorLength = 32;
    // How many uses the profile of a new identity allows; none: unlimited.
    std::optional<std::int32_t> validityCount;
    std::int32_t randomStringLength = 16;
    std::int32_t authKeyLength = 32;
    std::int32_t anticopyLength = 3;
    std::int32_t symmetricKeyLength = 128;
    std::string sessionCipher = "AES/CBC/PKCS5Padding";
    std::string curve = "secp256r1";

    // A run the client starts without a launch (an off-line login) gets an
    // authId of the server's own in the first answer; else it has none.
    bool nameUnlaunchedRuns = false;
    // The binding key the client's run holds, checked in its vectors.
    OptBytes bindingKey;
    // The server certificate of the connection the client's run came over
    // (from generation 10 the client reports it in its vectors); none over
    // plain http and in process.
    OptBytes r3Certificate;

    // Status texts of the final messages ("OK" when honest).
    std::string ii3Status = "OK";
    // The return status of the third init and re-init messages, which picks
    // the client's final action; their status when none.
    std::optional<std::string> finalReturnStatus;
    std::string ri3Status = "OK";
    std::string aokStatus = "OK";
    // A change moves the identity to this variant (and the peer with it once
    // the change is confirmed); the status of its confirmation.
    APTypeName changeVariant = APTypeName::AP_6_UKP3;
    std::string ic3Status = "OK";
    // Once: answer the client's first reply of an open, change or extended use
    // with an erase of that identity instead of the exchange's next step.
    bool eraseInsteadOfNext = false;
    // Once: answer with the first message of a new init of this provider's
    // identity in place of the exchange's next step. After the client's first
    // reply of an open, change, extended use or secondary exchange (also when
    // that reply says the identity is revoked, or that the client holds none
    // here); after its second reply of an open (in place of the
    // final acknowledgement) or of a change (beside the confirmation, which a
    // client below generation 10 follows instead); after the erase's last
    // reply (beside its acknowledgement). An extended use or secondary
    // exchange the init interrupted goes on when the client sends its first
    // reply again.
    enum class InitInstead : std::uint8_t { NEVER, AFTER_FIRST_REPLY, AFTER_SECOND_REPLY, AFTER_ERASE };
    InitInstead initInsteadOfNext = InitInstead::NEVER;
    // The init in place only for a client without an identity here (revoked
    // or none): one that answers "OK" goes on with the exchange.
    bool initOnlyWithoutIdentity = false;
    // Parameters the erase message carries, enciphered for the client.
    std::vector<PeerParameter> ie2Parameters;

    // Extended use: the method and object the server asks for, the action
    // parameters of its second message, and the wait rounds that follow: the
    // peer's answers say "WFC" in VOMP_R_STATUS until the last round says "OK",
    // each with these parameters and vectors to evaluate.
    std::string xuMethod = "VerifyLF";
    std::optional<std::string> xuObjectName;
    std::vector<PeerParameter> xu2Parameters;
    std::int32_t waitRounds = 1;
    // The wait answers' own status says "WFC" until the last round, as a
    // server's does while its objects keep the client waiting.
    bool waitStatusInAnswer = false;
    std::vector<PeerParameter> xuwrParameters;
    enum class Outcome : std::uint8_t { SUCCESS, LOCKED, FAILURE };
    struct ReturnedVector {
        AuthVectorType type;
        Bytes reference;  // the value the client holds for the item
        Outcome outcome;
    };
    std::vector<ReturnedVector> xuwrVectors;
    // Factor values the client sends in a wait round are judged against these
    // (PeerFactorVerdicts); the verdicts go back beside `xuwrVectors`.
    std::vector<PeerFactorReference> factorReferences;
    // When set: a personal factor the client makes in a wait round of an
    // extended use (its factor status "OK" with its category) is kept under
    // this reference id, with the init secret the client derives from the
    // session, so that later rounds judge it. A round that verifies the
    // factor (it carries a value of it) keeps the reference as it is.
    std::optional<std::int32_t> learnPersonalFactor;

    // As the secondary server of a run: the authId it gives the exchange and
    // the parameters of its messages (the second one's from generation 8).
    Bytes secondaryAuthId{'s', 'x', '-', '0', '0', '0', '1'};
    std::vector<PeerParameter> sx2Parameters;
    std::vector<PeerParameter> sx3Parameters;
    std::vector<PeerParameter> sxwrParameters;
    // Parameters the final acknowledgement carries, enciphered for the client.
    std::vector<PeerParameter> aokParameters;
    // Answer the first request with an error message of this status.
    std::optional<std::string> refuseWith;
    // Answer the client's first change or re-change reply (one that goes on
    // with it) with an error message of this status.
    std::optional<std::string> refuseChangeWith;
    // Send the first init message this many extra times before the second.
    std::int32_t repeatIi1 = 0;
    // Go on with the exchange when a check of the client's reply failed.
    bool answerDespiteFailure = false;
    std::set<Tamper> tamper;

    // Waiting before every answer, through the given sleeper.
    std::int64_t delayMillis = 0;
    Sleeper* sleeper = nullptr;

    bool has(Tamper t) const { return tamper.count(t) > 0; }
    const std::string& shownName() const { return runDisplayName ? *runDisplayName : displayName; }
    // An honest server of the current generation whose final statuses send
    // the user back to the caller ("CC_BCL").
    static PeerSetup backToCaller() {
        PeerSetup setup;
        setup.aokStatus = "CC_BCL";
        setup.finalReturnStatus = "CC_BCL";
        return setup;
    }
    // As a server from generation 10 does: the init's confirmation names the
    // reference id of the replica factor the client then makes.
    void nameReplicaFactorReference(std::int32_t id = 1) {
        const std::string text = std::to_string(id);
        aokParameters.push_back({std::string(*VornObjectParameter(VornObjectParameter::VOMP_SYNC_RF_INIT_REFERENCE_ID).getValue()),
                                 Bytes(text.begin(), text.end()), std::nullopt});
    }
};

}  // namespace vorn
