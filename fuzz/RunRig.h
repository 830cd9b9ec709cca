#pragma once

// Whole runs of the client in memory, as the run targets and their seed
// writer make them: the public entry and the run driver with the protocol
// engine and the extension objects (the local factors are the core's
// stand-in, which supports nothing), a store in memory, a user who consents,
// and a transport that either asks the test peer (recording each reply as
// the peer wrote it) or plays back replies given as text.
//
// Every run starts on fresh randomness (FuzzRandom) and, for an operation
// on a held identity, after an init with the peer: the client's draws up to
// the operation are the same in both cases, so a recorded reply passes the
// client's checks when it is played back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzRandom.h"
#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "core/VornCoreChars.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/ports/VornCoreSystemIO.h"
#include "core/ports/VornSender.h"
#include "core/run/VornCore.h"
#include "core/run/VornCoreEngine.h"
#include "env/VornCorePublic.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/RecordingSleeper.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/SOAPMessage.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn::fuzz {

inline constexpr std::string_view kRunUrl = "https://peer.example/VUX/services/R3";
inline constexpr std::string_view kHomeUrl = "https://home.example/VUX/services/R3";

// A reply's text read as the transport reads it; none when it is no XML.
inline std::shared_ptr<KELMARresponse> readReply(std::string_view text) {
    const auto tree = SOAPUtils::parse(text);
    if (!tree) {
        return nullptr;
    }
    auto response = std::make_shared<KELMARresponse>();
    response->deserialize(tree.get());
    return response;
}

// A transport over one function from request text to reply text.
class TextSender : public VornSender {
public:
    using Answer = std::function<std::optional<std::string>(const std::string& request)>;
    explicit TextSender(Answer answer, std::string url = std::string(kRunUrl))
        : VornSender(std::move(url)), answer_(std::move(answer)) {}

    std::shared_ptr<KELMARbindingResponse> doRequestVUX(const KELMARbinding&, const std::string&) override {
        throw NetworkOperationException(std::nullopt);
    }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        const auto text = answer_(SOAPMessage::of(request).envelopeText());
        auto response = text ? readReply(*text) : nullptr;
        if (!response) {
            throw NetworkOperationException(std::nullopt);
        }
        return response;
    }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request, const std::string&) override {
        return transportXML(request);
    }
    std::shared_ptr<KELMARresponse> transportXML2(const KELMARrequest& request) override {
        return transportXML(request);
    }
    std::shared_ptr<LocalResponseType> localTtransport(const LocalRequestType&) override {
        throw NetworkOperationException(std::nullopt);
    }
    void localTtransportAsync(const LocalRequestType&) override { throw NetworkOperationException(std::nullopt); }
    OptBytes getR3Certificate() override { return std::nullopt; }
    OptBytes getR3Certificate(const std::string&) override { return std::nullopt; }
    bool isVORN2Ready() override { return false; }

private:
    Answer answer_;
};

// The peer answers; its draws come from the server's stream, and each
// reply is kept as it went over the wire.
inline std::shared_ptr<TextSender> peerSender(VornPeer& peer, std::vector<std::string>* replies = nullptr,
                                              std::string url = std::string(kRunUrl)) {
    return std::make_shared<TextSender>(
        [&peer, replies](const std::string& request) -> std::optional<std::string> {
            std::string reply;
            {
                FuzzRandom::As server(FuzzRandom::Side::SERVER);
                reply = peer.answerText(request);
            }
            if (replies) {
                replies->push_back(reply);
            }
            return reply;
        },
        std::move(url));
}

// The given replies answer the requests in order; after the last, the
// connection fails.
inline std::shared_ptr<TextSender> scriptSender(std::vector<std::string_view> replies,
                                                std::string url = std::string(kRunUrl)) {
    auto next = std::make_shared<std::size_t>(0);
    return std::make_shared<TextSender>(
        [replies = std::move(replies), next](const std::string&) -> std::optional<std::string> {
            if (*next >= replies.size()) {
                return std::nullopt;
            }
            return std::string(replies[(*next)++]);
        },
        std::move(url));
}

// A wall clock that stands still, so that no run's messages depend on when it ran.
class StillClock : public VornCoreSystemIO {
public:
    std::int64_t getUtcCurrentTimeMillis() override { return 1'700'000'000'000; }
};

// The process-wide ports of a run, installed once.
inline void installRunPorts() {
    static const bool installed = [] {
        FuzzRandom::install();
        VornCoreEngine::install();
        VornCoreExtObjectSet::install();
        static const auto sleeper = std::make_shared<RecordingSleeper>();
        VornCoreMath::sleeper.set(sleeper);
        VornCoreSystemIO::ref.set(std::make_shared<StillClock>());
        return true;
    }();
    (void)installed;
}

// The operations a run target plays, by the name a seed starts with.
struct RunOperation {
    std::string_view name;
    VornPeer::Operation operation;
    bool needsIdentity;
};
inline constexpr RunOperation kRunOperations[] = {
    {"init", VornPeer::Operation::INIT, false},       {"reinit", VornPeer::Operation::REINIT, true},
    {"open", VornPeer::Operation::OPEN, true},        {"change", VornPeer::Operation::CHANGE, true},
    {"rechange", VornPeer::Operation::RECHANGE, true}, {"erase", VornPeer::Operation::ERASE, true},
    {"exuse", VornPeer::Operation::EXUSE, true},      {"secondary", VornPeer::Operation::SECONDARY, true},
};

