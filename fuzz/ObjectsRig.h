#pragma once

// Extended uses of the extension objects against the test peer, whose
// requests a script gives: one use per "use" line (the method and the
// object's name the server asks for), the parameters of its second message,
// of its wait answers, of its final acknowledgement and of an erase the
// server asks for instead, the vectors and factor references its wait
// answers judge, and how many wait rounds it keeps the client. The user
// enters the script's codes on the keyboard when the real factor manager
// asks. Then browser variables are written and read back as the
// provider-values screen does. The peer proves every message honestly, so
// what the script sets reaches the objects.
//
// Script lines:
//   use METHOD [OBJECT]   (METHOD "@remove": the user removes the server;
//                          "@fix": a fix code for the server's address;
//                          "@scan": another installation of the user, with
//                          a store of its own, scans the code the last local
//                          link showed and enters its room as the secondary)
//   rounds N
//   enters N   (of a local link: on the primary's Nth wait round the other
//               installation enters its room with the proof its code gives;
//               "rounds" rounds later the server finds it gone)
//   version N   (the generation the server speaks in this use, 5 to 10)
//   xu2|xuwr|aok|erase NAME=VALUE[|SECONDARY]   (values with %HH escapes)
//   sx2|sx3|sxwr NAME=VALUE[|SECONDARY]         (the nested exchanges the use makes;
//                                                of "@scan": its opening, and the
//                                                answer to its proof in the room)
//   room NAME=VALUE[|SECONDARY]   (of "@scan": the room's answer to each later
//                                  round, up to "rounds" of them; then the
//                                  server tells it the other side left)
//   hsx3|hsxwr NAME=VALUE[|SECONDARY]   (the home server's answers to the
//                                        nested exchanges the use makes there)
//   home on   (the user has a home server, "home.example", whose identity the
//              store holds beside the server's, as an init with a home server
//              in active mode leaves them)
//   xuv ITEM OUTCOME=REFERENCE                  (OUTCOME: 0 success, 1 locked, 2 failure)
//   ref ITEM ID=INITSECRET
//   code VALUE
//   var NAME LEVEL=VALUE
// One init with the peer serves every input: each starts on a copy of the
// store and of the peer's identities as that init left them, and on fresh
// randomness, so a script the seed writer made against the peer (a decrypt
// of what the client's key pair of an earlier use enciphers) means the same
// when the fuzzer plays it, and no input leaves anything to the next.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzKeyboard.h"
#include "PeerFactorSetup.h"
#include "PeerMeetingRoom.h"
#include "RunRig.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/records/VornCoreBrowserVariable.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/run/VornCoreLocalServer.h"
#include "foundation/records/Serializer.h"
#include "foundation/text/Base64.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "platform/run/FakeClock.h"

