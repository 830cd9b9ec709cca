#include "RefMeetingRoom.h"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

#include "RefPeerProtocolSide.h"
#include "core/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/Base64.h"
#include "vocabulary/AuthVectorType.h"
#include "vocabulary/EOPTypeName.h"
#include "vocabulary/VornObjectMethod.h"
#include "vocabulary/VornObjectParameter.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {
namespace {

using P = VornObjectParameter;

// A side that goes on past this many rounds is ended by the server.
constexpr std::int32_t ROUND_LIMIT = 600;
// The pause between two wait rounds (in milliseconds for the current generation).
constexpr const char* WAIT_MILLIS = "1000";
// The last messages of each side the state tells.
constexpr std::size_t LOGGED_MESSAGES = 30;

std::string wire(P name) { return std::string(*name.getValue()); }

PeerParameter parameter(P name, std::optional<std::string_view> value = std::nullopt) {
    PeerParameter q{wire(name), std::nullopt, std::nullopt};
    if (value) {
        q.value = Bytes(value->begin(), value->end());
    }
    return q;
}

bool has(const PeerMeetingRoom::Records& records, P name) {
    for (const auto& record : records) {
        if (record && record->isActionParameter(name)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> statusIn(const PeerMeetingRoom::Records& records) {
    for (const auto& record : records) {
        if (record && record->isActionParameter(P::VOMP_R_STATUS)) {
            return std::string(record->getExObjectStatus(P::VOMP_R_STATUS).getValue());
        }
    }
    return std::nullopt;
}

std::optional<Bytes> roomIdIn(const PeerMeetingRoom::Records& records) {
    for (const auto& record : records) {
        if (record && record->isActionParameter(P::VOMP_MEETING_ROOM_ID)) {
            return Base64::decode(record->getStringActionParameter(P::VOMP_MEETING_ROOM_ID).value_or(""));
        }
    }
    return std::nullopt;
}

bool endsTheLink(const PeerMeetingRoom::Records& records) {
    for (const auto& record : records) {
        if (record && record->getAction() == VornObjectMethod::VOM_VORN_LOCAL_LINK_END) {
            return true;
        }
    }
    return false;
}

PeerMeetingRoom::Message one(std::shared_ptr<VornCoreActionRecord> record) {
    PeerMeetingRoom::Message answer;
    answer.records.push_back(std::move(record));
    return answer;
}

std::shared_ptr<VornCoreActionRecord> secondaryStatus(std::string_view code) {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->addStatusParameter(P::VOMP_R_SECONDARY_STATUS, VornReturnCode::create(std::optional<std::string_view>(code)));
    return record;
}

// The link's settings, as the second installation's first exchange gets them.
std::shared_ptr<VornCoreActionRecord> linkProfile() {
    auto profile = std::make_shared<VornCoreActionRecord>();
    profile->setObjectType(EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT));
    profile->setAction(VornObjectMethod::VOM_VORN_LOCAL_LINK);
    profile->addActionParameter(P::VO_PROF_HASH_ALGORITHM, std::string("SHA-256"));
    profile->addActionParameter(P::VO_PAR_WAITING_DELAY, std::string(WAIT_MILLIS));
    profile->addActionParameter(P::VO_PROF_NAME_ALGORITHM, std::string("HmacSHA256"));
    profile->addActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME, std::string("UTF-8"));
    return profile;
}

bool factorRecord(const VornCoreActionRecord& record) {
    return record.getObjectType() == EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO;
}

}  // namespace

RefMeetingRoom::RefMeetingRoom(std::shared_ptr<RefPeerProtocolSide> side) : side_(std::move(side)) {
    room_.setScript([this](Side from, const Message& sent, PeerMeetingRoom& room) {
        std::lock_guard lock(mutex_);
        keepForOther(from, sent);
        return from == Side::PRIMARY ? withRelayed(Side::PRIMARY, firstAnswer(sent, room))
                                     : withRelayed(Side::SECONDARY, secondAnswer(sent, room));
    });
    side_->peer().setRoundHook(
        [this, served = room_.hook()](const VornPeer::Round& round) -> std::optional<VornPeer::RoundAnswer> {
            {
                std::lock_guard lock(mutex_);
                if (!active_) {
                    return std::nullopt;  // not a link's round: the peer's own answer
                }
            }
            return served(round);
        });
}

Bytes RefMeetingRoom::confirmationIcon() {
    // A 16 by 16 PNG filled with one green.
    static const Bytes icon = Base64::decode(
        "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAFklEQVR42mPQWxBFEmIY1TCqYfhqAAAxmygQxiQWKgAAAABJRU5ErkJggg==");
    return icon;
}

void RefMeetingRoom::prepareLink() {
    std::lock_guard lock(mutex_);
    active_ = true;
    roomId_.clear();
    firstSecret_.clear();
    firstProof_.reset();
    firstPhase_ = 0;
    firstRounds_ = 0;
    secondRounds_ = 0;
    firstConfirming_ = false;
    firstConfirmed_ = false;
    secondConfirmed_ = false;
    secondProved_.reset();
    firstGone_.reset();
    secondGone_.reset();
    toFirst_.clear();
    toSecond_.clear();
    PeerSetup& setup = side_->peer().setup();
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_VORN_LOCAL_LINK).getValue());
    setup.xuObjectName.reset();
    setup.xu2Parameters = {parameter(P::VO_PAR_OBJECT_OWNER_NAME, setup.spid),
                           parameter(P::VO_PAR_OBJECT_TYPE, *EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue()),
                           parameter(P::VO_PAR_WAITING_MESSAGE, "XW"),
                           parameter(P::VO_PAR_WAITING_DELAY, WAIT_MILLIS),
                           parameter(P::VO_PROF_HASH_ALGORITHM, "SHA-256"),
                           parameter(P::VO_PROF_LOCAL_KEY_SIZE, "32"),
                           parameter(P::VO_PROF_NAME_ALGORITHM, "HmacSHA256"),
                           parameter(P::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"),
                           parameter(P::VOMP_SECONDARY_REPLICA)};
    side_->peer().expect(VornPeer::Operation::EXUSE);
}

