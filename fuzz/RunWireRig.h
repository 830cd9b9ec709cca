#pragma once

// Whole runs of the client over its real transport: the public entry, the
// run driver, the engine, the extension objects and the local-factor
// manager (codes typed on an in-memory keyboard), against the test peer
// behind a responder on the loopback interface. The input chooses the
// peer's setup (generation, variant, key agreement, binding key, server
// certificate, statuses, names, parameters), which the peer then proves
// with its own signatures, and how each reply goes over HTTP (status line,
// headers, length, line feeds written as the two characters "\n"): the
// client's checks see content that differs from one input to the next and
// still holds, so the code behind them runs on it. Fields of the replies can
// be changed before the peer signs them, so that what the client does past
// a signature that holds meets odd content too.
//
// A plan is text, one setting a line ("key value"); unknown lines are
// skipped. See `applyLine` for the keys.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzKeyboard.h"
#include "LoopbackHttp.h"
#include "PeerFactorSetup.h"
#include "RunRig.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/run/VornCoreEngineSettings.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "transport/HttpClient.h"
#include "transport/TransportSettings.h"
#include "transport/VornSenderHttp.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn::fuzz {

// How the responder writes one reply.
struct WirePlan {
    std::optional<std::string> statusLine;
    // The reply's headers; none given: a SOAP content type.
    std::optional<std::vector<std::string>> headers;
    // "auto" (the body's length), "none" (ended by the close), "chunked", or a number.
    std::string length = "auto";
    // Every "><" written as ">\n<" with the two characters "\n".
    bool escapeLineFeeds = false;
    // Bytes put after the envelope.
    std::string trailer;
};

// A change of one field of the peer's replies before the peer signs them:
// the message and field ("ii3.returnStatus"), and what becomes of the value:
// "set TEXT", "hex HEX", "add TEXT" (appended), "cut N" (its first N bytes),
// "flip N" (one bit of the byte at N, counted round the value).
struct FieldEdit {
    std::optional<std::int32_t> at;  // this exchange only; none: every one
    std::string message;
    std::string field;
    std::string how;
    std::string with;
};

struct RunPlan {
    const RunOperation* op = nullptr;
    PeerSetup setup;
    std::optional<std::string> localIndex;
    // The user's personal factor here, under this code (the peer keeps its
    // reference and asks for it in the extended use).
    std::optional<std::string> factorCode;
    // What the user types on the keyboard, entry by entry.
    std::vector<std::string> typed;
    WirePlan wire;
    // By exchange, counted from 0 over the whole input (the init first).
    std::map<std::int32_t, WirePlan> wireAt;
    std::vector<FieldEdit> edits;
    // The client takes the first variant without a key agreement, which it
    // refuses by default (its session key would go in the clear).
    bool plainSessionKey = false;
};

inline std::optional<Bytes> fromHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Bytes out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