namespace vorn::fuzz {

struct ObjectUse {
    std::string method;
    std::optional<std::string> object;
    std::int32_t rounds = 1;
    std::int32_t version = 10;
    std::int32_t enters = 0;
    std::vector<PeerParameter> xu2, xuwr, aok, erase;
    // The server's answers to the nested exchanges the use makes with it.
    std::vector<PeerParameter> sx2, sx3, sxwr;
    // The room's answers to a scanning installation's rounds after its proof.
    std::vector<PeerParameter> room;
    // The home server's answers to the nested exchanges the use makes there.
    std::vector<PeerParameter> hsx3, hsxwr;
    std::vector<PeerSetup::ReturnedVector> vectors;
    std::vector<PeerFactorReference> references;
};
struct ObjectScript {
    std::vector<ObjectUse> uses;
    std::vector<VornCoreBrowserVariable> variables;
    // What the user enters, one per question of the factor manager.
    std::vector<Bytes> codes;
    bool home = false;
};

inline std::string escapeValue(const Bytes& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t c : value) {
        if (c > 0x20 && c < 0x7f && c != '%' && c != '|' && c != '=') {
            out.push_back(static_cast<char>(c));
        } else {
            out += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    return out;
}

inline Bytes unescapeValue(std::string_view text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    Bytes out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = digit(text[i + 1]);
            const int low = digit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<std::uint8_t>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(static_cast<std::uint8_t>(text[i]));
    }
    return out;
}

inline std::string scriptLine(std::string_view kind, const PeerParameter& q) {
    std::string line = std::string(kind) + " " + q.name + "=" + (q.value ? escapeValue(*q.value) : "");
    if (q.secondary) {
        line += "|" + escapeValue(*q.secondary);
    }
    return line + "\n";
}

inline std::string scriptLine(const PeerSetup::ReturnedVector& v) {
    return "xuv " + std::string(v.type.getValue().value_or("")) + " " + std::to_string(static_cast<int>(v.outcome)) + "=" +
           escapeValue(v.reference) + "\n";
}

inline std::string scriptLine(const PeerFactorReference& r) {
    return "ref " + std::string(r.item.getValue().value_or("")) + " " + std::to_string(r.referenceId) + "=" +
           escapeValue(r.initSecret) + "\n";
}

// The script's text of one use.
inline std::string scriptText(const ObjectUse& u) {
    std::string text = "use " + u.method + (u.object ? " " + *u.object : "") + "\n";
    text += "rounds " + std::to_string(u.rounds) + "\n";
    if (u.version != 10) {
        text += "version " + std::to_string(u.version) + "\n";
    }
    if (u.enters > 0) {
        text += "enters " + std::to_string(u.enters) + "\n";
    }
    for (const auto& q : u.xu2) text += scriptLine("xu2", q);
    for (const auto& q : u.xuwr) text += scriptLine("xuwr", q);
    for (const auto& q : u.aok) text += scriptLine("aok", q);
    for (const auto& q : u.erase) text += scriptLine("erase", q);
    for (const auto& q : u.sx2) text += scriptLine("sx2", q);
    for (const auto& q : u.sx3) text += scriptLine("sx3", q);
    for (const auto& q : u.sxwr) text += scriptLine("sxwr", q);
    for (const auto& q : u.room) text += scriptLine("room", q);
    for (const auto& q : u.hsx3) text += scriptLine("hsx3", q);
    for (const auto& q : u.hsxwr) text += scriptLine("hsxwr", q);
    for (const auto& v : u.vectors) text += scriptLine(v);
    for (const auto& r : u.references) text += scriptLine(r);
    return text;
}

inline std::int32_t smallNumber(std::string_view text) {
    std::int32_t n = 0;
    for (const char c : text.substr(0, 4)) {
        n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : n;
    }
    return n;
}

inline ObjectScript parseScript(std::string_view text) {
    ObjectScript script;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) {
            continue;
        }
        const std::string_view kind = line.substr(0, space);
        const std::string_view rest = line.substr(space + 1);
        if (kind == "code") {
            script.codes.push_back(unescapeValue(rest));
            continue;
        }
        if (kind == "home") {
            script.home = rest == "on";
            continue;
        }
        if (kind == "use") {
            ObjectUse use;
            const std::size_t gap = rest.find(' ');
            use.method = std::string(rest.substr(0, gap));
            if (gap != std::string_view::npos) {
                use.object = std::string(rest.substr(gap + 1));
            }
            script.uses.push_back(std::move(use));
            continue;
        }
        if (script.uses.empty() && kind != "var") {
            continue;
        }
        if (kind == "rounds") {
            script.uses.back().rounds = smallNumber(rest.substr(0, 2));
            continue;
        }
        if (kind == "enters") {
            script.uses.back().enters = smallNumber(rest.substr(0, 2));
            continue;
        }
        if (kind == "version") {
            const std::int32_t version = smallNumber(rest.substr(0, 2));
            script.uses.back().version = version >= 5 && version <= 10 ? version : 10;
            continue;
        }
        const std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view value = rest.substr(equals + 1);
        if (kind == "var") {
            const std::size_t gap = rest.find(' ');
            if (gap == std::string_view::npos || gap > equals) {
                continue;
            }
            VornCoreBrowserVariable variable;
            variable.setVariableName(std::string(rest.substr(0, gap)));
            variable.setVerificationLevel(
                BrowserVariableVerificationLevel::create(std::optional<std::string_view>(rest.substr(gap + 1, equals - gap - 1))));
            const Bytes bytes = unescapeValue(value);
            variable.setVariableValue(std::string(bytes.begin(), bytes.end()));
            script.variables.push_back(std::move(variable));
            continue;
        }
        if (kind == "xuv" || kind == "ref") {
            const std::size_t gap = rest.find(' ');
            if (gap == std::string_view::npos || gap > equals) {
                continue;
            }
            const AuthVectorType item = AuthVectorType::create(std::optional<std::string_view>(rest.substr(0, gap)));
            const std::int32_t number = smallNumber(rest.substr(gap + 1, equals - gap - 1));
            if (kind == "xuv") {
                script.uses.back().vectors.push_back(
                    {item, unescapeValue(value), static_cast<PeerSetup::Outcome>(number % 3)});
            } else {
                script.uses.back().references.push_back({item, number, unescapeValue(value)});
            }
            continue;
        }
        PeerParameter q;
        q.name = std::string(rest.substr(0, equals));
        const std::size_t bar = value.find('|');
        q.value = unescapeValue(value.substr(0, bar));
        if (bar != std::string_view::npos) {
            q.secondary = unescapeValue(value.substr(bar + 1));
        }
        using List = std::vector<PeerParameter> ObjectUse::*;
        static constexpr std::pair<std::string_view, List> lists[] = {
            {"xu2", &ObjectUse::xu2}, {"xuwr", &ObjectUse::xuwr}, {"aok", &ObjectUse::aok}, {"erase", &ObjectUse::erase},
            {"sx2", &ObjectUse::sx2}, {"sx3", &ObjectUse::sx3},   {"sxwr", &ObjectUse::sxwr},
            {"room", &ObjectUse::room}, {"hsx3", &ObjectUse::hsx3}, {"hsxwr", &ObjectUse::hsxwr}};
        for (const auto& [name, list] : lists) {
            if (kind == name) {
                (script.uses.back().*list).push_back(std::move(q));
                break;
            }
        }
    }
    return script;
}


