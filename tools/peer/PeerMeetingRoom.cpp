/*
 * Plays the server between two installations, PRIMARY and SECONDARY. The first half holds rooms by
 * id: open files a check, enterClaiming runs it on the entrant's value, and poll reads the verdict
 * back. The second half passes messages: hook turns a peer's round into records, exchange logs
 * them and picks an answer, and roundAnswerOf turns that into parameters again. The second half's
 * state sits under one recursive lock, which stays held while the script runs, so a script may
 * call back into the room. A step the other side may wait for must end in changed, which wakes its
 * sleepers.
 */
#include "PeerMeetingRoom.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "platform/run/SleepInterrupt.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

PeerMeetingRoom::Answer PeerMeetingRoom::open(const Bytes& roomId, const Bytes& valueK) {
    // The lambda keeps its own copy of valueK, because the room runs the check long after this
    // call has returned.
    return open(roomId, [valueK](const Bytes& candidate) { return VornCryptoServices::isMacEqual(candidate, valueK); });
}

PeerMeetingRoom::Answer PeerMeetingRoom::open(const Bytes& roomId, std::function<bool(const Bytes&)> provesValueK) {
    // One refusal uses up the flag even when the id was taken anyway, so a single request for
    // "DMR" never refuses two opens.
    if (dmrOnce_ || rooms_.count(roomId) != 0) {
        dmrOnce_ = false;
        return {"DMR", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    }
    rooms_[roomId] = Room{std::move(provesValueK), {}, false, false};
    return {"OK", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

PeerMeetingRoom::Answer PeerMeetingRoom::enter(const Bytes& roomId, const Bytes& valuePK) {
    // A digest that fails becomes an empty candidate and goes through the same check, so the
    // entrant still counts as entered.
    return enterClaiming(roomId, VornCryptoServices::doDigest(valuePK, digest_).value_or(Bytes()));
}

PeerMeetingRoom::Answer PeerMeetingRoom::enterClaiming(const Bytes& roomId, const Bytes& candidate) {
    const auto it = rooms_.find(roomId);
    if (it == rooms_.end()) {
        return {"UMR", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    }
    Room& room = it->second;
    // Entering is noted even when the proof fails: poll then answers "OK" with two false verdicts
    // instead of "UMR". A second entry replaces the verdict of the first.
    room.entered = true;
    room.proved = room.provesValueK && room.provesValueK(candidate);
    if (room.proved) {
        // The room may hold nothing but a yes-or-no check of the value, so a candidate that passes
        // is how it learns valueK. poll needs it for the successor.
        room.valueK = candidate;
    }
    return {"OK", std::nullopt, room.proved, room.proved, std::nullopt};
}

PeerMeetingRoom::Answer PeerMeetingRoom::poll(const Bytes& roomId) const {
    const auto it = rooms_.find(roomId);
    // A room nobody opened and a room nobody entered look the same to the caller, who can simply
    // poll again.
    if (it == rooms_.end() || !it->second.entered) {
        return {"UMR", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    }
    const Room& room = it->second;
    // Only a proved entrant earns the successor value; the verdicts tell the primary either way.
    OptBytes successor =
        room.proved ? VornCryptoServices::doDigest(room.valueK, digest_) : OptBytes(std::nullopt);
    return {"OK", successor, room.proved, room.proved,
            room.proved ? OptBytes(room.valueK) : OptBytes(std::nullopt)};
}

// ---------------------------------------------------------------- the second half

namespace {

// Two lower-case digits a byte, high half first: 0xAF gives 10 and 15, so "af". No value gives an
// empty string.
std::string hex(const OptBytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes.value_or(Bytes{})) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::shared_ptr<VornCoreActionRecord> copyOf(const VornCoreActionRecord& record) {
    return std::make_shared<VornCoreActionRecord>(record.duplicate());
}

// Copies the records themselves and not just the pointers to them, so a later change to the
// original does not reach the copy. Null records are dropped, which can make the copy's list
// shorter.
PeerMeetingRoom::Message copyOf(const PeerMeetingRoom::Message& message) {
    PeerMeetingRoom::Message out = message;
    out.records.clear();
    for (const auto& record : message.records) {
        if (record) {
            out.records.push_back(copyOf(*record));
        }
    }
    return out;
}

}  // namespace

void PeerMeetingRoom::setScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

void PeerMeetingRoom::setAnswered(Answered answered) {
    std::lock_guard lock(mutex_);
    answered_ = std::move(answered);
}

// Logs and counts the message first, then takes the answer from one source: the injected queue,
// else the first injectAt entry that matches, else the script. With no source the answer stays
// empty. The answer is logged and copied before the change is signalled, so a woken side finds the
// log complete.
PeerMeetingRoom::Message PeerMeetingRoom::exchange(Side side, const Message& sent) {
    Message answer;
    {
        std::lock_guard lock(mutex_);
        logged(side, true, sent.records);
        // Stored and counted before the script runs, so a script that calls last or sent already
        // sees this message: on a side's first message sent gives 1.
        last_[side] = copyOf(sent);
        ++sent_[side];
        auto& queue = injected_[side];
        auto& at = injectedAt_[side];
        // The predicates are tried even when a queued answer goes first. In that case the matching
        // entry is not erased and waits for a later message.
        const auto hit = std::find_if(at.begin(), at.end(), [&](const InjectedAt& i) { return i.at(sent); });
        if (!queue.empty()) {
            answer = queue.front();
            queue.pop_front();
        } else if (hit != at.end()) {
            answer = hit->answer;
            at.erase(hit);
        } else if (script_) {
            answer = script_(side, sent, *this);
        }
        if (answered_) {
            answered_(side, sent, answer);
        }
        logged(side, false, answer.records);
        // The script may return records it still holds, or the very ones it was sent. The copy
        // separates them from what the caller gets.
        answer = copyOf(answer);
        changed(side);
        // Read after changed has counted this exchange. A caller that passes the number to
        // waitForChange therefore waits for the next change, not for its own.
        answer.change = changes_;
    }
    return answer;
}

namespace {

// Parameters whose values travel as bytes; all others are text.
bool heldAsBytes(VornObjectParameter name) {
    using ObjParam = VornObjectParameter;
    switch (name.id()) {
        case ObjParam::VOMP_VERIFY_LF_VALUE:
        case ObjParam::VOMP_VSP_VALUE_K:
        case ObjParam::VOMP_VSP_SUCCESSOR_K:
        case ObjParam::VOMP_VSP_VALUE_PK:
        case ObjParam::VOMP_R_CONFIRMATION_ICON:
        case ObjParam::VOMP_SYNC_LF_INTERNAL_KEY:
        case ObjParam::VOMP_SYNC_LF_REFERENCE:
        case ObjParam::VOMP_VSA_VALUE_K:
        case ObjParam::VOMP_VSA_SUCCESSOR_K:
        case ObjParam::VOMP_VSA_VALUE_PK:
            return true;
        default:
            return false;
    }
}

// Bytes win when a parameter holds both forms. Text that cannot be written as UTF-8 goes out as an
// empty value, which is not the same as no value.
OptBytes wireOf(const OptBytes& bytes, const OptChars& chars) {
    if (bytes) {
        return bytes;
    }
    if (chars) {
        const std::string text = VornCoreChars::toUtf8(chars).value_or("");
        return Bytes(text.begin(), text.end());
    }
    return std::nullopt;
}

// The value as text when it reads as UTF-8 and writes back to the same bytes.
OptChars textOf(const Bytes& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CharArray chars = VornCoreChars::fromUtf8(text);
    // The round trip is the test: if reading and writing back alters a single byte, the value
    // stays bytes, since a relay would otherwise send on something different.
    if (VornCoreChars::toUtf8(chars) != text) {
        return std::nullopt;
    }
    return OptChars(std::move(chars));
}

// A received value: bytes for the names that hold bytes and for anything
// that is no text (an encrypted hash, an image), so a relay sends it back
// as it came; text otherwise, for the scripts to read.
void put(VornCoreActionParameter& parameter, const OptBytes& bytes, bool asBytes, bool secondary) {
    if (!bytes) {
        return;
    }
    OptChars text = asBytes ? OptChars() : textOf(*bytes);
    if (secondary && text) {
        parameter.setCharParameterSecondaryValue(std::move(text));
    } else if (secondary) {
        parameter.setByteParameterSecondaryValue(bytes);
    } else if (text) {
        parameter.setCharParameterValue(std::move(text));
    } else {
        parameter.setByteParameterValue(bytes);
    }
}

}  // namespace

// Rebuilds records from a flat list by the number after "@@@"; a name without the mark counts as
// 0. A new record starts when the number rises above the current one, so 0, 0, 1, 1 gives two
// records and 0, 2 also gives two, with no empty one between. A lower number does not go back: it
// joins the record being filled.
PeerMeetingRoom::Records PeerMeetingRoom::recordsOf(const std::vector<PeerParameter>& parameters) {
    Records out;
    std::int32_t position = -1;
    for (const auto& q : parameters) {
        std::string wire = q.name;
        std::int32_t at = 0;
        if (const auto mark = wire.find("@@@"); mark != std::string::npos) {
            // std::stoi throws when no number follows the mark, and the exception leaves
            // recordsOf.
            at = std::stoi(wire.substr(mark + 3));
            wire.resize(mark);
        }
        if (out.empty() || at > position) {
            out.push_back(std::make_shared<VornCoreActionRecord>());
            position = at;
        }
        const auto name = VornObjectParameter::create(std::optional<std::string_view>(wire));
        auto parameter = std::make_shared<VornCoreActionParameter>();
        parameter->setParameterName(name);
        put(*parameter, q.value, heldAsBytes(name), false);
        put(*parameter, q.secondary, false, true);
        out.back()->addParameter(std::move(parameter));
    }
    return out;
}

// The inverse of recordsOf. Names get the "@@@" mark only when more than one record is present, so
// a lone record travels with plain names. Null records take no number: record, null, record is
// sent as 0 and 1.
std::vector<PeerParameter> PeerMeetingRoom::parametersOf(const Records& records) {
    std::vector<PeerParameter> out;
    std::size_t live = 0;
    for (const auto& record : records) {
        live += record ? 1 : 0;
    }
    std::size_t position = 0;
    for (const auto& record : records) {
        if (!record) {
            continue;
        }
        for (const auto& p : record->getParameters()) {
            PeerParameter q;
            q.name = std::string(p->getParameterName().getValue().value_or(""));
            if (live > 1) {
                q.name += "@@@" + std::to_string(position);
            }
            q.value = wireOf(p->getByteParameterValue(), p->getCharParameterValue());
            q.secondary = wireOf(p->getByteParameterSecondaryValue(), p->getCharParameterSecondaryValue());
            out.push_back(std::move(q));
        }
        ++position;
    }
    return out;
}

// The returned function holds a bare pointer to this room, so the room must outlive the peer that
// uses it.
VornPeer::RoundHook PeerMeetingRoom::hook() {
    return [this](const VornPeer::Round& round) -> std::optional<VornPeer::RoundAnswer> {
        // Both the reply and the wait round are the primary's. A round of another kind counts as
        // the secondary's.
        const bool primary =
            round.kind == VornPeer::Round::Kind::EXUSE_REPLY || round.kind == VornPeer::Round::Kind::EXUSE_WAIT;
        Message sent;
        sent.records = recordsOf(round.parameters);
        sent.carries = round.carries;
        const Side side = primary ? Side::PRIMARY : Side::SECONDARY;
        const Message answer = exchange(side, sent);
        VornPeer::RoundAnswer out = roundAnswerOf(answer);
        if (answer.later) {
            {
                std::lock_guard lock(mutex_);
                // Marks the side as waiting for its answer, so movedOn lets the other side go on
                // at once. Without it, both could sit waiting for each other.
                held_[side] = true;
                changed(side);
            }
            out.later = [this, side, later = answer.later]() -> std::optional<VornPeer::RoundAnswer> {
                // Asked before the lock is taken here. Until it yields a message the side stays
                // held and nothing is logged, so repeated asking leaves no trace.
                const auto ready = later();
                if (!ready) {
                    return std::nullopt;
                }
                std::lock_guard lock(mutex_);
                held_[side] = false;
                logged(side, false, ready->records);
                changed(side);
                // Uses the parameters, the end status and the verdicts of the late message. A
                // later of its own is not followed, so an answer can be put off through one such
                // function, not a chain.
                return roundAnswerOf(*ready);
            };
        }
        return out;
    };
}

VornPeer::RoundAnswer PeerMeetingRoom::roundAnswerOf(const Message& answer) {
    VornPeer::RoundAnswer out;
    out.parameters = parametersOf(answer.records);
    out.endWith = answer.endWith;
    // Goes by the verdicts: one without a value is sent with empty bytes, and a value without a
    // verdict is not sent.
    for (const auto& [item, success] : answer.verdicts) {
        const auto value = answer.verdictValues.find(item);
        out.verdicts.push_back({AuthVectorType::create(std::optional<std::string_view>(item)),
                                value == answer.verdictValues.end() ? Bytes() : value->second, success});
    }
    return out;
}

void PeerMeetingRoom::inject(Side side, std::string code) {
    std::lock_guard lock(mutex_);
    Message message;
    message.records.push_back(status(std::move(code)));
    // Answers queue up in order and each serves one message, so two calls settle the side's next
    // two answers.
    injected_[side].push_back(std::move(message));
}

void PeerMeetingRoom::injectAt(Side side, std::function<bool(const Message& sent)> at, Message answer) {
    std::lock_guard lock(mutex_);
    injectedAt_[side].push_back({std::move(at), std::move(answer)});
}

// Counts the injectAt entries of both sides. Answers still queued by inject or injectRedirect are
// not included.
std::size_t PeerMeetingRoom::unusedInjections() const {
    std::lock_guard lock(mutex_);
    std::size_t unused = 0;
    for (const auto& [side, waiting] : injectedAt_) {
        unused += waiting.size();
    }
    return unused;
}

void PeerMeetingRoom::injectRedirect(Side side, std::string spid, std::string url) {
    std::lock_guard lock(mutex_);
    Message message;
    message.records.push_back(redirect(spid, url));
    injected_[side].push_back(std::move(message));
}

std::shared_ptr<VornCoreActionRecord> PeerMeetingRoom::redirect(std::string_view spid, std::string_view url) {
    auto record = status("RHM");
    // One parameter carries both parts: the provider as its value and the URL as its secondary
    // value.
    record->addActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID,
                               OptChars(VornCoreChars::fromUtf8(spid)), OptChars(VornCoreChars::fromUtf8(url)));
    return record;
}

std::vector<PeerMeetingRoom::Logged> PeerMeetingRoom::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::int32_t PeerMeetingRoom::sent(Side side) const {
    std::lock_guard lock(mutex_);
    const auto it = sent_.find(side);
    return it == sent_.end() ? 0 : it->second;
}

std::optional<PeerMeetingRoom::Message> PeerMeetingRoom::last(Side side) const {
    std::lock_guard lock(mutex_);
    const auto it = last_.find(side);
    if (it == last_.end()) {
        return std::nullopt;
    }
    // The message is copied but its records are shared with the stored one, so treat them as
    // read-only.
    return it->second;
}

std::uint64_t PeerMeetingRoom::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

bool PeerMeetingRoom::waitForChange(std::uint64_t seen, std::int64_t millis) const {
    std::unique_lock lock(mutex_);
    // Compares with the count the caller saw, so a change made before the wait began is not
    // missed: with 4 seen and 5 reached it returns true at once. Do not call it from a script: the
    // wait releases one level of the recursive lock, and exchange would still hold the other,
    // shutting out the side that should make the change.
    return change_.wait_for(lock, std::chrono::milliseconds(millis), [&] { return changes_ != seen; });
}

// Call with the lock held. The sleepers woken directly are the other side's, as a side does not
// wait for its own step.
void PeerMeetingRoom::changed(Side side) {
    ++changes_;
    lastChange_[side] = changes_;
    change_.notify_all();
    const Side other = side == Side::PRIMARY ? Side::SECONDARY : Side::PRIMARY;
    for (SleepInterrupt* waiter : waiters_[other]) {
        waiter->raise();
    }
}

// Call with the lock held. Compares the change number of each side's latest step, 0 for none yet.
// With the primary at 5 and the secondary at 6, the primary may go on and the secondary may not.
bool PeerMeetingRoom::movedOn(Side side) const {
    const Side other = side == Side::PRIMARY ? Side::SECONDARY : Side::PRIMARY;
    const auto leftIt = left_.find(other);
    if (leftIt != left_.end() && leftIt->second) {
        return true;
    }
    const auto heldIt = held_.find(other);
    if (heldIt != held_.end() && heldIt->second) {
        return true;
    }
    const auto mine = lastChange_.find(side);
    const auto theirs = lastChange_.find(other);
    const std::uint64_t m = mine == lastChange_.end() ? 0 : mine->second;
    const std::uint64_t t = theirs == lastChange_.end() ? 0 : theirs->second;
    return t > m;
}

bool PeerMeetingRoom::waitForOther(Side side, SleepInterrupt& wake, std::int64_t millis) {
    {
        std::lock_guard lock(mutex_);
        if (movedOn(side)) {
            return true;
        }
        // Registered under the same lock as the check above, so a step by the other side falls
        // either before the check or after the registration.
        waiters_[side].push_back(&wake);
    }
    // Sleeps without the lock, or the other side could not make the exchange this one waits for.
    wake.waitFor(millis);
    std::lock_guard lock(mutex_);
    // The pointer must be gone before returning, because the caller owns wake and changed would
    // otherwise raise an object that may no longer exist.
    std::erase(waiters_[side], &wake);
    return movedOn(side);
}

void PeerMeetingRoom::leave(Side side) {
    std::lock_guard lock(mutex_);
    // Stays set for the life of the room, so from here on waitForOther returns true at once for
    // the other side.
    left_[side] = true;
    changed(side);
}

void PeerMeetingRoom::logged(Side side, bool toRoom, const Records& records) {
    Logged entry{side, toRoom, {}};
    for (const auto& record : records) {
        if (record) {
            // Rendered to text now, so later changes to a record do not alter the log.
            entry.records.push_back(lines(*record));
        }
    }
    log_.push_back(std::move(entry));
}

Bytes PeerMeetingRoom::roomIdOf(const Bytes& secret, std::string_view hmac, std::string_view coding) {
    return VornCryptoServices::hmacSecondaryKey(secret, ProtocolLabels::MEETING_ROOM, hmac, coding);
}

std::shared_ptr<VornCoreActionRecord> PeerMeetingRoom::status(std::string code) {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->addStatusParameter(VornObjectParameter::VOMP_R_STATUS,
                               VornReturnCode::create(std::optional<std::string_view>(code)));
    return record;
}

// Keeps the order of from, not that of names. A wanted name that does not occur adds nothing, and
// one that occurs in several records is copied from each.
void PeerMeetingRoom::relay(VornCoreActionRecord& to, const Records& from, const std::vector<std::string>& names) {
    for (const auto& record : from) {
        if (!record) {
            continue;
        }
        for (const auto& parameter : record->getParameters()) {
            const auto name = parameter->getParameterName().getValue();
            for (const auto& wanted : names) {
                if (name && *name == wanted) {
                    to.addParameter(std::make_shared<VornCoreActionParameter>(*parameter));
                }
            }
        }
    }
}

std::vector<std::string> PeerMeetingRoom::lines(const VornCoreActionRecord& record) {
    std::vector<std::string> out;
    for (const auto& p : record.getParameters()) {
        std::string line(p->getParameterName().getValue().value_or("?"));
        // Text wins here when both forms are present, unlike in wireOf, where bytes do.
        if (p->getCharParameterValue()) {
            line += "=" + VornCoreChars::toUtf8(p->getCharParameterValue()).value_or("");
        } else if (p->getByteParameterValue()) {
            line += "=" + hex(p->getByteParameterValue());
        }
        if (p->getCharParameterSecondaryValue()) {
            line += "|" + VornCoreChars::toUtf8(p->getCharParameterSecondaryValue()).value_or("");
        } else if (p->getByteParameterSecondaryValue()) {
            line += "|" + hex(p->getByteParameterSecondaryValue());
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace vorn
