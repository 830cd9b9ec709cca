#include "RefMeetingRoom.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <vector>

#include "RefPeerProtocolSide.h"
#include "RefRunCatalogue.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "platform/pictures/PngWriter.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {
namespace {

using ObjParam = VornObjectParameter;

// The pause between two wait rounds (in milliseconds for the current generation).
constexpr const char* WAIT_MILLIS = "1000";
// The last messages of each side the state tells.
constexpr std::size_t LOGGED_MESSAGES = 30;
// A side that entered and has not been heard of for this long is gone (its
// program closed, its device off): the other side is told the room's
// confirmation timed out. Longer than a user takes at one of the link's
// screens; a side that waits asks every WAIT_MILLIS.
constexpr std::chrono::seconds SILENCE_LIMIT{60};

std::string wire(ObjParam name) { return std::string(*name.getValue()); }

// The server keeps a reference of the user's personal code: it tells the
// installations so ("Prof_LfStatus" "OK"), and each verifies its code
// against that reference instead of making a new one here.
bool keepsPersonalCode(const PeerSetup& setup) {
    return std::any_of(setup.factorReferences.begin(), setup.factorReferences.end(), [](const PeerFactorReference& r) {
        return r.item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;
    });
}


PeerParameter parameter(ObjParam name, std::optional<std::string_view> value = std::nullopt) {
    PeerParameter q{wire(name), std::nullopt, std::nullopt};
    if (value) {
        q.value = Bytes(value->begin(), value->end());
    }
    return q;
}

bool has(const PeerMeetingRoom::Records& records, ObjParam name) {
    for (const auto& record : records) {
        if (record && record->isActionParameter(name)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> statusIn(const PeerMeetingRoom::Records& records) {
    for (const auto& record : records) {
        if (record && record->isActionParameter(ObjParam::VOMP_R_STATUS)) {
            return std::string(record->getExtObjectStatus(ObjParam::VOMP_R_STATUS).getValue());
        }
    }
    return std::nullopt;
}

std::optional<Bytes> roomIdIn(const PeerMeetingRoom::Records& records) {
    for (const auto& record : records) {
        if (record && record->isActionParameter(ObjParam::VOMP_MEETING_ROOM_ID)) {
            return Base64::decode(record->getStringActionParameter(ObjParam::VOMP_MEETING_ROOM_ID).value_or(""));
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

// The link's settings, as the second installation's first exchange gets them.
std::shared_ptr<VornCoreActionRecord> linkProfile(const PeerSetup& setup) {
    auto profile = std::make_shared<VornCoreActionRecord>();
    profile->setObjectType(EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT));
    profile->setAction(VornObjectMethod::VOM_VORN_LOCAL_LINK);
    profile->addActionParameter(ObjParam::VO_PROF_HASH_ALGORITHM, std::string("SHA-256"));
    profile->addActionParameter(ObjParam::VO_PAR_WAITING_DELAY, std::string(WAIT_MILLIS));
    profile->addActionParameter(ObjParam::VO_PROF_NAME_ALGORITHM, std::string("HmacSHA256"));
    profile->addActionParameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, std::string("UTF-8"));
    if (keepsPersonalCode(setup)) {
        profile->addStatusParameter(ObjParam::VO_PROF_LF_STATUS, VornReturnCode(VornReturnCode::VORN_RC_OK));
    }
    return profile;
}

// A record of the link itself (the other side has its own), or of no object: not one to pass on.
bool linkRecord(const VornCoreActionRecord& record) {
    return record.getObjectType() == EOPTypeName::EOP_TYPE_0_VORN_MGMT ||
           record.getObjectType() == EOPTypeName::EOP_TYPE_UNKNOWN;
}

// Statuses of a side's waiting and of the room's own hand-shake, which the other side is not told.
// A factor verified at this server ("DLV") is the server's business with that side alone.
bool passedOn(const std::string& status) {
    return status != "WFC" && status != "MRC" && status != "MRR" && status != "DLV";
}

// A side's refusal or failure: the link ends, and what came with it is not passed on.
bool refuses(const std::string& status) {
    static const char* const codes[] = {"NAU", "BLR", "KO", "LLF", "ULF", "URM", "ERR", "GRR", "DGR", "RHE", "EOP"};
    return std::find(std::begin(codes), std::end(codes), status) != std::end(codes);
}

// The answers the second installation takes as the other side's end while it reports its verification.
bool endsTheSecond(const std::string& status) {
    return status == "NAU" || status == "BLR" || status == "KO" || status == "LLF";
}

// The answer to the first one's proof of the secret: any status but "OK" (the
// secret is exchanged next) or "RHM" (the link moves to the home server) ends
// the first's link there, and it says nothing more.
bool endsTheFirstsProof(const std::string& status) { return status != "OK" && status != "RHM"; }

// A wait of the link that tells the room nothing: the second looks whether
// the link still stands while its user answers a question or its keyboard.
bool isLook(const PeerMeetingRoom::Records& records) {
    for (const auto& record : records) {
        if (record && record->getAction() == VornObjectMethod::VOM_VORN_LOCAL_LINK_WAIT) {
            return true;
        }
    }
    return false;
}

bool isLinkRequest(const PeerMeetingRoom::Records& records) {
    for (const auto& record : records) {
        if (record && record->getAction() == VornObjectMethod::VOM_VORN_LOCAL_LINK) {
            return true;
        }
    }
    return false;
}

}  // namespace

RefMeetingRoom::RefMeetingRoom(std::shared_ptr<RefPeerProtocolSide> side) : side_(side), relay_(std::move(side)) {
    room_.setScript([this](Side from, const Message& sent, PeerMeetingRoom& room) {
        std::lock_guard lock(mutex_);
        return from == Side::PRIMARY ? firstAnswer(sent, room) : secondAnswer(sent, room);
    });
    room_.setAnswered([this](Side to, const Message& sent, const Message& answer) {
        std::lock_guard lock(mutex_);
        answered(to, sent, answer);
    });
    side_->peer().setRoundHook(
        [this, served = room_.hook()](const VornPeer::Round& round) -> std::optional<VornPeer::RoundAnswer> {
            {
                std::lock_guard lock(mutex_);
                if (!active_ || !ofTheLink(round)) {
                    // Not a link's round: the replica server's, or the peer's own answer.
                    return relay_.round(round);
                }
            }
            return served(round);
        });
    side_->peer().setOpenHook([this](const Bytes& uid) { return relay_.forOpen(uid); });
    side_->peer().setRefusalHook([this](const OptBytes& authId) {
        // The second installation's exchange ended by the server's error (a
        // check of its message that failed): the first is told at once that
        // the link failed there, whatever it waits for.
        std::lock_guard lock(mutex_);
        if (active_ && authId && secondExchange_ && *authId == *secondExchange_ && !secondGone_) {
            secondGone_ = std::string("ERR");
            failed();
        }
        // The same of the first installation's: the second is told the first ended the link.
        if (active_ && authId && firstExchange_ && *authId == *firstExchange_ && !firstGone_ && !secondGone_) {
            firstGone_ = std::string("ERR");
            failed();
        }
    });
}

bool RefMeetingRoom::ofTheLink(const VornPeer::Round& round) {
    const bool first = round.kind == VornPeer::Round::Kind::EXUSE_REPLY || round.kind == VornPeer::Round::Kind::EXUSE_WAIT;
    auto& bound = first ? firstExchange_ : secondExchange_;
    if (!bound) {
        // The first installation's extended use asks for the link; the second
        // one's exchange opens with its link request. Other exchanges of the
        // two (their runs' own secondary exchanges) are none of the room's.
        if (!first && !isLinkRequest(PeerMeetingRoom::recordsOf(round.parameters))) {
            return false;
        }
        bound = round.authId;
        if (first) {
            firstUid_ = round.uid;
        } else {
            // The second becomes a replica of the first one's user: the
            // factors it gets over the link are that user's.
            secondUid_ = round.uid;
            if (firstUid_) {
                side_->peer().linkUser(*secondUid_, *firstUid_);
            }
        }
    }
    return *bound == round.authId;
}

Bytes RefMeetingRoom::confirmationIcon(const Bytes& roomId) {
    // A 4 by 4 grid of colours drawn from the room's id, 96 pixels a side:
    // the same picture on both sides of one link, another one for the next.
    constexpr std::int32_t cells = 4;
    constexpr std::int32_t cell = 24;
    const Bytes seed = VornCryptoServices::doDigest(roomId, "SHA-256").value_or(Bytes(32, 0));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(cells * cell * cells * cell));
    for (std::int32_t y = 0; y < cells * cell; ++y) {
        for (std::int32_t x = 0; x < cells * cell; ++x) {
            const std::size_t at = static_cast<std::size_t>((y / cell) * cells + x / cell) * 2 % seed.size();
            const std::uint32_t r = seed[at] | 0x30U;
            const std::uint32_t g = seed[at + 1] | 0x30U;
            const std::uint32_t b = (seed[at] ^ seed[at + 1]) | 0x30U;
            pixels[static_cast<std::size_t>(y * cells * cell + x)] = 0xFF000000U | (r << 16) | (g << 8) | b;
        }
    }
    return PngWriter::write(pixels, cells * cell, cells * cell);
}

void RefMeetingRoom::prepareLink(const std::string& r3Url, const std::string& guiUrl) {
    std::lock_guard lock(mutex_);
    active_ = true;
    homeR3Url_ = r3Url;
    homeGuiUrl_ = guiUrl;
    firstExchange_.reset();
    secondExchange_.reset();
    keptUids_.clear();
    for (const PeerIdentity& id : side_->peer().identities()) {
        keptUids_.push_back(id.uid);
    }
    if (secondUid_) {
        side_->peer().leaveUser(*secondUid_);
    }
    firstUid_.reset();
    secondUid_.reset();
    roomId_.clear();
    firstSecret_.clear();
    firstProof_.reset();
    firstPhase_ = 0;
    firstRounds_ = 0;
    secondRounds_ = 0;
    secondLooks_ = 0;
    holdFirst_ = false;
    firstConfirming_ = false;
    secondRelayed_ = false;
    secondProved_.reset();
    firstGone_.reset();
    firstGoneWith_.clear();
    firstCodeWrong_ = false;
    verdictsBefore_ = side_->peer().factorVerdicts().size();
    firstSeen_ = secondSeen_ = std::chrono::steady_clock::now();
    secondGone_.reset();
    toFirst_ = Relay();
    toSecond_ = Relay();
    firstStatuses_.clear();
    secondStatuses_.clear();
    PeerSetup& setup = side_->peer().setup();
    // A run of the catalogue before it leaves nothing to the link.
    RefRunCatalogue::endRun(setup);
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_VORN_LOCAL_LINK).getValue());
    setup.xuObjectName.reset();
    setup.xu2Parameters = {parameter(ObjParam::VO_PAR_OBJECT_OWNER_NAME, setup.spid),
                           parameter(ObjParam::VO_PAR_OBJECT_TYPE, *EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue()),
                           parameter(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"),
                           parameter(ObjParam::VO_PAR_WAITING_DELAY, WAIT_MILLIS),
                           parameter(ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"),
                           parameter(ObjParam::VO_PROF_LOCAL_KEY_SIZE, "32"),
                           parameter(ObjParam::VO_PROF_NAME_ALGORITHM, "HmacSHA256"),
                           parameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"),
                           parameter(ObjParam::VOMP_SECONDARY_REPLICA)};
    if (keepsPersonalCode(setup)) {
        setup.xu2Parameters.push_back(parameter(ObjParam::VO_PROF_LF_STATUS, "OK"));
    }
    side_->peer().expect(VornPeer::Operation::EXUSE);
}

void RefMeetingRoom::holdFirst(bool hold) {
    std::lock_guard lock(mutex_);
    holdFirst_ = hold;
}

std::optional<RefMeetingRoom::Message> RefMeetingRoom::ranOn(std::int32_t& rounds, Side side) {
    if (++rounds <= ROUND_LIMIT) {
        return std::nullopt;
    }
    (side == Side::PRIMARY ? firstGone_ : secondGone_) = std::string("MET");
    failed();
    Message answer;
    answer.endWith = "MET";
    return answer;
}

void RefMeetingRoom::keepForOther(Side from, const Message& sent) {
    Relay& relay = from == Side::PRIMARY ? toSecond_ : toFirst_;
    const auto status = statusIn(sent.records);
    if (status && refuses(*status)) {
        // The other side learns of the end only: records of a refused link
        // (a replica factor under a secret it never got) are not its to apply.
        failed();
        (from == Side::PRIMARY ? firstStatuses_ : secondStatuses_).push_back(*status);
        relay.status = *status;
        relay.from = sent.records;
        relay.records.clear();
        relay.later.clear();
        return;
    }
    // A status the other side was not told yet is not replaced: another one
    // waits its turn behind it (the other side's steps move on each), a
    // repeat of it is told once.
    Relay* into = relay.later.empty() ? &relay : &relay.later.back();
    if (status && passedOn(*status) && into->status && *into->status != *status) {
        relay.later.emplace_back();
        into = &relay.later.back();
    }
    for (const auto& record : sent.records) {
        if (record && !linkRecord(*record)) {
            into->records.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
        }
    }
    if (status) {
        (from == Side::PRIMARY ? firstStatuses_ : secondStatuses_).push_back(*status);
        const auto confirmed = [](const std::vector<std::string>& s) { return std::count(s.begin(), s.end(), "COR") > 0; };
        if (from == Side::PRIMARY && *status == "OK" && secondUid_ && (confirmed(firstStatuses_) || confirmed(secondStatuses_))) {
            // The first ends the confirmed link as a success: the second is
            // one of the first one's user's identities from now on.
            side_->peer().joinUser(*secondUid_);
        }
        if (passedOn(*status)) {
            into->status = *status;
            into->from = sent.records;
            into->held = false;
        } else if (*status == "DLV") {
            into->held = true;
        }
    }
}

void RefMeetingRoom::toldTheOther(Relay& relay) {
    if (relay.later.empty()) {
        relay = Relay();
        return;
    }
    std::vector<Relay> rest(std::make_move_iterator(relay.later.begin() + 1), std::make_move_iterator(relay.later.end()));
    Relay next = std::move(relay.later.front());
    next.later = std::move(rest);
    relay = std::move(next);
}

void RefMeetingRoom::nameTheHome(VornCoreActionRecord& record) const {
    const std::string& spid = side_->peer().setup().spid;
    record.addActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, OptChars(VornCoreChars::fromUtf8(std::string_view(spid))),
                              OptChars(VornCoreChars::fromUtf8(std::string_view(homeR3Url_))));
    record.addActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL, homeGuiUrl_);
}

bool RefMeetingRoom::secondHasOwnCode() const {
    if (!secondUid_) {
        return false;
    }
    const auto& identities = side_->peer().identities();
    const auto second = std::find_if(identities.begin(), identities.end(),
                                     [&](const PeerIdentity& id) { return id.uid == *secondUid_; });
    if (second == identities.end()) {
        return false;
    }
    // Its user's own code, not one the setup gives every identity: a new
    // identity made for the link has none.
    const auto& references = side_->peer().setup().factorReferences;
    return std::any_of(references.begin(), references.end(), [&](const PeerFactorReference& r) {
        return r.item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && r.owner && *r.owner == second->userKey();
    });
}

void RefMeetingRoom::failed() {
    if (!secondUid_) {
        return;
    }
    side_->peer().leaveUser(*secondUid_);
    if (std::find(keptUids_.begin(), keptUids_.end(), *secondUid_) == keptUids_.end()) {
        side_->peer().forgetIdentity(*secondUid_);
    }
}

void RefMeetingRoom::answered(Side to, const Message& sent, const Message& answer) {
    if (!active_ || to != Side::PRIMARY || firstGone_ || secondGone_ || answer.endWith ||
        !has(sent.records, ObjParam::VOMP_VSP_VALUE_PK)) {
        return;
    }
    const auto status = statusIn(answer.records);
    if (status && endsTheFirstsProof(*status)) {
        // The server ended the first's link by its answer: the second is told, and what the link made goes.
        firstGone_ = *status;
        failed();
    }
}

RefMeetingRoom::Message RefMeetingRoom::relayedToFirst() {
    auto record = std::make_shared<VornCoreActionRecord>();
    if (toFirst_.status) {
        record->addStatusParameter(ObjParam::VOMP_R_SECONDARY_STATUS,
                                   VornReturnCode::create(std::optional<std::string_view>(*toFirst_.status)));
        PeerMeetingRoom::relay(*record, toFirst_.from, {wire(ObjParam::VO_PROF_LF_STATUS)});
    }
    nameTheHome(*record);
    Message answer = one(record);
    answer.records.insert(answer.records.end(), toFirst_.records.begin(), toFirst_.records.end());
    toldTheOther(toFirst_);
    return answer;
}

RefMeetingRoom::Message RefMeetingRoom::relayedToSecond(const std::optional<std::string>& status) {
    const bool waiting = !status || *status == "WFC";
    const bool ending = toSecond_.status && endsTheSecond(*toSecond_.status);
    if (!waiting && !ending) {
        // Its report of its own progress: taken, or echoed when it ends the link.
        auto record = PeerMeetingRoom::status(endsTheSecond(*status) ? *status : "OK");
        nameTheHome(*record);
        return one(record);
    }
    auto record = std::make_shared<VornCoreActionRecord>();
    if (toSecond_.status) {
        record = PeerMeetingRoom::status(*toSecond_.status);
        PeerMeetingRoom::relay(*record, toSecond_.from, {wire(ObjParam::VO_PROF_LF_STATUS), wire(ObjParam::VOMP_BREAK_REPLICA)});
    }
    nameTheHome(*record);
    if (toSecond_.held && !toSecond_.status) {
        return one(record);
    }
    Message answer = one(record);
    answer.records.insert(answer.records.end(), toSecond_.records.begin(), toSecond_.records.end());
    toldTheOther(toSecond_);
    return answer;
}

void RefMeetingRoom::heardOf(Side side) {
    const auto now = std::chrono::steady_clock::now();
    (side == Side::PRIMARY ? firstSeen_ : secondSeen_) = now;
    const bool entered = secondRounds_ > 0;
    auto& otherGone = side == Side::PRIMARY ? secondGone_ : firstGone_;
    const auto otherSeen = side == Side::PRIMARY ? secondSeen_ : firstSeen_;
    if (entered && !firstGone_ && !secondGone_ && now - otherSeen > SILENCE_LIMIT) {
        otherGone = std::string("MCT");
        failed();
    }
}

RefMeetingRoom::Message RefMeetingRoom::firstAnswer(const Message& sent, PeerMeetingRoom& room) {
    if (auto ended = ranOn(firstRounds_, Side::PRIMARY)) {
        return *ended;
    }
    heardOf(Side::PRIMARY);
    for (const auto& record : sent.records) {
        if (record && record->isActionParameter(ObjParam::VOMP_VSP_VALUE_PK)) {
            firstProof_ = record->getByteActionParameter(ObjParam::VOMP_VSP_VALUE_PK);
        }
    }
    if (const auto id = roomIdIn(sent.records)) {
        roomId_ = *id;
        firstSecret_ = sent.records;
        // The second installation has no identity here: the server makes one in
        // place of its first step (it came with no launch, so with no binding).
        side_->peer().setup().initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
        // An installation of the user that has its own identity here keeps it.
        side_->peer().setup().initOnlyWithoutIdentity = true;
        side_->peer().setup().bindingKey.reset();
        const auto carries = sent.carries;
        return one(PeerMeetingRoom::status(room.open(roomId_, [carries](const Bytes& valueK) {
                                                    return carries &&
                                                           carries(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, valueK);
                                                }).status));
    }
    const auto status = statusIn(sent.records);
    if (firstGone_ && !secondGone_) {
        // The first ended the link and waits on: its exchange ends with the
        // status it told, whether or not the second has answered the break.
        return one(PeerMeetingRoom::status(*firstGone_));
    }
    if (has(sent.records, ObjParam::VOMP_BREAK_REPLICA) || endsTheLink(sent.records) || (status && refuses(*status))) {
        // A break, an end or a refusal (the user's recall while the code shows is "NAU").
        firstGone_ = status.value_or("BLR");
        firstGoneWith_ = sent.records;
        // The server judged the first one's personal code in this link and found it wrong.
        const auto& verdicts = side_->peer().factorVerdicts();
        firstCodeWrong_ = verdicts.size() > verdictsBefore_ && !verdicts.back().proved;
        failed();
    }
    if (secondGone_) {
        // The other side ended the link: its status, relayed; the link is over.
        auto record = PeerMeetingRoom::status(*secondGone_);
        record->addStatusParameter(ObjParam::VOMP_R_SECONDARY_STATUS,
                                   VornReturnCode::create(std::optional<std::string_view>(*secondGone_)));
        return one(record);
    }
    switch (firstPhase_) {
        case 0: {
            const auto polled = room.poll(roomId_);
            if (polled.status == "UMR" || holdFirst_) {
                // Nobody entered yet: an answer without a status keeps the code shown.
                return one(std::make_shared<VornCoreActionRecord>());
            }
            Message answer;
            auto record = PeerMeetingRoom::status(polled.status);
            if (polled.successor) {
                record->addActionParameter(ObjParam::VOMP_VSP_SUCCESSOR_K, polled.successor);
                answer.verdicts["VPO/LocalLinkK"] = polled.linkK.value_or(false);
                answer.verdictValues["VPO/LocalLinkK"] = polled.valueK.value_or(Bytes());
                firstPhase_ = 1;
            }
            answer.records.push_back(record);
            return answer;
        }
        case 1: {
            // Both proved the secret: the roles, and the picture both sides show.
            auto record = PeerMeetingRoom::status("OK");
            record->addActionParameter(ObjParam::VOMP_SECONDARY_REPLICA);
            if (secondHasOwnCode()) {
                // The second verifies with its own personal code, the first's gives way.
                record->addActionParameter(ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR);
            }
            record->addActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON, OptBytes(confirmationIcon(roomId_)));
            nameTheHome(*record);
            firstPhase_ = 2;
            firstConfirming_ = true;
            return one(record);
        }
        default:
            keepForOther(Side::PRIMARY, sent);
            if (statusIn(sent.records) == std::optional<std::string>("DLV")) {
                // The first verifies its personal code here: the server judges
                // the value it sent (the verdict joins this answer) and lets it
                // take its second step; the other side gets only its records.
                auto record = std::make_shared<VornCoreActionRecord>();
                record->addStatusParameter(ObjParam::VOMP_R_SECONDARY_STATUS, VornReturnCode(VornReturnCode::VORN_RC_DLV));
                nameTheHome(*record);
                return one(record);
            }
            return relayedToFirst();
    }
}