// The user's home server.
inline PeerSetup homeSetup() {
    PeerSetup setup = honestSetup();
    setup.spid = "home.example";
    return setup;
}

// A transport to the server and, for the home server's address, to the home server.
class HomeRoutingSender : public TextSender {
public:
    HomeRoutingSender(Answer answer, std::shared_ptr<TextSender> home) : TextSender(std::move(answer)), home_(std::move(home)) {}
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request, const std::string& url) override {
        return url == kHomeUrl ? home_->transportXML(request) : TextSender::transportXML(request);
    }

private:
    std::shared_ptr<TextSender> home_;
};

// The identity one init with the peer left: as the store keeps it, and as the peer does.
struct SharedInit {
    std::vector<std::string> records;
    std::vector<PeerIdentity> identities;
    std::string spid;
    // The identity a second init, with the home server, added to the store.
    std::vector<std::string> homeRecords;
    std::vector<PeerIdentity> homeIdentities;
    // The server's objects, whose browser key pair every input's peer takes.
    std::shared_ptr<const PeerObjects> objects;

    // Made once, with the core's stand-in for the factors (the init makes
    // none); none when the init failed.
    static const SharedInit* get() {
        static const std::optional<SharedInit> made = []() -> std::optional<SharedInit> {
            installRunPorts();
            FuzzRandom::restart();
            RunClient client{honestSetup()};
            if (!client.init()) {
                return std::nullopt;
            }
            SharedInit init;
            for (const auto& record : client.store->getMemory()) {
                init.records.push_back(Serializer::serialize(*record));
            }
            init.identities = client.peer.identities();
            init.spid = client.peer.setup().spid;
            {
                FuzzRandom::As server(FuzzRandom::Side::SERVER);
                init.objects = std::make_shared<const PeerObjects>();
            }
            // Then an init with the home server, in the same store.
            RunClient home{homeSetup()};
            home.store = client.store;
            home.io = client.io;
            home.peer.expect(VornPeer::Operation::INIT);
            home.run(peerSender(home.peer, nullptr, home.url()));
            if (!home.peer.completed() || client.store->getMemory().size() != 2) {
                return std::nullopt;
            }
            for (const auto& record : client.store->getMemory()) {
                if (VornCoreMath::isSpidEqual(record->getSpid(), VornCoreChars::fromUtf8(std::string_view(home.peer.setup().spid)))) {
                    init.homeRecords.push_back(Serializer::serialize(*record));
                }
            }
            init.homeIdentities = home.peer.identities();
            return init;
        }();
        return made ? &*made : nullptr;
    }
};

