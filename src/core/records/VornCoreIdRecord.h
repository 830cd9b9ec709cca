#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/protocol/VornCoreAuthVector.h"
#include "core/VornCoreChars.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/protocol/VornCoreSchnorr.h"
#include "core/protocol/VornCoreSchnorrVornProof.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/records/VornCoreVornManagementRecord.h"
#include "core/records/VornCoreVuxIdRecord.h"
#include "crypto/BigInteger.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {

class VornCoreMemory;
class VornCoreEnginePort;
class VornCoreLocalFactorPort;

// One identity of the user at one service provider: identifiers, keys,
// negotiated profile, extension objects, reference items and status.
// Records live in shared pointers: deletion puts the record itself back into
// the identity memory.
class VornCoreIdRecord : public Mapable, public std::enable_shared_from_this<VornCoreIdRecord> {
public:
    using ExtRecords = std::vector<std::shared_ptr<VornCoreExtObjectRecord>>;
    using ExtProfiles = std::vector<std::shared_ptr<VornCoreExtObjectProfile>>;
    using AuthVectors = std::vector<std::shared_ptr<VornCoreAuthVector>>;

    static constexpr std::int64_t NO_BIRTH_TIME = std::numeric_limits<std::int64_t>::min();

    VornCoreIdRecord();

    static std::shared_ptr<VornCoreIdRecord> newIdRecord() { return std::make_shared<VornCoreIdRecord>(); }

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

    const OptBytes& getUid() const { return uid_; }
    const OptBytes& getUidp() const { return uidp_; }
    const OptChars& getSpid() const { return spid_; }
    void setSpid(OptChars spid) { spid_ = std::move(spid); }
    const OptBytes& getUidEnPublicKey() const { return uidPublicKey_; }
    // Only for the three supported protocol variants of the profile.
    const OptBytes& getSpEnPublicKey() const;
    // The private key never leaves the record except into the crypto facade.
    bool hasPrivateKey() const { return uidPrivateKey_.has_value(); }
    // Wipes and drops the identity's private key.
    void clearPrivateKey();
    const std::shared_ptr<VornCoreSecurityProfile>& getSecurityProfile() const { return sProf_; }
    void setsProf(std::shared_ptr<VornCoreSecurityProfile> profile) { sProf_ = std::move(profile); }
    std::int32_t getIndex() const { return index_; }
    void setIndex(std::int32_t index) { index_ = index; }
    const std::shared_ptr<VornCoreVornManagementRecord>& getVornMgmt() const { return vornMgmt_; }
    void setVornMgmt(std::shared_ptr<VornCoreVornManagementRecord> mgmt) { vornMgmt_ = std::move(mgmt); }
    AuthVectors& getAnticopyBuffer() { return anticopyBuffer_; }
    const AuthVectors& getAnticopyBuffer() const { return anticopyBuffer_; }
    void setAnticopyBuffer(AuthVectors v) { anticopyBuffer_ = std::move(v); }
    AuthVectors& getHwCheckBuffer() { return hwCheckBuffer_; }
    const AuthVectors& getHwCheckBuffer() const { return hwCheckBuffer_; }
    void setHwCheckBuffer(AuthVectors v) { hwCheckBuffer_ = std::move(v); }
    const std::optional<std::string>& getVuxUrl() const { return vuxUrl_; }
    void setVuxUrl(std::optional<std::string> url) { vuxUrl_ = std::move(url); }
    IdRecordStatusType getIdStatus() const { return idStatus_; }
    void setIdStatus(IdRecordStatusType status) { idStatus_ = status; }
    AuthVectors& getOffLineBuffer() { return offLineBuffer_; }
    const AuthVectors& getOffLineBuffer() const { return offLineBuffer_; }
    void setOffLineBuffer(AuthVectors v) { offLineBuffer_ = std::move(v); }
    const std::optional<std::string>& getOffLineLoginName() const { return offLineLoginName_; }
    void setOffLineLoginName(std::optional<std::string> v) { offLineLoginName_ = std::move(v); }
    const std::optional<std::string>& getOffLineLoginNumber() const { return offLineLoginNumber_; }
    void setOffLineLoginNumber(std::optional<std::string> v) { offLineLoginNumber_ = std::move(v); }
    std::int64_t getBirthTimeStamp() const { return birthTimeStamp_; }
    void setBirthTimeStamp(std::int64_t v) { birthTimeStamp_ = v; }
    std::int32_t getSwVersion() const { return swVersion_; }
    void setSwVersion(std::int32_t v) { swVersion_ = v; }
    bool isEnforcedHomeVuxInitFlag() const { return enforcedHomeVuxInitFlag_; }
    void setEnforcedHomeVuxInitFlag(bool v) { enforcedHomeVuxInitFlag_ = v; }
    const std::optional<ExtProfiles>& getRollBackExtProf() const { return rollBackExtProf_; }
    const std::optional<ExtRecords>& getRollBackExtData() const { return rollBackExtData_; }