RefMeetingRoom::Message RefMeetingRoom::firstsEnd() const {
    // With the outcome of the first one's factor when it sent one.
    auto record = PeerMeetingRoom::status(*firstGone_);
    PeerMeetingRoom::relay(*record, firstGoneWith_, {wire(ObjParam::VO_PROF_LF_STATUS)});
    if (firstCodeWrong_ && !record->isActionParameter(ObjParam::VO_PROF_LF_STATUS)) {
        record->addStatusParameter(ObjParam::VO_PROF_LF_STATUS, VornReturnCode(VornReturnCode::VORN_RC_KO));
    }
    record->addActionParameter(ObjParam::VOMP_BREAK_REPLICA);
    return one(record);
}

RefMeetingRoom::Message RefMeetingRoom::secondAnswer(const Message& sent, PeerMeetingRoom& room) {
    if (isLook(sent.records)) {
        // Its user answers there, however long: the look counts as no round
        // of the link, passes nothing on and takes nothing kept for it.
        heardOf(Side::SECONDARY);
        ++secondLooks_;
        return firstGone_ ? firstsEnd() : one(std::make_shared<VornCoreActionRecord>());
    }
    if (auto ended = ranOn(secondRounds_, Side::SECONDARY)) {
        return *ended;
    }
    heardOf(Side::SECONDARY);
    if (endsTheLink(sent.records)) {
        secondGone_ = statusIn(sent.records).value_or("ERR");
        if (*secondGone_ != "OK") {
            failed();
        } else if (secondUid_) {
            side_->peer().joinUser(*secondUid_);
        }
        return one(std::make_shared<VornCoreActionRecord>());
    }
    if (firstGone_) {
        // The first installation recalled the link: the second is told to end.
        return firstsEnd();
    }
    if (const auto id = roomIdIn(sent.records)) {
        Bytes claimed;
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(ObjParam::VOMP_VSP_VALUE_K)) {
                claimed = record->getByteActionParameter(ObjParam::VOMP_VSP_VALUE_K).value_or(Bytes());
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
            // Its held request is the second still there.
            secondSeen_ = std::chrono::steady_clock::now();
            if (firstGone_) {
                // The first ended the link meanwhile: the second is told to end, as the first one's break.
                Message ended;
                auto record = PeerMeetingRoom::status(*firstGone_);
                record->addActionParameter(ObjParam::VOMP_BREAK_REPLICA);
                ended.records.push_back(record);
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
            next->addActionParameter(ObjParam::VOMP_SECONDARY_REPLICA);
            nameTheHome(*next);
            // The first installation's shared secret, as it sent it to the room:
            // with the version of its writer, which tells the second the cipher it was written with.
            PeerMeetingRoom::relay(*next, firstSecret_,
                                   {wire(ObjParam::VOMP_VORN_VERSION), wire(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY),
                                    wire(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID), wire(ObjParam::VO_PAR_VORN_NO_SECRET)});
            later.records.push_back(next);
            return later;
        };
        return answer;
    }
    const auto status = statusIn(sent.records);
    if (secondRelayed_) {
        keepForOther(Side::SECONDARY, sent);
        return relayedToSecond(status);
    }
    if (!status) {
        return one(linkProfile(side_->peer().setup()));
    }
    if (*status == "MRC" && !firstConfirming_) {
        // The first installation has not been shown the room's picture yet.
        return one(std::make_shared<VornCoreActionRecord>());
    }
    if (*status == "MRC") {
        auto record = PeerMeetingRoom::status("MRR");
        record->addActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON, OptBytes(confirmationIcon(roomId_)));
        secondRelayed_ = true;
        return one(record);
    }
    return one(PeerMeetingRoom::status("OK"));
}