inline std::optional<std::int32_t> numberIn(std::string_view text) {
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    std::int32_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One wire line ("status TEXT", "header NAME: VALUE", "length MODE", "escape", "trailer TEXT").
inline void applyWire(WirePlan& wire, std::string_view key, std::string_view value) {
    if (key == "status") {
        wire.statusLine = std::string(value);
    } else if (key == "header") {
        if (!wire.headers) {
            wire.headers.emplace();
        }
        wire.headers->emplace_back(value);
    } else if (key == "length") {
        wire.length = std::string(value);
    } else if (key == "escape") {
        wire.escapeLineFeeds = true;
    } else if (key == "trailer") {
        wire.trailer = std::string(value);
    }
}

inline void applyEdit(const FieldEdit& edit, Bytes& value) {
    if (edit.how == "set") {
        value = bytesOf(edit.with);
    } else if (edit.how == "hex") {
        if (auto bytes = fromHex(edit.with)) value = std::move(*bytes);
    } else if (edit.how == "add") {
        value.insert(value.end(), edit.with.begin(), edit.with.end());
    } else if (edit.how == "cut") {
        if (const auto n = numberIn(edit.with); n && static_cast<std::size_t>(*n) < value.size()) value.resize(static_cast<std::size_t>(*n));
    } else if (edit.how == "flip") {
        if (const auto n = numberIn(edit.with); n && !value.empty()) value[static_cast<std::size_t>(*n) % value.size()] ^= 0x01;
    }
}

// "edit MESSAGE.FIELD HOW [WITH]" (see FieldEdit).
inline std::optional<FieldEdit> editOf(std::optional<std::int32_t> at, std::string_view value) {
    const std::size_t dot = value.find('.');
    const std::size_t a = value.find(' ');
    if (dot == std::string_view::npos || a == std::string_view::npos || dot > a) {
        return std::nullopt;
    }
    const std::string_view rest = value.substr(a + 1);
    const std::size_t b = rest.find(' ');
    return FieldEdit{at, std::string(value.substr(0, dot)), std::string(value.substr(dot + 1, a - dot - 1)),
                     std::string(rest.substr(0, b)),
                     b == std::string_view::npos ? std::string() : std::string(rest.substr(b + 1))};
}

// The parameter lists of the peer's messages by the name a plan gives them.
inline std::vector<PeerParameter>* parameterList(PeerSetup& setup, std::string_view list) {
    if (list == "xu2") return &setup.xu2Parameters;
    if (list == "xuwr") return &setup.xuwrParameters;
    if (list == "aok") return &setup.aokParameters;
    if (list == "ie2") return &setup.ie2Parameters;
    if (list == "sx2") return &setup.sx2Parameters;
    if (list == "sx3") return &setup.sx3Parameters;
    if (list == "sxwr") return &setup.sxwrParameters;
    return nullptr;
}

// The keys: "op NAME" (first: it picks the operation and its default
// setup), "version N", "variant NAME", "changeto NAME", "agreement [TEXT]",
// "binding HEX", "r3 HEX", "aok|ii3|ri3|ic3 STATUS", "final [STATUS]",
// "return [TEXT]", "name TEXT", "method TEXT", "object [TEXT]", "waits N",
// "param LIST NAME [VALUE]", "localindex TEXT", "factor CODE", "type CODE",
// "http KEY VALUE" and "http@N KEY VALUE" (see applyWire), "edit ..." and
// "edit@N ..." (see FieldEdit), "plain" (see RunPlan). A final status "OK"
// ("final OK", or "final" alone, which takes the third message's status) is
// refused by a client of generation 6 or more, as no such server sends it.
inline void applyLine(RunPlan& plan, std::string_view line) {
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    const bool given = space != std::string_view::npos;
    PeerSetup& s = plan.setup;
    if (key == "op") {
        if ((plan.op = runOperation(value))) {
            // The init's confirmation names the replica factor's reference, as a
            // server of the current generation does (the manager then makes it).
            s = runSetup(*plan.op);
            s.nameReplicaFactorReference();
        }
    } else if (key == "version") {
        if (const auto n = numberIn(value)) s.outVersion = *n;
    } else if (key == "variant" || key == "changeto") {
        // The peer holds keys of the known variants only.
        const APTypeName variant = APTypeName::create(std::optional<std::string_view>(value));
        if (variant != APTypeName::AP_UNKNOWN) {
            (key == "variant" ? s.variant : s.changeVariant) = variant;
        }
    } else if (key == "agreement") {
        s.keyAgreement = given ? std::optional<std::string>(value) : std::nullopt;
    } else if (key == "binding") {
        s.bindingKey = fromHex(value);
    } else if (key == "r3") {
        s.r3Certificate = fromHex(value);
    } else if (key == "aok") {
        s.aokStatus = std::string(value);
    } else if (key == "ii3") {
        s.ii3Status = std::string(value);
    } else if (key == "ri3") {
        s.ri3Status = std::string(value);
    } else if (key == "ic3") {
        s.ic3Status = std::string(value);
    } else if (key == "final") {
        s.finalReturnStatus = given ? std::optional<std::string>(value) : std::nullopt;
    } else if (key == "return") {
        s.returnName = given ? std::optional<std::string>(value) : std::nullopt;
    } else if (key == "name") {
        s.runDisplayName = std::string(value);
    } else if (key == "method") {
        s.xuMethod = std::string(value);
    } else if (key == "object") {
        s.xuObjectName = given ? std::optional<std::string>(value) : std::nullopt;
    } else if (key == "waits") {
        if (const auto n = numberIn(value); n && *n <= 8) s.waitRounds = *n;
    } else if (key == "param") {
        const std::size_t a = value.find(' ');
        auto* list = parameterList(s, value.substr(0, a));
        if (list && a != std::string_view::npos && list->size() < 32) {
            const std::string_view rest = value.substr(a + 1);
            const std::size_t b = rest.find(' ');
            list->push_back({std::string(rest.substr(0, b)),
                             b == std::string_view::npos ? std::nullopt : OptBytes(bytesOf(rest.substr(b + 1))),
                             std::nullopt});
        }
    } else if (key == "plain") {
        plan.plainSessionKey = true;
    } else if (key == "localindex") {
        plan.localIndex = std::string(value);
    } else if (key == "factor") {
        plan.factorCode = std::string(value);
    } else if (key == "type") {
        if (plan.typed.size() < 16) plan.typed.emplace_back(value);
    } else if (key == "edit" || key.starts_with("edit@")) {
        std::optional<std::int32_t> at;
        if (key != "edit" && !(at = numberIn(key.substr(5)))) {
            return;
        }
        if (auto edit = editOf(at, value); edit && plan.edits.size() < 16) plan.edits.push_back(std::move(*edit));
    } else if (key == "http" || key.starts_with("http@")) {
        WirePlan* wire = &plan.wire;
        if (key != "http") {
            const auto n = numberIn(key.substr(5));
            if (!n || *n > 64) {
                return;
            }
            wire = &plan.wireAt.try_emplace(*n, plan.wire).first->second;
        }
        const std::size_t a = value.find(' ');
        applyWire(*wire, value.substr(0, a), a == std::string_view::npos ? std::string_view() : value.substr(a + 1));
    }
}

// A plan from the input's text; none when it names no operation.
inline std::optional<RunPlan> parsePlan(std::string_view text) {
    RunPlan plan;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        applyLine(plan, text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    if (!plan.op) {
        return std::nullopt;
    }
    return plan;
}


// One input's run over the wire.
class WireRun {
public:
    explicit WireRun(RunPlan plan) : plan_(std::move(plan)), client_(plan_.setup) {
        for (const std::string& code : plan_.typed) {
            io_->codes.push_back(bytesOf(code));
        }
        client_.io = io_;
        if (!plan_.edits.empty()) {
            client_.peer.setFieldHook([this](std::string_view message, std::string_view field, Bytes& value) {
                for (const FieldEdit& edit : plan_.edits) {
                    if ((!edit.at || *edit.at == answering_) && edit.message == message && edit.field == field) {
                        applyEdit(edit, value);
                    }
                }
            });
        }
        if (plan_.factorCode) {
            test::askForThePersonalFactor(client_.peer.setup(), factorInitSecret(), kFactorReference);
        }
        TransportSettings settings;
        settings.postTimeoutMillis = 10000;
        settings.probeTimeoutMillis = 10000;
        settings.simulatorCertificate = plan_.setup.r3Certificate;
        http_ = std::make_shared<HttpClient>(std::make_shared<const TransportSettings>(settings));
    }

    // The process-wide ports, the responder and the manager, once.
    static void install() {
        static const bool installed = [] {
            installRunPorts();
            VornLocalFactorMain::install();
            LoopbackHttp::instance().setHandler([](std::string_view line, const std::string& body) {
                return current() ? current()->reply(line, body) : std::string("HTTP/1.1 503 Idle\r\n\r\n");
            });
            return true;
        }();
        (void)installed;
    }

    static std::string url() { return LoopbackHttp::instance().base() + std::string(RefPath); }

    // True when the run reached its end: the init gave the identity an
    // operation needs, and the operation ran to its last message without a
    // refusal on either side.
    bool play() {
        current() = this;
        struct Done {
            ~Done() {
                current() = nullptr;
                VornCoreEngineSettings::ref.set(nullptr);
            }
        } done;
        if (plan_.plainSessionKey) {
            VornCoreEngineSettings settings;
            settings.allowPlainSessionKey = true;
            VornCoreEngineSettings::ref.set(std::make_shared<const VornCoreEngineSettings>(settings));
        }
        FuzzRandom::restart();
        const RunOperation& op = *plan_.op;
        if (op.needsIdentity && !run(VornPeer::Operation::INIT, false)) {
            return false;
        }
        if (plan_.factorCode) {
            holdFactor();
        }
        if (op.operation == VornPeer::Operation::RECHANGE) {
            // Four uses left: past the range in which it is simply used.
            client_.store->getMemory().front()->getSecurityProfile()->setValidityCount(4);
        }
        if (op.operation == VornPeer::Operation::SECONDARY) {
            return secondary();
        }
        const bool ended = run(op.operation, true);
        // A request with a local index is served on the device (the fix code
        // asks the identity's server on the way): no refusal on either side.
        return plan_.localIndex ? !client_.peer.clientStatus() && client_.peer.lastFailure().empty() : ended;
    }

    RunClient& client() { return client_; }
    std::int32_t exchanges() const { return exchanges_; }

private:
    static constexpr std::string_view RefPath = "/VUX/services/R3";
    static WireRun*& current() {
        static WireRun* run = nullptr;
        return run;
    }

    std::shared_ptr<VornSender> sender() const { return std::make_shared<VornSenderHttp>(url(), http_); }

    bool run(VornPeer::Operation operation, bool last) {
        client_.peer.expect(operation);
        VornCorePublic entry(0, VornCoreEnv(client_.store, client_.io));
        VornCoreInput input;
        input.setAuthId(Bytes{'a', 'u', 't', 'h', '-', '7'});
        input.setVuxUrl(url());
        input.setBindingKey(plan_.setup.bindingKey);
        if (last) {
            input.setLocalIndex(plan_.localIndex);
        }
        const VornCoreResult result = entry.start(sender(), input, VornInputType::VORN_INP_TYPE_QR_CODE);
        client_.key = result.getAuthKey();
        // The client's last word was no refusal, and an init left the identity.
        const bool agreed = client_.peer.completed() && !client_.peer.clientStatus();
        return operation == VornPeer::Operation::INIT ? agreed && client_.store->getMemory().size() == 1 : agreed;
    }

    // A secondary exchange on a nested run, as an object's step asks for one,
    // and the wait round that follows one that went through.
    bool secondary() {
        client_.peer.expect(VornPeer::Operation::SECONDARY);
        VornCore nested(0, VornCoreEnv(client_.store, client_.io), sender());
        try {
            const VornReturnCode code = nested.secondaryVuxCommunication(
                nullptr, url(), VornCoreChars::fromUtf8(std::string_view(client_.peer.setup().spid)), nullptr, 0,
                false, false);
            client_.key = nested.getSecAuthKey();
            if (code == VornReturnCode::VORN_RC_OK) {
                nested.secondaryVuxWaitServiceCall(url());
            }
        } catch (const Exception&) {
            return false;
        }
        return client_.peer.completed();
    }

    // The user's personal factor, made at this peer under the plan's code.
    void holdFactor() {
        const std::string& code = *plan_.factorCode;
        const OptBytes digest = VornCoreMath::getLocalFactorSecret(bytesOf(code), "SHA-256");
        if (!digest) {
            return;
        }
        auto memory = std::make_shared<VornLocalFactorMemRecord>();
        memory->getLFRecord().push_back(test::personalFactorAt(client_.peer.setup().spid, kFactorId, *digest,
                                                               factorInitSecret(), kFactorReference));
        client_.store->getLf().push_back(memory);
    }

    // On the responder's thread, while the client waits: the peer's answer
    // (drawn from the server's stream) written as the plan says.
    std::string reply(std::string_view line, const std::string& body) {
        const std::int32_t n = exchanges_++;
        answering_ = n;
        if (line.starts_with("HEAD ") || line.starts_with("GET ")) {
            return "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        }
        std::string text;
        try {
            FuzzRandom::As server(FuzzRandom::Side::SERVER);
            text = client_.peer.answerText(body);
        } catch (const std::exception&) {
            // A setup the peer cannot serve (no key of its own for it).
            return "HTTP/1.1 500 Peer failed\r\nContent-Length: 0\r\n\r\n";
        }
        const auto at = plan_.wireAt.find(n);
        const WirePlan& wire = at != plan_.wireAt.end() ? at->second : plan_.wire;
        if (wire.escapeLineFeeds) {
            std::string escaped;
            for (std::size_t i = 0; i < text.size(); ++i) {
                escaped.push_back(text[i]);
                if (text[i] == '>' && i + 1 < text.size() && text[i + 1] == '<') {
                    escaped += "\\n";
                }
            }
            text = std::move(escaped);
        }
        text += wire.trailer;
        std::string out = wire.statusLine.value_or("HTTP/1.1 200 OK") + "\r\n";
        if (wire.headers) {
            for (const auto& header : *wire.headers) {
                out += header + "\r\n";
            }
        } else {
            out += "Content-Type: application/soap+xml; charset=utf-8\r\n";
        }
        if (wire.length == "chunked") {
            out += "Transfer-Encoding: chunked\r\n\r\n";
            for (std::size_t i = 0; i < text.size(); i += 1000) {
                const std::string piece = text.substr(i, 1000);
                char size[16];
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                out += size + piece + "\r\n";
            }
            return out + "0\r\n\r\n";
        }
        if (wire.length == "auto") {
            out += "Content-Length: " + std::to_string(text.size()) + "\r\n";
        } else if (wire.length != "none") {
            out += "Content-Length: " + wire.length + "\r\n";
        }
        return out + "Connection: close\r\n\r\n" + text;
    }

    RunPlan plan_;
    RunClient client_;
    std::shared_ptr<KeyboardIO> io_ = std::make_shared<KeyboardIO>();
    std::shared_ptr<HttpClient> http_;
    std::int32_t exchanges_ = 0;
    // The exchange the peer answers now, for edits made at one.
    std::int32_t answering_ = -1;
};

}  // namespace vorn::fuzz