    // Extension objects: position i of both lists is one object.
    bool addExtObjectRecord(std::shared_ptr<VornCoreExtObjectRecord> record,
                           std::shared_ptr<VornCoreExtObjectProfile> profile);
    std::int32_t getLastExtObjectIndex() const { return static_cast<std::int32_t>(extData_.size()) - 1; }
    std::shared_ptr<VornCoreExtObjectRecord> getExtObjectRecord(std::int32_t i) const;
    std::shared_ptr<VornCoreExtObjectProfile> getExtObjectProfile(std::int32_t i) const;
    void setExtObjectRecord(std::shared_ptr<VornCoreExtObjectRecord> record, std::int32_t i);
    void setExtObjectProfile(std::shared_ptr<VornCoreExtObjectProfile> profile, std::int32_t i);
    VornCoreIdRecord& copyExtObjectRecords(VornCoreIdRecord& target) const;

    // The one place that says what a replacement takes from the stored record
    // it replaces: with the old data kept (a change), the objects, the
    // reference buffers, the offline login and the software version; in
    // every case the management record. A forced home-server init is done
    // with the replacement. Every other field is the replacement's own.
    void keepAcrossChange(const VornCoreIdRecord& stored, bool keepOldData);
    // The short reference the memory lists the record by.
    VornCoreVuxIdRecord vuxReference() const;

    void updateVuxUrl(const std::optional<std::string>& url);
    void eraseOffLineAuthReference() { offLineBuffer_.clear(); }

    // Identity creation and deletion.
    void initLACIdRecord(const VornCoreSecurityProfile& profile, const Bytes& serverPart, const OptChars& spid,
                         const OptBytes& spPublicKey, std::int32_t index, const std::optional<std::string>& vuxUrl,
                         VornCoreMemory& memory);
    void deleteIdRecord(VornCoreLocalFactorPort& lfMain);
    void deleteIdRecordOnly(VornCoreLocalFactorPort& lfMain);
    void deleteTmpIdRecord(VornCoreLocalFactorPort& lfMain);
    void deleteTmpIdRecordOnly(VornCoreLocalFactorPort& lfMain);

    // Extension-object lists as a whole.
    bool deleteExtObjectRecord(const OptChars& objectName, EOPTypeName objectType);
    bool deleteAllExtObjectRecords(VornCoreEnginePort& engine);
    bool rollBackAllExtObjectRecords();
    bool rollBackMgmtExtObjectRecords();

    // Crypto entry points with this identity's keys and profile.
    OptBytes doUkpEncryptMessage(const OptBytes& message) const;
    OptBytes doUkpDecryptMessage(const OptBytes& message) const;
    OptBytes doUkpSign(const Bytes& data) const;
    bool doUkpVerify(const OptBytes& data, const OptBytes& signature) const;
    VornCoreSchnorr::KDF doUkpVerifyKDF(const Bytes& e, const Bytes& s, const BigInteger& r) const;
    bool doUkpVerifyFINAL(const Bytes& message, const Bytes& e, const VornCoreSchnorr::KDF& kdf) const;
    VornCoreSchnorrVornProof doSchnorrVornProof(const Bytes& message, const BigInteger& r) const;

    void recryptOffLineAuthReference(VornCoreLocalFactorPort* lfMain, const OptBytes& oldSecret,
                                     const OptBytes& newSecret);

    ~VornCoreIdRecord() override;
    VornCoreIdRecord(const VornCoreIdRecord&) = default;
    VornCoreIdRecord& operator=(const VornCoreIdRecord&) = default;

private:
    void deleteCommon(VornCoreLocalFactorPort& lfMain, IdRecordStatusType status, bool removeReplica,
                      bool temporary);

    OptBytes uid_;
    OptBytes uidp_;
    OptChars spid_;
    OptBytes uidPublicKey_;
    OptBytes uidPrivateKey_;
    OptBytes spPublicKey_;
    std::shared_ptr<VornCoreSecurityProfile> sProf_;
    ExtRecords extData_;
    ExtProfiles extProf_;
    std::optional<ExtRecords> rollBackExtData_;
    std::optional<ExtProfiles> rollBackExtProf_;
    std::int32_t index_ = 0;
    std::shared_ptr<VornCoreVornManagementRecord> vornMgmt_;
    AuthVectors anticopyBuffer_;
    AuthVectors hwCheckBuffer_;
    std::optional<std::string> vuxUrl_;
    IdRecordStatusType idStatus_ = IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN;
    AuthVectors offLineBuffer_;
    std::optional<std::string> offLineLoginName_;
    std::optional<std::string> offLineLoginNumber_;
    std::int64_t birthTimeStamp_ = NO_BIRTH_TIME;
    std::int32_t swVersion_ = 0;
    bool enforcedHomeVuxInitFlag_ = false;
};

}  // namespace vorn