std::optional<RefMeetingRoom::Message> RefMeetingRoom::ranOn(std::int32_t& rounds, Side side) {
    if (++rounds <= ROUND_LIMIT) {
        return std::nullopt;
    }
    (side == Side::PRIMARY ? firstGone_ : secondGone_) = std::string("MET");
    Message answer;
    answer.endWith = "MET";
    return answer;
}

void RefMeetingRoom::keepForOther(Side from, const Message& sent) {
    auto& queue = from == Side::PRIMARY ? toSecond_ : toFirst_;
    for (const auto& record : sent.records) {
        if (record && factorRecord(*record)) {
            queue.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
        }
    }
}

RefMeetingRoom::Message RefMeetingRoom::withRelayed(Side to, Message answer) {
    auto& queue = to == Side::PRIMARY ? toFirst_ : toSecond_;
    if (answer.endWith || answer.later || queue.empty()) {
        return answer;
    }
    answer.records.insert(answer.records.end(), queue.begin(), queue.end());
    queue.clear();
    return answer;
}

RefMeetingRoom::Message RefMeetingRoom::firstAnswer(const Message& sent, PeerMeetingRoom& room) {
    if (auto ended = ranOn(firstRounds_, Side::PRIMARY)) {
        return *ended;
    }
    for (const auto& record : sent.records) {
        if (record && record->isActionParameter(P::VOMP_VSP_VALUE_PK)) {
            firstProof_ = record->getByteActionParameter(P::VOMP_VSP_VALUE_PK);
        }
    }
    if (const auto id = roomIdIn(sent.records)) {
        roomId_ = *id;
        firstSecret_ = sent.records;
        // The second installation has no identity here: the server makes one in
        // place of its first step (it came with no launch, so with no binding).
        side_->peer().setup().initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
        side_->peer().setup().bindingKey.reset();
        const auto carries = sent.carries;
        return one(PeerMeetingRoom::status(room.open(roomId_, [carries](const Bytes& valueK) {
                                                    return carries &&
                                                           carries(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, valueK);
                                                }).status));
    }
    const auto status = statusIn(sent.records);
    if (status == std::optional<std::string>("COR")) {
        firstConfirmed_ = true;
    }
    if (has(sent.records, P::VOMP_BREAK_REPLICA) || endsTheLink(sent.records)) {
        firstGone_ = status.value_or("BLR");
    }
    if (secondGone_) {
        // The other side ended the link: its status, relayed; the link is over.
        auto record = PeerMeetingRoom::status(*secondGone_);
        record->addStatusParameter(P::VOMP_R_SECONDARY_STATUS,
                                   VornReturnCode::create(std::optional<std::string_view>(*secondGone_)));
        active_ = firstGone_.has_value() || *secondGone_ != "OK";
        return one(record);
    }
    switch (firstPhase_) {
        case 0: {
            const auto polled = room.poll(roomId_);
            if (polled.status == "UMR") {
                // Nobody entered yet: an answer without a status keeps the code shown.
                return one(std::make_shared<VornCoreActionRecord>());
            }
            Message answer;
            auto record = PeerMeetingRoom::status(polled.status);
            if (polled.successor) {
                record->addActionParameter(P::VOMP_VSP_SUCCESSOR_K, polled.successor);
                answer.verdicts["VPO/LocalLinkK"] = polled.linkK.value_or(false);
                answer.verdictValues["VPO/LocalLinkK"] = polled.valueK.value_or(Bytes());
                firstPhase_ = 1;
            }
            answer.records.push_back(record);
            return answer;
        }
        case 1: {
            auto record = PeerMeetingRoom::status("OK");
            record->addActionParameter(P::VOMP_SECONDARY_REPLICA);
            record->addActionParameter(P::VOMP_R_CONFIRMATION_ICON, OptBytes(confirmationIcon()));
            firstPhase_ = 2;
            firstConfirming_ = true;
            return one(record);
        }
        case 2:
            if (!secondConfirmed_) {
                return one(std::make_shared<VornCoreActionRecord>());
            }
            firstPhase_ = 3;
            return one(secondaryStatus("COR"));
        default:
            return one(secondaryStatus("WFC"));
    }
}

