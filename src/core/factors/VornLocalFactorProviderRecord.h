#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/VornCoreChars.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"

namespace vorn {

// The reference of one local factor at one server: the encrypted reference
// value, its ids, a pending new reference, the failure counters and lock of
// that server and the buffer settings it chose. A placeholder (vector type
// AUTH_VECTOR_UNUSED) only carries the lock of a server that holds no
// reference yet. Ids are INT_MIN and time stamps INT64_MIN when unset.
//
// Stored under its format's keys; an older file's integer "index" and
// "extObjectType" are read when the value strings are missing.
class VornLocalFactorProviderRecord : public Mapable {
public:
    static constexpr std::int32_t UNSET = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int64_t UNSET_TIME = std::numeric_limits<std::int64_t>::min();

    const OptChars& getSpid() const { return spid_; }
    void setSpid(const OptChars& spid) { spid_ = spid; }
    const std::optional<std::string>& getVuxUrl() const { return vuxUrl_; }
    void setVuxUrl(std::optional<std::string> url) { vuxUrl_ = std::move(url); }
    const OptChars& getVoName() const { return voName_; }
    void setVoName(const OptChars& name) { voName_ = name; }
    // Absent until set.
    const std::optional<EOPTypeName>& getExtObjectType() const { return extObjectType_; }
    void setExtObjectType(std::optional<EOPTypeName> type) { extObjectType_ = type; }
    const OptBytes& getReferenceAuthValue() const { return referenceAuthValue_; }
    void setReferenceAuthValue(const OptBytes& value) { referenceAuthValue_ = value; }
    AuthVectorType getAuthVectorType() const { return authVectorType_; }
    void setAuthVectorType(AuthVectorType type) { authVectorType_ = type; }
    LocalFactorTechnology getLocalFactorType() const { return localFactorType_; }
    void setLocalFactorType(LocalFactorTechnology technology) { localFactorType_ = technology; }
    // Absent until set.
    const std::shared_ptr<VornLocalFactorTimeLock>& getTimeLock() const { return timeLock_; }
    void setTimeLock(std::shared_ptr<VornLocalFactorTimeLock> lock) { timeLock_ = std::move(lock); }
    // Seconds for which an entered secret may be reused for this server.
    std::int32_t getLocalFactorBufferTime() const { return localFactorBufferTime_; }
    void setLocalFactorBufferTime(std::int32_t seconds) { localFactorBufferTime_ = seconds; }
    bool isLocalFactorBufferRefreshEnabled() const { return localFactorBufferRefreshEnabled_; }
    void setLocalFactorBufferRefreshEnabled(bool enabled) { localFactorBufferRefreshEnabled_ = enabled; }
    const OptBytes& getNewReferenceAuthValue() const { return newReferenceAuthValue_; }
    void setNewReferenceAuthValue(const OptBytes& value) { newReferenceAuthValue_ = value; }
    std::int64_t getNewReferenceTimeStamp() const { return newReferenceTimeStamp_; }
    void setNewReferenceTimeStamp(std::int64_t time) { newReferenceTimeStamp_ = time; }
    std::int64_t getLastLfChangeTimeStamp() const { return lastLfChangeTimeStamp_; }
    void setLastLfChangeTimeStamp(std::int64_t time) { lastLfChangeTimeStamp_ = time; }
    std::int32_t getReferenceId() const { return referenceId_; }
    void setReferenceId(std::int32_t id) { referenceId_ = id; }
    std::int32_t getNewReferenceId() const { return newReferenceId_; }
    void setNewReferenceId(std::int32_t id) { newReferenceId_ = id; }
    std::int32_t getRevokedRfId() const { return revokedRfId_; }
    void setRevokedRfId(std::int32_t id) { revokedRfId_ = id; }
    const OptBytes& getRevokedRfUid() const { return revokedRfUid_; }
    void setRevokedRfUid(const OptBytes& uid) { revokedRfUid_ = uid; }
    std::int32_t getOldRevokedRfId() const { return oldRevokedRfId_; }
    void setOldRevokedRfId(std::int32_t id) { oldRevokedRfId_ = id; }

    void map(MappedObject& target) const override;
    // Fails without "vuxUrl", and with neither form of a type key; a type
    // string stored as null (an unknown type) with no older key reads as the
    // unknown type.
    void unmap(const MappedObject& source) override;

private:
    OptChars spid_;
    std::optional<std::string> vuxUrl_;
    OptChars voName_;
    std::optional<EOPTypeName> extObjectType_;
    OptBytes referenceAuthValue_;
    AuthVectorType authVectorType_ = AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
    LocalFactorTechnology localFactorType_ = LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN;
    std::shared_ptr<VornLocalFactorTimeLock> timeLock_;
    std::int32_t localFactorBufferTime_ = 1;
    bool localFactorBufferRefreshEnabled_ = false;
    OptBytes newReferenceAuthValue_;
    std::int64_t newReferenceTimeStamp_ = UNSET_TIME;
    std::int64_t lastLfChangeTimeStamp_ = UNSET_TIME;
    std::int32_t referenceId_ = UNSET;
    std::int32_t newReferenceId_ = UNSET;
    std::int32_t revokedRfId_ = UNSET;
    OptBytes revokedRfUid_;
    std::int32_t oldRevokedRfId_ = UNSET;
};

}  // namespace vorn
