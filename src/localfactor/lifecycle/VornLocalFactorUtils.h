#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/factors/VornLocalFactorIndex.h"
#include "foundation/text/CharArray.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreEnginePort;
class VornCoreIdRecord;
class VornCoreRunEngine;
class VornCoreRunPort;
class VornLocalFactorExchange;
class VornLocalFactorMain;

// The utility worker of a manager: the factor secrets and their buffer, the
// verification through the user's other servers, success confirmation,
// recovery and removal of factor data, reference changes.
class VornLocalFactorUtils {
public:
    using SecretView = std::optional<std::span<const std::uint8_t>>;
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    explicit VornLocalFactorUtils(VornLocalFactorMain& main) : main_(main) {}
    virtual ~VornLocalFactorUtils() = default;
    VornLocalFactorUtils(const VornLocalFactorUtils&) = delete;
    VornLocalFactorUtils& operator=(const VornLocalFactorUtils&) = delete;

    // The servers (spid texts) asked to verify the factor in this run; the manager appends.
    std::vector<std::string>& getSecondaryLfVerifiedVuxList() { return secondaryLfVerifiedVuxList_; }

    // --- secrets
    // The personal factor of the record at `position`: the buffered digest
    // while the buffer allows, else the user's entry, digested with the local
    // hash method and buffered. VORN_RC_OK with a secret, the entry's code otherwise.
    virtual std::shared_ptr<VornLocalFactorExchange> getPersonalFactorSecret(std::int32_t position,
                                                                             std::int32_t bufferTime);
    // The comfort factor, or the personal factor the user answered with instead.
    virtual std::shared_ptr<VornLocalFactorExchange> getComfortFactorSecret(std::int32_t comfortIndex,
                                                                            std::int32_t personalIndex,
                                                                            std::int32_t bufferTime);
    // A buffered secret of the kind (VOMP_USE_PERSONAL_FACTOR or VOMP_USE_COMFORT_FACTOR), or none.
    virtual std::shared_ptr<VornLocalFactorExchange> getLocalFactorSecretFromBuffer(VornObjectParameter kind,
                                                                                    std::int32_t bufferTime);