RefMeetingRoom::Message RefMeetingRoom::secondAnswer(const Message& sent, PeerMeetingRoom& room) {
    if (auto ended = ranOn(secondRounds_, Side::SECONDARY)) {
        return *ended;
    }
    if (endsTheLink(sent.records)) {
        secondGone_ = statusIn(sent.records).value_or("ERR");
        return one(std::make_shared<VornCoreActionRecord>());
    }
    if (firstGone_) {
        // The first installation recalled the link: the second is told to end.
        auto record = PeerMeetingRoom::status(*firstGone_);
        record->addActionParameter(P::VOMP_BREAK_REPLICA);
        return one(record);
    }
    if (const auto id = roomIdIn(sent.records)) {
        Bytes claimed;
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(P::VOMP_VSP_VALUE_K)) {
                claimed = record->getByteActionParameter(P::VOMP_VSP_VALUE_K).value_or(Bytes());
            }
        }
        const auto entered = room.enterClaiming(*id, claimed);
        if (entered.status != "OK") {
            return one(PeerMeetingRoom::status(entered.status));
        }
        // The verdict needs the first one's proof value, which it sends only
        // once it saw the entrant's proof: the answer waits for it.
        Message answer;
        answer.later = [this, id = *id, &room]() -> std::optional<Message> {
            std::lock_guard lock(mutex_);
            if (firstGone_) {
                Message ended;
                ended.records.push_back(PeerMeetingRoom::status(*firstGone_));
                return ended;
            }
            if (!firstProof_) {
                return std::nullopt;
            }
            Message later;
            const auto polled = room.poll(id);
            const OptBytes digest = polled.valueK ? VornCryptoServices::doDigest(*firstProof_, "SHA-256") : std::nullopt;
            const bool proved = digest && polled.valueK && VornCryptoServices::isMacEqual(*digest, *polled.valueK);
            secondProved_ = proved;
            later.verdicts["VPO/LocalLinkPK"] = proved;
            later.verdictValues["VPO/LocalLinkPK"] = *firstProof_;
            auto next = PeerMeetingRoom::status("OK");
            next->addActionParameter(P::VOMP_SECONDARY_REPLICA);
            // The first installation's shared secret, as it sent it to the room.
            PeerMeetingRoom::relay(*next, firstSecret_,
                                   {wire(P::VOMP_SYNC_LF_INTERNAL_KEY), wire(P::VO_PAR_VORN_SECRET_REFRESH_ID),
                                    wire(P::VO_PAR_VORN_NO_SECRET)});
            later.records.push_back(next);
            return later;
        };
        return answer;
    }
    if (!has(sent.records, P::VOMP_R_STATUS)) {
        return one(linkProfile());
    }
    const std::string status = statusIn(sent.records).value_or("");
    if (status == "MRC") {
        if (!firstConfirming_) {
            return one(std::make_shared<VornCoreActionRecord>());
        }
        auto record = PeerMeetingRoom::status("MRR");
        record->addActionParameter(P::VOMP_R_CONFIRMATION_ICON, OptBytes(confirmationIcon()));
        return one(record);
    }
    if (status == "COR") {
        secondConfirmed_ = true;
        return one(PeerMeetingRoom::status(firstConfirmed_ ? "COR" : "OK"));
    }
    if (status == "WFC") {
        return one(firstConfirmed_ ? PeerMeetingRoom::status("COR") : std::make_shared<VornCoreActionRecord>());
    }
    return one(PeerMeetingRoom::status("OK"));
}