// One input's run: a fresh client and peer as the shared init left them,
// the user's factor in the store, the real factor manager, the script's codes
// on the keyboard.
struct ObjectsRun {
    ObjectsRun(const SharedInit& init, const ObjectScript& script) : client(honestSetup()), home(homeSetup()) {
        // `sender` keeps `this`: an input's run stays where it was made.
        for (const auto& text : init.records) {
            client.store->getMemory().push_back(
                std::make_shared<VornCoreIdRecord>(Serializer::deserialize<VornCoreIdRecord>(text)));
        }
        client.peer.adoptIdentities(init.identities);
        if (script.home) {
            for (const auto& text : init.homeRecords) {
                client.store->getMemory().push_back(
                    std::make_shared<VornCoreIdRecord>(Serializer::deserialize<VornCoreIdRecord>(text)));
            }
            home.adoptIdentities(init.homeIdentities);
        }
        auto memory = std::make_shared<VornLocalFactorMemRecord>();
        const std::string code = "1234";
        memory->getLFRecord().push_back(test::personalFactorAt(
            init.spid, kFactorId, *VornCoreMath::getLocalFactorSecret(Bytes(code.begin(), code.end()), "SHA-256"),
            factorInitSecret(), kFactorReference));
        if (script.home) {
            // What an init with a home server in active mode keeps of it.
            memory->setHomeSpid(VornCoreChars::fromUtf8(std::string_view(home.setup().spid)));
            memory->setHomeVuxR3Url(std::string(kHomeUrl));
        }
        client.store->getLf().push_back(memory);
        keyboard->codes.assign(script.codes.begin(), script.codes.end());
        client.io = keyboard;
        FuzzRandom::restart();
        // The server's objects hear the client's answers from the first use on.
        (void)client.peer.objects(PeerObjects::SameKeys{*init.objects});
        // A server that keeps the client past this many requests stops
        // answering: an input's run stays short, whatever it asks for.
        const auto answerer = [this](VornPeer& peer) {
            return [this, &peer](const std::string& request) -> std::optional<std::string> {
                if (++requests > kMaxRequests) {
                    return std::nullopt;
                }
                FuzzRandom::As server(FuzzRandom::Side::SERVER);
                return peer.answerText(request);
            };
        };
        sender = std::make_shared<HomeRoutingSender>(answerer(client.peer),
                                                     std::make_shared<TextSender>(answerer(home), std::string(kHomeUrl)));
        client.peer.setRoundHook([this](const VornPeer::Round& round) { return linkRound(round); });
    }
    static constexpr std::int32_t kMaxRequests = 48;
    // The process-wide ports and the shared init, then the real factor
    // manager. From here on each wait of a run moves the run's clock on by
    // its length: a server that keeps the client waiting (wait answers
    // without end, a link the other side never joins) runs it into its
    // deadline as the real waits would, instead of spinning until that much
    // real time has gone by.
    static void install() {
        static const bool installed = [] {
            (void)SharedInit::get();
            VornLocalFactorMain::install();
            static const auto clock = std::make_shared<FakeClock>(1'000'000);
            Clock::ref.set(clock);
            VornCoreMath::sleeper.set(std::make_shared<AdvancingSleeper>(clock));
            VornCore::setRunDeadlineMillis(kRunDeadlineMillis);
            return true;
        }();
        (void)installed;
    }
    // An input's run has this much of the rig's time.
    static constexpr std::int64_t kRunDeadlineMillis = 60'000;
    static constexpr std::string_view kRemove = "@remove";
    static constexpr std::string_view kFixCode = "@fix";
    static constexpr std::string_view kScan = "@scan";
    // One use: the peer asks for it, the client runs it; true when the peer's
    // side completed (a removal: the peer took it; a fix code: its wait round came).
    bool play(const ObjectUse& use) {
        PeerSetup& setup = client.peer.setup();
        setup.xuMethod = use.method;
        setup.xuObjectName = use.object;
        setup.waitRounds = use.rounds;
        setup.outVersion = use.version;
        setup.xu2Parameters = use.xu2;
        setup.xuwrParameters = use.xuwr;
        setup.aokParameters = use.aok;
        setup.ie2Parameters = use.erase;
        setup.eraseInsteadOfNext = !use.erase.empty();
        setup.xuwrVectors = use.vectors;
        setup.factorReferences = use.references;
        setup.sx2Parameters = use.sx2;
        setup.sx3Parameters = use.sx3;
        setup.sxwrParameters = use.sxwr;
        home.setup().sx3Parameters = use.hsx3;
        home.setup().sxwrParameters = use.hsxwr;
        if (use.method == kRemove) {
            // The user removes the server, which hears it in a nested exchange.
            VornCorePublic entry(0, VornCoreEnv(client.store, client.io));
            entry.removeTheVux(setup.spid, sender);
            const auto& identities = client.peer.identities();
            return std::any_of(identities.begin(), identities.end(), [](const PeerIdentity& id) { return id.removed; });
        }
        if (use.method == kFixCode) {
            // A fix code for the server's address, as a scanned code hands it over.
            VornCorePublic entry(0, VornCoreEnv(client.store, client.io));
            VornCoreInput input;
            input.setLocalIndex(std::string(VornCoreLocalServer::FIX_CODE_INDEX));
            input.setVuxUrl(client.url());
            const std::int32_t rounds = client.peer.waitRounds();
            entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
            // The fix code's second step is the wait round after the exchange.
            return client.peer.completed() && client.peer.waitRounds() > rounds;
        }
        if (use.method == kScan) {
            return scan(use);
        }
        client.peer.expect(VornPeer::Operation::EXUSE);
        const std::size_t shown = keyboard->shown.size();
        useHash = hashOf(use.xu2);
        entersAt = use.enters;
        joinedRounds = use.rounds;
        primaryRounds = 0;
        joined = false;
        openedRoom.reset();
        client.run(sender);
        if (keyboard->shown.size() > shown) {
            linkHash = hashOf(use.xu2);
        }
        // A link the other installation joined: its end is the room's verdict.
        return use.enters > 0 ? joined : client.peer.completed();
    }