    // --- success confirmation
    virtual void confirmSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine, std::int32_t lfIndex,
                                AuthVectorType item, VornObjectParameter replicaRole);
    virtual void confirmPersonalFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                              const VornLocalFactorIndex& factor, VornObjectParameter replicaRole);
    virtual void confirmComfortFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                             VornObjectParameter replicaRole);

    // --- verification through another server
    // Opens the factor's reference for the home (or replica) server, then for
    // each other server that holds one, and asks that server in a nested run
    // until one answers OK or KO. NLF when only servers without an identity
    // were left, ULF when none could decide.
    virtual VornReturnCode secondaryVerifyLocalFactor(SecretView secret, std::int32_t lfIndex,
                                                      const ActionRecords* actions, VornCoreRunEngine* receiving,
                                                      VornCoreRunEngine* primary);
    // One secondary exchange with the server, then its verdict on the opened
    // value: OK, KO, another status, ERR when the exchange failed, UNKNOWN
    // without a factor.
    virtual VornReturnCode askVuxLF(std::int32_t lfIndex, std::int32_t providerIndex, const OptBytes& value,
                                    const ActionRecords* actions, VornCoreRunPort& nested,
                                    VornCoreRunEngine* primary, const OptChars& spid);
    // The incoming personal factor, proved at one of its servers, takes over
    // the servers only the current one had (their references reopened under
    // the incoming secret) and the current one's place; OK, the proof's code,
    // or ERR when a reference of the current one cannot be opened.
    virtual VornReturnCode mergePersonalFactor(const VornLocalFactorExchange& incoming, const OptBytes& incomingSecret,
                                               const VornLocalFactorExchange& current, const OptBytes& currentSecret,
                                               VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                               const OptBytes& value);
    // After another server accepted the factor: its failure no longer counts.
    virtual void secondaryVuxConfirmSuccess(VornCoreRunEngine& nested, std::int32_t lfIndex,
                                            std::int32_t providerIndex);

    // One secondary exchange with the home server, bringing the factors up to
    // date; a failure is silent.
    virtual void updateLfFromHomeVux();

    // --- recovery and removal
    // Recovery of the personal factor by revocation: tells the user's servers
    // (but the first left out) when `tell`, then removes every factor. Without
    // a revocation a server ordered, the identities here are revoked and the
    // replica, shared secret and home server go too; the identity file is written.
    virtual VornReturnCode doRecoverPersonalFactor(bool tell, const std::vector<CharArray>& leaveOut);
    // Removes the replica factor's record.
    virtual void removeAllRf();
    // Removes the factor at `position` with its buffer and working lock, and
    // the comfort factor linked after it; renumbers the links; writes the identity file.
    virtual void removeLocalFactorData(std::int32_t position);
    // Drops the server's provider records from every factor.
    virtual void removeTheVuxLfs(const OptChars& spid);
    // Clears the replica server and sets the role REPLICA_TYPE_NONE.
    virtual void resetLocalReplica();
    // --- reference change ordered by a server
    // Collects the new references the run's received records announce, at
    // most one per kind (the first matching id and type win). An announced id
    // equal to the personal factor's current one at that server is taken as
    // applied already. A number that is no decimal raises NumberFormatException.
    virtual void doChangeLfReference(VornCoreIdRecord& record, VornCoreRunEngine& engine);
    // The personal factor's reference id at that server, NOT_FOUND for none.
    virtual std::int32_t getPersonalFactorId(const OptChars& spid);
    // A new personal- or comfort-factor reference was collected (the replica's does not count).
    virtual bool isLfReferenceChange() { return personalFactorReferenceChange_ || comfortFactorReferenceChange_; }
    // During the verification of factor `lfIndex` (current reference id and
    // opened init secret given): opens each new value announced for that id,
    // adds it to the engine as the new item's vector and keeps it, encrypted
    // like the current reference, as the pending reference. A value that does
    // not open sends random bytes instead and keeps nothing. Always VORN_RC_UNKNOWN.
    virtual VornReturnCode doLfReferenceChange(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                               std::int32_t lfIndex, std::int32_t referenceId,
                                               const VornLocalFactorExchange& entry, const OptBytes& value);
    // The replica factor's: the new value opened under the current one, sent
    // and kept as it is; one that does not open raises "unsupported feature".
    virtual void doRfReferenceChange(VornCoreIdRecord& record, VornCoreRunEngine& engine);
    // At the server's final acknowledgement with "OK" for the new reference:
    // the pending replica reference becomes the current one.
    virtual void confirmRfChangeSuccess(VornCoreIdRecord& record, VornCoreRunEngine& engine);
    bool isReplicaFactorReferenceChange() const { return replicaFactorReferenceChange_; }

    // --- replica-factor acknowledgements in a local link
    // Whether the received records hold an acknowledgement of the replica
    // factor; "unsupported" when it does not list every server of the replica factor.
    virtual bool checkRfAck(VornCoreRunEngine& engine);
    // Whether the received records hold a replica-factor synchronisation.
    virtual bool checkRfSync(VornCoreRunEngine& engine);
    // Keeps the last outgoing acknowledgement, to send again in later rounds.
    virtual void setRfAckBuffer(VornCoreRunEngine& engine);
    virtual void addFromRfAckBuffer(VornCoreRunEngine& engine);

    // --- run flags
    bool isPersonalFactorSubstitutesComfortFactor() const { return personalFactorSubstitutesComfortFactor_; }
    // Setting it also moves the comfort factor's buffered secret into the
    // personal factor's buffer (kind personal factor).
    void setPersonalFactorSubstitutesComfortFactor(bool flag);
    // Another run's flag taken over: never touches the buffered secrets.
    void copyPersonalFactorSubstitutesComfortFactor(bool flag) { personalFactorSubstitutesComfortFactor_ = flag; }
    bool isMeetingRoomRequest() const { return meetingRoomRequest_; }
    void setMeetingRoomRequest(bool flag) { meetingRoomRequest_ = flag; }
    void setMeetingRoomId(const OptBytes& id) { meetingRoomId_ = id; }
    void setPersonalFactorReferenceChange(bool flag) { personalFactorReferenceChange_ = flag; }
    void setComfortFactorReferenceChange(bool flag) { comfortFactorReferenceChange_ = flag; }

protected:
    // What goes to the server of a secondary exchange for the opened value:
    // the nested engine's secondary form of it.
    virtual OptBytes secondaryValue(VornCoreRunEngine& nested, const OptBytes& opened);

    VornLocalFactorMain& main_;

private:
    std::vector<std::string> secondaryLfVerifiedVuxList_;
    bool personalFactorSubstitutesComfortFactor_ = false;
    bool personalFactorReferenceChange_ = false;
    bool comfortFactorReferenceChange_ = false;
    bool replicaFactorReferenceChange_ = false;
    // What a reference change announced, per kind: the new id, and the
    // replaced ids with the new values (entry i of one belongs to entry i of the other).
    struct ReferenceChange {
        std::int32_t newReferenceId = VornLocalFactorIndex::NONE;
        std::vector<std::int32_t> replacedReferenceIds;
        std::vector<SecureBytes> newReferenceValues;
    };
    ReferenceChange personalFactorChange_;
    ReferenceChange comfortFactorChange_;
    ReferenceChange replicaFactorChange_;
    bool meetingRoomRequest_ = false;
    OptBytes meetingRoomId_;
    std::shared_ptr<VornCoreActionRecord> rfAckBuffer_;
};

}  // namespace vorn