std::string RefMeetingRoom::stateJson() const {
    // A side's message holds the room's lock while the script takes this
    // one, so the room is read before this lock is taken, never under it.
    Bytes roomId;
    {
        std::lock_guard lock(mutex_);
        roomId = roomId_;
    }
    const auto log = room_.log();
    const bool opened = !roomId.empty() && room_.isOpen(roomId);
    std::lock_guard lock(mutex_);
    const auto text = [](const std::optional<std::string>& value) {
        return value ? nlohmann::json(*value) : nlohmann::json();
    };
    // The last messages of each side, in order.
    nlohmann::json messages = nlohmann::json::array();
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
                          {"opened", opened},
                          {"firstPhase", firstPhase_},
                          {"secondEntered", secondRounds_ > 0},
                          {"firstHeld", holdFirst_},
                          {"firstStatuses", firstStatuses_},
                          {"secondStatuses", secondStatuses_},
                          {"secondProved", secondProved_ ? nlohmann::json(*secondProved_) : nlohmann::json()},
                          {"firstGone", text(firstGone_)},
                          {"secondGone", text(secondGone_)},
                          {"identities", std::count_if(side_->peer().identities().begin(), side_->peer().identities().end(),
                                                       [](const PeerIdentity& id) { return !id.erased; })},
                          {"peerFailure", side_->peer().lastFailure()},
                          {"clientStatus", text(side_->peer().clientStatus())},
                          {"firstRounds", firstRounds_},
                          {"secondRounds", secondRounds_},
                          {"secondLooks", secondLooks_},
                          {"relay", nlohmann::json::parse(relay_.stateJson())},
                          {"messages", messages}}
        .dump();
}

}  // namespace vorn
