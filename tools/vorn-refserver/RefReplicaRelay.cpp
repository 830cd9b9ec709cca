/*
 * Passes local factor records between the identities that talk to this server. The round handler
 * stores the records found in a secondary reply, and the open handler later picks out those an
 * identity has not yet had, renumbered to follow the server's own acknowledgement parameters.
 * Entries stay in the list after delivery, with their recipients noted, so an identity that opens
 * later still gets the earlier ones. One mutex guards that list and the map counter.
 */
#include "RefReplicaRelay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

#include "RefPeerProtocolSide.h"
#include "core/records/VornCoreActionRecord.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {
namespace {

using ObjParam = VornObjectParameter;

// Takes at most four bytes, so bytes 1f a0 give "1fa0". Identities that share their first four
// bytes share one count in the state JSON.
std::string hexStart(const Bytes& uid) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < uid.size() && i < 4; ++i) {
        out += digits[uid[i] >> 4];
        out += digits[uid[i] & 15];
    }
    return out;
}

// The record position of a parameter's wire name ("@@@" and a number), 0 without one.
std::int32_t positionOf(const std::string& name) {
    const auto mark = name.find("@@@");
    // The 3 skips the mark itself: "X@@@12" gives 12.
    return mark == std::string::npos ? 0 : static_cast<std::int32_t>(std::stol(name.substr(mark + 3)));
}

std::shared_ptr<VornCoreActionRecord> accepted() {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT));
    record->addStatusParameter(ObjParam::VOMP_R_STATUS, VornReturnCode(VornReturnCode::VORN_RC_OK));
    return record;
}

}  // namespace

RefReplicaRelay::RefReplicaRelay(std::shared_ptr<RefPeerProtocolSide> side) : side_(std::move(side)) {}

std::optional<VornPeer::RoundAnswer> RefReplicaRelay::round(const VornPeer::Round& round) {
    if (round.kind != VornPeer::Round::Kind::SECONDARY_REPLY) {
        return std::nullopt;
    }
    const PeerMeetingRoom::Records records = PeerMeetingRoom::recordsOf(round.parameters);
    std::lock_guard lock(mutex_);
    // A map request is answered at once, so factor records in the same reply are not kept.
    for (const auto& record : records) {
        if (record && record->getAction() == VornObjectMethod::VOM_SYNCHRONIZE_GET_VORN_MAP) {
            // The home server's map for a new server of the user: opaque to the client.
            auto map = accepted();
            const std::string id = "ref-map-" + std::to_string(++maps_);
            map->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, id);
            map->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_REPLICA_VID, id + "-replica");
            map->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, id + "-signed");
            VornPeer::RoundAnswer answer;
            answer.parameters = PeerMeetingRoom::parametersOf({map});
            return answer;
        }
    }
    bool kept = false;
    for (const auto& record : records) {
        if (record && record->getObjectType() == EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
            // The list holds a duplicate, not the round's own record.
            kept_.push_back(Kept{round.uid, std::make_shared<VornCoreActionRecord>(record->duplicate()), {}});
            kept = true;
        }
    }
    if (!kept) {
        return std::nullopt;
    }
    VornPeer::RoundAnswer answer;
    answer.parameters = PeerMeetingRoom::parametersOf({accepted()});
    return answer;
}

std::vector<PeerParameter> RefReplicaRelay::forOpen(const Bytes& uid) {
    PeerMeetingRoom::Records handed;
    {
        std::lock_guard lock(mutex_);
        for (Kept& k : kept_) {
            // An identity never gets back what it sent, nor the same entry twice.
            if (k.from != uid && std::find(k.handedTo.begin(), k.handedTo.end(), uid) == k.handedTo.end()) {
                // Noted under the same lock as the check, so two calls for one uid cannot both
                // take the record.
                k.handedTo.push_back(uid);
                handed.push_back(k.record);
            }
        }
    }
    if (handed.empty()) {
        return {};
    }
    // After the records the server's final acknowledgement carries anyway.
    const auto& own = side_->peer().setup().aokParameters;
    // First free position after the server's own records: own positions 0 and 2 give base 3, so
    // handed records 0 and 1 become 3 and 4. Without own parameters the base stays 0.
    std::int32_t base = 0;
    for (const auto& q : own) {
        base = std::max(base, positionOf(q.name) + 1);
    }
    std::vector<PeerParameter> out;
    for (PeerParameter q : PeerMeetingRoom::parametersOf(handed)) {
        const std::int32_t at = base + positionOf(q.name);
        q.name = q.name.substr(0, q.name.find("@@@")) + "@@@" + std::to_string(at);
        out.push_back(std::move(q));
    }
    return out;
}

std::string RefReplicaRelay::stateJson() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::int32_t> sent;
    std::map<std::string, std::int32_t> handed;
    nlohmann::json methods = nlohmann::json::array();
    for (const Kept& k : kept_) {
        ++sent[hexStart(k.from)];
        for (const Bytes& to : k.handedTo) {
            ++handed[hexStart(to)];
        }
        // A record whose action has no value still adds an empty string, which keeps one entry per
        // kept record.
        methods.push_back(std::string(k.record->getAction().getValue().value_or("")));
    }
    return nlohmann::json{{"sent", sent}, {"handed", handed}, {"methods", methods}, {"maps", maps_}}.dump();
}

}  // namespace vorn