    // The server's side of a local link's room. The primary's round that
    // names its room opens it, judged by the link item that round carries;
    // the secondary's round that names a room enters it with the proof value
    // it claims, and its answer carries the server's verdict on the
    // secondary's own item. The script answers everything else.
    std::optional<VornPeer::RoundAnswer> linkRound(const VornPeer::Round& round) {
        using ObjParam = VornObjectParameter;
        PeerMeetingRoom::Records records;
        try {
            records = PeerMeetingRoom::recordsOf(round.parameters);
        } catch (const std::exception&) {
            return std::nullopt;  // no record positions a server reads
        }
        const bool primary =
            round.kind == VornPeer::Round::Kind::EXUSE_REPLY || round.kind == VornPeer::Round::Kind::EXUSE_WAIT;
        const bool named = std::any_of(records.begin(), records.end(), [](const auto& record) {
            return record && record->isActionParameter(ObjParam::VOMP_MEETING_ROOM_ID);
        });
        if (!named && entered && round.kind == VornPeer::Round::Kind::SECONDARY_WAIT) {
            // After its proof: the room's answer, until the other side, whose
            // run is over, is found gone.
            VornPeer::RoundAnswer answer;
            if (roomRounds-- <= 0) {
                answer.endWith = "MET";
            } else {
                answer.parameters = roomAnswer;
            }
            return answer;
        }
        if (!named && openedRoom && round.kind == VornPeer::Round::Kind::EXUSE_WAIT && entersAt > 0 &&
            ++primaryRounds >= entersAt) {
            return primaryPoll();
        }
        for (const auto& record : records) {
            if (!record || !record->isActionParameter(ObjParam::VOMP_MEETING_ROOM_ID)) {
                continue;
            }
            OptBytes id;
            try {
                id = Base64::decode(record->getStringActionParameter(ObjParam::VOMP_MEETING_ROOM_ID).value_or(""));
            } catch (const std::exception&) {
                return std::nullopt;
            }
            if (primary) {
                const auto carries = round.carries;
                if (room.open(*id, [carries](const Bytes& valueK) {
                        return carries && carries(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, valueK);
                    }).status == "OK") {
                    openedRoom = *id;
                }
                return std::nullopt;
            }
            if (round.kind != VornPeer::Round::Kind::SECONDARY_WAIT) {
                return std::nullopt;
            }
            const auto claimed =
                room.enterClaiming(*id, record->getByteActionParameter(ObjParam::VOMP_VSP_VALUE_K).value_or(Bytes()));
            VornPeer::RoundAnswer answer;
            if (claimed.status != "OK") {
                answer.parameters = PeerMeetingRoom::parametersOf({PeerMeetingRoom::status(claimed.status)});
                return answer;
            }
            entered = true;
            // The verdict on the entrant's item needs the primary's proof
            // value, which the primary sends once someone entered: here the
            // rig sends it for the primary, made from the code it showed.
            const auto polled = room.poll(*id);
            const Bytes proof = firstProof.value_or(Bytes());
            const bool proved = firstProof && polled.valueK &&
                                VornCoreMath::getValueK(firstProof, linkHash) == polled.valueK;
            answer.parameters = client.peer.setup().sxwrParameters;
            answer.verdicts.push_back({AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, proof, proved});
            entrantProved = entrantProved || proved;
            return answer;
        }
        return std::nullopt;
    }

