// VornLocalFactorMain: the home server and the replica servers of the run.

#include "localfactor/manager/VornLocalFactorMain.h"

#include "core/records/VornCoreActionRecord.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "foundation/log/Log.h"
#include "localfactor/lifecycle/VornLocalFactorControl.h"
#include "localfactor/manager/VornLocalFactorMainInternal.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/protocol/HomeVuxMode.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace localfactor_main_detail;

namespace {

OptChars chars(const std::optional<std::string>& text) { return VornCoreChars::fromUtf8(text); }

}  // namespace

// ---------------------------------------------------------------- home server and replica servers

OptChars VornLocalFactorMain::getMyHomeVuxSpid() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getHomeSpid() : std::nullopt;
}

std::optional<std::string> VornLocalFactorMain::getMyHomeVuxR3Url() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getHomeVuxR3Url() : std::nullopt;
}

std::optional<std::string> VornLocalFactorMain::getMyHomeVuxGuiUrl() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getHomeVuxGuiUrl() : std::nullopt;
}

bool VornLocalFactorMain::isHomeVux() {
    if (lfUserIndex_ < 0) {
        return false;
    }
    Lock guard = lock();
    const auto record = memoryRecord();
    return record && record->getHomeVuxR3Url() && record->getHomeSpid();
}

bool VornLocalFactorMain::isMyHomeVux(const OptChars& spid) {
    if (!isHomeVux()) {
        return false;
    }
    if (spid == getMyHomeVuxSpid()) {
        return true;
    }
    return replicaHomeVuxSpid_ && spid == chars(replicaHomeVuxSpid_);
}

bool VornLocalFactorMain::isMyHomeVux(const std::optional<std::string>& spid) { return isMyHomeVux(chars(spid)); }

void VornLocalFactorMain::setNewMyHomeVuxGuiUrl(const std::optional<std::string>& url) {
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    if (!record.getHomeVuxGuiUrl()) {
        record.setHomeVuxGuiUrl(url);
    }
}

void VornLocalFactorMain::resetMyHomeVuxGuiUrl() {
    Lock guard = lock();
    requireMemoryRecord().setHomeVuxGuiUrl(std::nullopt);
}

void VornLocalFactorMain::setMyHomeVux(const OptChars& spid, const std::optional<std::string>& r3Url) {
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setHomeSpid(spid);
    record.setHomeVuxR3Url(r3Url);
}

void VornLocalFactorMain::settleMyHomeVux(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    using Mode = HomeVuxMode;
    std::optional<Mode> mode = Mode::HOME_VUX_MODE_NONE;
    std::optional<std::string> homeSpid;
    std::optional<std::string> r3Url;
    std::optional<std::string> guiUrl;
    auto takeFrom = [&](const VornCoreSecurityProfile* profile) {
        if (!profile) {
            return;
        }
        mode = profile->getHomeVuxMode();
        homeSpid = profile->getHomeVuxSpid();
        r3Url = profile->getHomeVuxR3Url();
        guiUrl = profile->getHomeVuxGuiUrl();
    };
    const auto identities = findSpids();
    bool named = false;
    if (identities && !identities->empty()) {
        for (const auto& entry : *identities) {
            const auto record = findRecord(entry.getSpid());
            const VornCoreSecurityProfile* profile = record ? record->getSecurityProfile().get() : nullptr;
            const auto entryMode = profile ? profile->getHomeVuxMode() : std::nullopt;
            if (entryMode != Mode::HOME_VUX_MODE_PASSIVE && entryMode != Mode::HOME_VUX_MODE_ACTIVE) {
                continue;
            }
            if (!named) {
                takeFrom(profile);
                named = true;
            } else if (profile->getHomeVuxSpid() != homeSpid || profile->getHomeVuxR3Url() != r3Url ||
                       profile->getHomeVuxGuiUrl() != guiUrl) {
                engine.setStatusVorn(VornReturnCode::VORN_RC_IHE);
                return;
            }
        }
    }
    if (!named) {
        takeFrom(idRecord.getSecurityProfile().get());
    }
    if (!mode || *mode == Mode::HOME_VUX_MODE_NONE) {
        return;
    }
    if (idRecord.getSpid() != chars(homeSpid)) {
        return;  // the home is adopted only in the run with the home server itself
    }
    if (!idRecord.getVuxUrl() || !r3Url || !AsciiCase::equalsIgnoreCase(*idRecord.getVuxUrl(), *r3Url)) {
        unsupported();
    }
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    if (!record.getHomeSpid()) {
        record.setHomeSpid(chars(homeSpid));
        record.setHomeVuxR3Url(r3Url);
        record.setHomeVuxGuiUrl(guiUrl);
    }
}

void VornLocalFactorMain::setReplicaHomeVuxParams(VornCoreEnginePort& engine) {
    const auto input = engine.getActionInputRecord();
    if (!input) {
        return;
    }
    if (input->isActionParameter(VornObjectParameter::VOMP_SYNC_NO_HOME_VUX_REPLICA)) {
        homeVuxReplica_ = false;
    }
    if (input->isActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
        homeVuxReplica_ = true;
        replicaHomeVuxSpid_ = input->getStringActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
        replicaHomeVuxR3Url_ =
            input->getStringSecondaryActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
        replicaHomeVuxGuiUrl_ =
            input->getStringActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL);
    }
}

