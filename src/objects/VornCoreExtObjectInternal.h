// The object handlers: the helpers that the crypto, template, browser-control
// and management objects and the local link share, so that a request reads
// the same at each of them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/VornCoreActionRecord.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/text/NumberFormatException.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/errors/UnsupportedFeature.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/WaitMessage.h"

namespace vorn::ext_object_detail {

// A position of the identity's extension-object lists; the lookup's other
// answers (none, may be created, two matches) never index them.
inline bool isPosition(std::int32_t index, const VornCoreIdRecord& record) {
    return index >= 0 && index <= record.getLastExtObjectIndex();
}

// Numbers of a request that are not decimal make the request malformed.
template <class Read>
auto readNumber(Read read) {
    try {
        return read();
    } catch (const NumberFormatException&) {
        unsupported();
    }
}

inline std::int32_t intOf(const VornCoreActionRecord& record, VornObjectParameter name) {
    return readNumber([&] { return record.getIntegerActionParameter(name); });
}

// A text of the request, empty where it is absent.
inline std::string textOf(const std::optional<std::string>& value) { return value.value_or(""); }

// The waiting message of a request; a missing or unknown one is malformed.
inline WaitMessage waitingCommandOf(const VornCoreActionRecord& record) {
    const WaitMessage command = record.getActionWaitingCommand();
    if (command == WaitMessage::WAIT_MESSAGE_UNKNOWN) {
        unsupported();
    }
    return command;
}

// Wipes a copy of a secret when the operation ends, however it ends.
struct Wiped {
    OptBytes bytes;
    ~Wiped() {
        if (bytes) {
            SecureBytes::wipe(*bytes);
        }
    }
};

// The bytes of a label that a local encryption mixes into its vector.
inline Bytes labelBytes(std::string_view label) { return Bytes(label.begin(), label.end()); }

inline void addManagementObject(VornCoreIdRecord& identity) {
    auto profile = std::make_shared<VornCoreExtObjectProfile>();
    profile->setExtObjectType(EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT));
    identity.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), std::move(profile));
}

// The management object is always an identity's first object: an identity
// without objects gets it before its first object of another type, so that
// the management object's initialisation finds it.
inline void addManagementFirst(VornCoreIdRecord& identity) {
    if (identity.getLastExtObjectIndex() < 0) {
        addManagementObject(identity);
    }
}

// The key settings of a profile that an Init request or a received record carries.
inline void takeKeySettings(const VornCoreActionRecord& from, VornCoreExtObjectProfile& profile) {
    if (from.isActionParameter(VornObjectParameter::VO_PROF_ASYMETRIC_KEY_ALGORITHM)) {
        profile.setAsymetricKeyAlgorithm(from.getStringActionParameter(VornObjectParameter::VO_PROF_ASYMETRIC_KEY_ALGORITHM));
    }
    if (from.isActionParameter(VornObjectParameter::VO_PROF_ASYMETRIC_KEY_SIZE)) {
        profile.setAsymetricKeySize(intOf(from, VornObjectParameter::VO_PROF_ASYMETRIC_KEY_SIZE));
    }
    if (from.isActionParameter(VornObjectParameter::VO_PROF_CIPHER_ALGORITHM)) {
        profile.setCipherTransformationName(from.getStringActionParameter(VornObjectParameter::VO_PROF_CIPHER_ALGORITHM));
    }
}

// A new synchronisation record of an object of the type.
inline std::shared_ptr<VornCoreActionRecord> newSyncRecord(EOPTypeName type) {
    auto sync = std::make_shared<VornCoreActionRecord>();
    sync->setObjectType(EOPTypeName(EOPTypeName::IDO_TYPE_XOBJECT_PARAMS));
    sync->setAction(VornObjectMethod::EOM_SYNCHRONIZE_XOBJECT);
    sync->setSyncObjectType(type);
    return sync;
}

// The first received synchronisation record of an object of the type; null when none is.
inline std::shared_ptr<VornCoreActionRecord> firstSyncRecord(const std::vector<std::shared_ptr<VornCoreActionRecord>>& records,
                                                             EOPTypeName type) {
    for (const auto& record : records) {
        if (record && record->getObjectType() == EOPTypeName::IDO_TYPE_XOBJECT_PARAMS && record->getSyncObjectType() == type) {
            return record;
        }
    }
    return nullptr;
}

// The lock and buffer settings of a profile, in the order a synchronisation record carries them.
inline void addLockSettings(VornCoreActionRecord& sync, const VornCoreExtObjectProfile& profile) {
    sync.addActionParameter(VornObjectParameter::VO_PROF_LF_LOCK_DELAY, profile.getLfLockDelay());
    sync.addActionParameter(VornObjectParameter::VO_PROF_LF_LOCK_BUNDLE_COUNT, profile.getLfLockBundleCount());
    sync.addActionParameter(VornObjectParameter::VO_PROF_LF_BUFFER_TIME, profile.getLfBufferTime());
    sync.addActionParameter(VornObjectParameter::VO_PROF_LF_BUFFER_REFRESH_ENABLED, profile.isLocalFactorBufferRefreshEnabled());
}

// The profile's execute rights of servers, in their order, up to the first local one.
inline void addExecuteRights(VornCoreActionRecord& reply, const VornCoreExtObjectProfile& profile) {
    for (std::int32_t i = 0;; ++i) {
        const OptChars spid = profile.getSpidOfObjectExecuteRight(i);
        if (!spid) {
            break;
        }
        reply.addObjectAccessRight(spid, profile.getMethodOfObjectExecuteRight(i));
    }
}

}  // namespace vorn::ext_object_detail