    // The primary's wait round once the other installation is due: it
    // enters the room with the proof the shown code gives (the value its
    // scan of the code would send), and the room's answer tells the primary
    // whether it proved the secret, with the successor value and the
    // verdict on the primary's item; the script's wait parameters follow.
    VornPeer::RoundAnswer primaryPoll() {
        using ObjParam = VornObjectParameter;
        VornPeer::RoundAnswer answer;
        if (primaryRounds >= entersAt + joinedRounds) {
            answer.endWith = "MET";  // the other installation's run is over
            return answer;
        }
        if (primaryRounds == entersAt && !keyboard->shown.empty()) {
            if (const auto text = VornCoreMath::getLocalLinkSecretText(keyboard->shown.back().getLocalParameters().get())) {
                try {
                    if (const auto valuePK = VornCoreMath::getValueK(Base64::decode(*text), useHash)) {
                        (void)room.enter(*openedRoom, *valuePK);
                    }
                } catch (const std::exception&) {
                    // a code whose secret does not decode: nobody enters
                }
            }
        }
        const auto polled = room.poll(*openedRoom);
        auto record = PeerMeetingRoom::status(polled.status);
        if (polled.successor) {
            record->addActionParameter(ObjParam::VOMP_VSP_SUCCESSOR_K, polled.successor);
        }
        answer.parameters = PeerMeetingRoom::parametersOf({record});
        const auto& more = client.peer.setup().xuwrParameters;
        answer.parameters.insert(answer.parameters.end(), more.begin(), more.end());
        if (polled.linkK) {
            answer.verdicts.push_back({AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, polled.valueK.value_or(Bytes()), *polled.linkK});
            joined = joined || *polled.linkK;
        }
        return answer;
    }

    // The hash algorithm a use's request names for the link's values.
    static std::string hashOf(const std::vector<PeerParameter>& parameters) {
        const std::string name(*VornObjectParameter(VornObjectParameter::VO_PROF_HASH_ALGORITHM).getValue());
        for (const auto& q : parameters) {
            if (PeerObjects::plainName(q.name) == name && q.value) {
                return std::string(q.value->begin(), q.value->end());
            }
        }
        return "SHA-256";
    }

    // Another installation of the user scans the last code shown: its own
    // store and keyboard (the codes left), a scanned code's run. The server
    // makes it an identity of its own in place of the exchange's first step.
    // True when the server found its proof of the link secret right.
    bool scan(const ObjectUse& use) {
        if (keyboard->shown.empty()) {
            return false;
        }
        roomAnswer = use.room;
        roomRounds = use.rounds;
        const VornCoreInput code = keyboard->shown.back();
        if (const auto text = VornCoreMath::getLocalLinkSecretText(code.getLocalParameters().get())) {
            try {
                firstProof = VornCoreMath::getValueK(Base64::decode(*text), linkHash);
            } catch (const std::exception&) {
                firstProof.reset();
            }
        }
        PeerSetup& setup = client.peer.setup();
        setup.initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
        // It came with no launch, so without a binding; the init's
        // confirmation names the replica factor's reference, as a server of
        // the current generation does.
        setup.bindingKey.reset();
        setup.nameReplicaFactorReference();
        auto other = std::make_shared<KeyboardIO>();
        other->codes.swap(keyboard->codes);
        VornCorePublic entry(0, VornCoreEnv(std::make_shared<VornCoreInMemoryStore>(), other));
        entry.start(sender, code, VornInputType::VORN_INP_TYPE_QR_CODE);
        return entrantProved;
    }

    std::shared_ptr<KeyboardIO> keyboard = std::make_shared<KeyboardIO>();
    RunClient client;
    // The user's home server, when the script gives the user one.
    VornPeer home;
    std::shared_ptr<TextSender> sender;
    std::int32_t requests = 0;
    PeerMeetingRoom room;
    // The hash of the last local link's values, and the primary's proof value.
    std::string linkHash = "SHA-256";
    OptBytes firstProof;
    bool entrantProved = false;
    // The scanning installation entered the room; the room's answers after that.
    bool entered = false;
    std::vector<PeerParameter> roomAnswer;
    std::int32_t roomRounds = 0;
    // The room the primary of the current use opened, the wait round the
    // other installation enters it on, the primary's wait rounds so far, and
    // the hash of the use's link values.
    std::optional<Bytes> openedRoom;
    std::int32_t entersAt = 0;
    std::int32_t joinedRounds = 0;
    std::int32_t primaryRounds = 0;
    bool joined = false;
    std::string useHash = "SHA-256";
};

}  // namespace vorn::fuzz