bool VornLocalFactorMain::isUserIdentity(const std::optional<std::string>& spid,
                                         const std::optional<std::string>& url) {
    if (!spid || !url) {
        return false;
    }
    const auto identities = findSpids();
    if (!identities) {
        return false;
    }
    for (const auto& entry : *identities) {
        if (entry.getSpid() == chars(spid) && entry.getVuxUrl() &&
            AsciiCase::equalsIgnoreCase(*entry.getVuxUrl(), *url)) {
            return true;
        }
    }
    return false;
}

void VornLocalFactorMain::setReplicaHomeVux(VornCoreIdRecord&, VornCoreEnginePort& engine) {
    const auto stagedSpid = replicaHomeVuxSpid_;
    const auto stagedR3Url = replicaHomeVuxR3Url_;
    const auto stagedGuiUrl = replicaHomeVuxGuiUrl_;
    setReplicaHomeVuxParams(engine);
    if (!homeVuxReplica_) {
        return;
    }
    if (!replicaHomeVuxSpid_) {
        if (!isHomeVux()) {
            unsupported();
        }
        return;  // the stored home stays
    }
    if (!isUserIdentity(replicaHomeVuxSpid_, replicaHomeVuxR3Url_)) {
        // Refused, it does not count as the home server for the rest of the run either.
        replicaHomeVuxSpid_ = stagedSpid;
        replicaHomeVuxR3Url_ = stagedR3Url;
        replicaHomeVuxGuiUrl_ = stagedGuiUrl;
        Log::d(TAG, "a named home server that is none of the user's identities is not taken");
        unsupported();
    }
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setHomeSpid(chars(replicaHomeVuxSpid_));
    record.setHomeVuxR3Url(replicaHomeVuxR3Url_);
    record.setHomeVuxGuiUrl(replicaHomeVuxGuiUrl_);
}

void VornLocalFactorMain::changeMyHomeVux(const VornCoreIdRecord&, const OptChars& spid,
                                          const std::optional<std::string>& r3Url,
                                          const std::optional<std::string>& guiUrl) {
    const auto spidText = VornCoreChars::toUtf8(spid);
    if (!isUserIdentity(spidText, r3Url)) {
        Log::d(TAG, "a named home server that is none of the user's identities is not taken");
        unsupported();
    }
    replicaHomeVuxSpid_ = spidText;
    replicaHomeVuxR3Url_ = r3Url;
    replicaHomeVuxGuiUrl_ = guiUrl;
    {
        Lock guard = lock();
        VornLocalFactorMemRecord& record = requireMemoryRecord();
        record.setHomeSpid(spid);
        record.setHomeVuxR3Url(r3Url);
        record.setHomeVuxGuiUrl(guiUrl);
    }
    if (vornCore_.wasDirectInit()) {
        if (const auto current = getEngine().getActIdRecord()) {
            current->deleteTmpIdRecord(*this);
        }
    }
}

void VornLocalFactorMain::changeMyHomeVux(const VornCoreIdRecord* record, const OptChars& spid,
                                          const std::optional<std::string>& r3Url,
                                          const std::optional<std::string>& guiUrl) {
    static const VornCoreIdRecord none;
    changeMyHomeVux(record ? *record : none, spid, r3Url, guiUrl);
}

void VornLocalFactorMain::resetMyHomeVux() {
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setHomeSpid(std::nullopt);
    record.setHomeVuxR3Url(std::nullopt);
    control_->removeAllReplicaFactors();
}

void VornLocalFactorMain::initHomeVuxParams() {
    replicaHomeVuxSpid_ = VornCoreChars::toUtf8(getMyHomeVuxSpid());
    replicaHomeVuxR3Url_ = getMyHomeVuxR3Url();
    replicaHomeVuxGuiUrl_ = getMyHomeVuxGuiUrl();
}

void VornLocalFactorMain::initHomeVuxParams(const VornCoreIdRecord& record) {
    const auto& profile = record.getSecurityProfile();
    replicaHomeVuxSpid_ = profile ? profile->getHomeVuxSpid() : std::nullopt;
    replicaHomeVuxR3Url_ = profile ? profile->getHomeVuxR3Url() : std::nullopt;
    replicaHomeVuxGuiUrl_ = profile ? profile->getHomeVuxGuiUrl() : std::nullopt;
}

OptChars VornLocalFactorMain::getReplicaVuxSpid() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getReplicaVuxSpid() : std::nullopt;
}

void VornLocalFactorMain::setReplicaVuxSpid(const OptChars& spid, ReplicaType type) {
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setReplicaVuxSpid(spid);
    record.setReplicaType(type);
}

void VornLocalFactorMain::resetLocalReplica() { utils_->resetLocalReplica(); }

void VornLocalFactorMain::clearReplicaVuxSpid() { setReplicaVuxSpid(std::nullopt, ReplicaType::REPLICA_TYPE_UNKNOWN); }

bool VornLocalFactorMain::isOtherReplicaVuxSpid(const OptChars& spid) {
    const auto replica = getReplicaVuxSpid();
    return replica.has_value() && replica != spid;
}

ReplicaType VornLocalFactorMain::getReplicaType() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getReplicaType() : ReplicaType(ReplicaType::REPLICA_TYPE_UNKNOWN);
}

void VornLocalFactorMain::addSxSpid(const OptChars& spid) {
    if (spid) {
        sxSpid_.push_back(*spid);
    }
}

}  // namespace vorn