std::string RefMeetingRoom::stateJson() const {
    std::lock_guard lock(mutex_);
    const auto text = [](const std::optional<std::string>& value) {
        return value ? nlohmann::json(*value) : nlohmann::json();
    };
    // The last messages of each side, in order.
    nlohmann::json messages = nlohmann::json::array();
    const auto log = room_.log();
    std::map<Side, std::size_t> kept;
    std::vector<bool> shown(log.size(), false);
    for (std::size_t i = log.size(); i-- > 0;) {
        shown[i] = kept[log[i].side]++ < LOGGED_MESSAGES;
    }
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (shown[i]) {
            messages.push_back({{"side", log[i].side == Side::PRIMARY ? "first" : "second"},
                                {"toRoom", log[i].toRoom},
                                {"records", log[i].records}});
        }
    }
    return nlohmann::json{{"active", active_},
                          {"opened", !roomId_.empty() && room_.isOpen(roomId_)},
                          {"firstPhase", firstPhase_},
                          {"firstConfirmed", firstConfirmed_},
                          {"secondConfirmed", secondConfirmed_},
                          {"secondProved", secondProved_ ? nlohmann::json(*secondProved_) : nlohmann::json()},
                          {"firstGone", text(firstGone_)},
                          {"secondGone", text(secondGone_)},
                          {"identities", side_->peer().identities().size()},
                          {"peerFailure", side_->peer().lastFailure()},
                          {"clientStatus", text(side_->peer().clientStatus())},
                          {"firstRounds", firstRounds_},
                          {"secondRounds", secondRounds_},
                          {"messages", messages}}
        .dump();
}

}  // namespace vorn