inline const RunOperation* runOperation(std::string_view name) {
    for (const auto& op : kRunOperations) {
        if (op.name == name) {
            return &op;
        }
    }
    return nullptr;
}

// An honest server of the current generation, whose final statuses send
// the user back to the caller.
inline PeerSetup honestSetup() { return PeerSetup::backToCaller(); }

// The peer of an operation's seeds: an honest server of the current
// generation. The changes move the identity to the key-agreement variant;
// the extended use makes a template object whose Init keeps the client for
// a wait round; the secondary exchange is with a home server that names a
// target, and a wait round follows it.
inline PeerSetup runSetup(const RunOperation& op) {
    PeerSetup setup = honestSetup();
    const auto wire = [](VornObjectParameter p) { return std::string(*p.getValue()); };
    const auto bytes = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
    if (op.operation == VornPeer::Operation::CHANGE || op.operation == VornPeer::Operation::RECHANGE) {
        setup.changeVariant = APTypeName::AP_5_UKP2;
    } else if (op.operation == VornPeer::Operation::EXUSE) {
        const VornObjectMethod init(VornObjectMethod::VOM_INIT);
        setup.xuMethod = std::string(*init.getValue());
        setup.xuObjectName = "tpl";
        setup.xu2Parameters = {{wire(VornObjectParameter::VO_PAR_OBJECT_TYPE), bytes(*EOPTypeName(EOPTypeName::EOP_TYPE_2_TEMPLATE).getValue()), std::nullopt},
                               {wire(VornObjectParameter::VO_PAR_OBJECT_NAME), bytes("tpl"), std::nullopt},
                               {wire(VornObjectParameter::VO_PAR_ACTION), bytes(*init.getValue()), std::nullopt},
                               {wire(VornObjectParameter::VO_PROF_LF_LOCK_DELAY), bytes("30"), std::nullopt},
                               {wire(VornObjectParameter::VO_PAR_WAITING_MESSAGE), bytes("XW"), std::nullopt},
                               {wire(VornObjectParameter::VO_PAR_WAITING_DELAY), bytes("1"), std::nullopt}};
        setup.waitRounds = 2;
    } else if (op.operation == VornPeer::Operation::SECONDARY) {
        setup.spid = "home.example";
        setup.sx2Parameters = {{wire(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID), bytes("peer.example"), std::nullopt}};
    }
    return setup;
}

// One client with its store, the peer it got its identity from, and runs.
struct RunClient {
    explicit RunClient(PeerSetup setup) : peer(std::move(setup)) {}

    std::string url() const { return peer.setup().spid == "home.example" ? std::string(kHomeUrl) : std::string(kRunUrl); }

    // One run as a scanned code starts it.
    VornCoreResult run(const std::shared_ptr<VornSender>& sender) {
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(Bytes{'a', 'u', 't', 'h', '-', '7'});
        input.setVuxUrl(url());
        VornCoreResult result = entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
        key = result.getAuthKey();
        return result;
    }
    // A secondary exchange on a nested run, as an object's step asks for one.
    // One wait round follows an exchange that went through. A failed
    // exchange raises the secondary-communication failure (or the
    // unsupported feature) to the object that asked for it, as here.
    VornReturnCode secondary(const std::shared_ptr<VornSender>& sender) {
        VornCore nested(0, VornCoreEnv(store, io), sender);
        VornReturnCode code = VornReturnCode::VORN_RC_UNKNOWN;
        try {
            code = nested.secondaryVuxCommunication(
                nullptr, url(), VornCoreChars::fromUtf8(std::string_view(peer.setup().spid)), nullptr, 0, false, false);
            key = nested.getSecAuthKey();
            if (code == VornReturnCode::VORN_RC_OK) {
                nested.secondaryVuxWaitServiceCall(url());
            }
        } catch (const Exception&) {
            return code;
        }
        return code;
    }
    // The identity the peer gives in an init.
    bool init() {
        peer.expect(VornPeer::Operation::INIT);
        run(peerSender(peer, nullptr, url()));
        return peer.completed() && store->getMemory().size() == 1;
    }
    // The operation over the sender; false when it needed an identity that the init did not give.
    bool play(const RunOperation& op, const std::shared_ptr<VornSender>& sender) {
        if (op.needsIdentity && !init()) {
            return false;
        }
        if (op.operation == VornPeer::Operation::RECHANGE) {
            // Four uses left: past the range in which it is simply used.
            store->getMemory().front()->getSecurityProfile()->setValidityCount(4);
        }
        peer.expect(op.operation);
        if (op.operation == VornPeer::Operation::SECONDARY) {
            secondary(sender);
        } else {
            run(sender);
        }
        return true;
    }

    VornPeer peer;
    // The authentication key the last run ended with (of a secondary exchange: its key).
    OptBytes key;
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<test::RecordingIOEnv> io = std::make_shared<test::RecordingIOEnv>();
};

}  // namespace vorn::fuzz
