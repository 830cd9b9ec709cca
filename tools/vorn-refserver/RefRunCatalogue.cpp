// RefRunCatalogue: the rows of the runs the control path starts, and what each prepares.
#include "RefRunCatalogue.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

#include "PeerIdentity.h"
#include "PeerObjects.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {

namespace {

using ObjParam = VornObjectParameter;
using ObjMethod = VornObjectMethod;
using Op = VornPeer::Operation;

std::string wire(ObjMethod method) { return std::string(*method.getValue()); }

// A whole number of the query in [low, high]; the fallback when absent, none when it does not fit.
std::optional<std::int32_t> number(const RefRunCatalogue::Values& values, std::string_view name, std::int32_t fallback,
                                   std::int32_t low, std::int32_t high) {
    const auto found = values.find(name);
    if (found == values.end()) {
        return fallback;
    }
    try {
        std::size_t used = 0;
        const long value = std::stol(found->second, &used);
        if (used != found->second.size() || value < low || value > high) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The management object's request naming this server, then the further parameters.
std::vector<PeerParameter> managementRequest(const PeerSetup& setup, std::vector<PeerParameter> more) {
    const std::string type(*EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue());
    std::vector<PeerParameter> out = {PeerObjects::text(ObjParam::VO_PAR_OBJECT_OWNER_NAME, setup.spid),
                                      PeerObjects::text(ObjParam::VO_PAR_OBJECT_TYPE, type)};
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return out;
}

// The server asks for the personal code, kept under its reference id, and
// waits `delay` ms before each of `rounds` wait rounds.
void askForThePersonalCode(PeerSetup& setup, ObjMethod method, std::int32_t rounds, std::int32_t delay,
                           std::vector<PeerParameter> more = {}) {
    const std::string reference = std::to_string(RefRunCatalogue::PERSONAL_CODE_REFERENCE);
    more.insert(more.begin(), {PeerObjects::text(ObjParam::VOMP_USE_PERSONAL_FACTOR, ""),
                               PeerObjects::text(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID, reference, reference),
                               PeerObjects::text(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"),
                               PeerObjects::text(ObjParam::VO_PAR_WAITING_DELAY, std::to_string(delay))});
    setup.xuMethod = wire(method);
    setup.xu2Parameters = managementRequest(setup, std::move(more));
    setup.waitRounds = rounds;
    setup.waitStatusInAnswer = rounds > 1;
    // A code the client makes in the run is kept from then on.
    setup.learnPersonalFactor = RefRunCatalogue::PERSONAL_CODE_REFERENCE;
}

// A run the user starts in the program, with no launch of the server's: no
// binding key of its own.
bool userStarted(RefRunCatalogue::Context& context, std::optional<Op> operation) {
    if (operation) {
        context.peer.expect(*operation);
    }
    context.peer.setup().bindingKey.reset();
    return true;
}

// uses=N: the identity the run makes is valid for N uses (0, the default:
// without a limit); name=TEXT: the server's name in this run's replies, as
// the bytes given (%FF makes one that is no UTF-8).
bool validFor(RefRunCatalogue::Context& context, Op operation) {
    const auto uses = number(context.values, "uses", 0, 0, 1000000);
    const auto name = context.values.find("name");
    if (!uses || (name != context.values.end() && (name->second.empty() || name->second.size() > 200))) {
        return false;
    }
    context.peer.setup().validityCount = *uses > 0 ? std::optional<std::int32_t>(*uses) : std::nullopt;
    if (name != context.values.end()) {
        context.peer.setup().runDisplayName = name->second;
    }
    context.peer.expect(operation);
    return true;
}

// refuse=CODE: the server refuses the client's first reply of the change
// with that status (two to four capitals, "ERR" say).
bool changed(RefRunCatalogue::Context& context, Op operation) {
    const auto refusal = context.values.find("refuse");
    if (refusal != context.values.end()) {
        const std::string& code = refusal->second;
        const bool capitals = std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (code.size() < 2 || code.size() > 4 || !capitals) {
            return false;
        }
        context.peer.setup().refuseChangeWith = code;
    }
    context.peer.expect(operation);
    return true;
}

// how=reinit (the default): the server holds another identity under the
// user's name, as a re-init it applied alone leaves it; how=change: it holds
// the identity with another anti-copy history, as a change committed on its
// side alone does. Either way the identity the client holds is refused from
// then on; nothing is prepared while the server holds no live identity.
bool movedOn(RefRunCatalogue::Context& context) {
    const auto how = context.values.find("how");
    const std::string kind = how == context.values.end() ? std::string("reinit") : how->second;
    if (kind != "reinit" && kind != "change") {
        return false;
    }
    std::vector<PeerIdentity> identities = context.peer.identities();
    bool moved = false;
    for (PeerIdentity& identity : identities) {
        if (identity.erased || identity.removed || identity.uid.empty()) {
            continue;
        }
        if (kind == "reinit") {
            identity.uid.back() ^= 0x5A;
            moved = true;
        }
        for (Bytes& value : identity.anticopy) {
            if (kind == "change" && !value.empty()) {
                value.front() ^= 0x5A;
                moved = true;
            }
        }
    }
    if (!moved) {
        return false;
    }
    context.peer.adoptIdentities(std::move(identities));
    // No run of the client's goes with it.
    context.peer.setup().bindingKey.reset();
    return true;
}

std::vector<RefRunCatalogue::Row> builtIn() {
    using Row = RefRunCatalogue::Row;
    using Context = RefRunCatalogue::Context;
    const auto plain = [](std::string name, std::string summary, Op operation) {
        return Row{std::move(name), std::move(summary), [operation](Context& c) {
                       c.peer.expect(operation);
                       return true;
                   }};
    };
    return {
        Row{"init",
            "a new identity at this server; uses=N: valid for N uses (unlimited), so that a re-change renews it; "
            "name=TEXT: the server's name in this run (bytes as given)",
            [](Context& c) { return validFor(c, Op::INIT); }},
        Row{"init-pin",
            "a new identity (unless the user has one here), then a new personal code on the picture keyboard "
            "(entered twice); "
            "lock=S seconds after bundle=N wrong codes (600, 3)",
            [](Context& c) {
                const auto lock = number(c.values, "lock", 600, 1, 864000);
                const auto bundle = number(c.values, "bundle", 3, 1, 20);
                if (!lock || !bundle) {
                    return false;
                }
                PeerSetup& setup = c.peer.setup();
                askForThePersonalCode(setup, ObjMethod::VOM_INIT, 1, 1,
                                      {PeerObjects::text(ObjParam::VO_PROF_LF_LOCK_DELAY, std::to_string(*lock)),
                                       PeerObjects::text(ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT, std::to_string(*bundle))});
                // The client holds no identity here yet: the init comes in place of the extended use's next step.
                setup.initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
                setup.initOnlyWithoutIdentity = true;
                c.peer.expect(Op::EXUSE);
                return true;
            }},
        plain("open", "a sign-in with the identity", Op::OPEN),
        Row{"open-pin", "a sign-in that asks for the personal code, judged by this server",
            [](Context& c) {
                askForThePersonalCode(c.peer.setup(), ObjMethod::VOM_VERIFY_LF, 1, 1);
                c.peer.expect(Op::EXUSE);
                return true;
            }},
        Row{"reinit",
            "the identity made anew under the same name; uses=N as for init, for an installation that holds one here",
            [](Context& c) { return validFor(c, Op::REINIT); }},
        Row{"change", "the identity's keys changed; refuse=CODE: the server refuses the change with that status",
            [](Context& c) { return changed(c, Op::CHANGE); }},
        Row{"rechange",
            "the identity's keys changed again, the earlier change's keys proved (an identity near the end of its "
            "uses: the client keeps a valid one); refuse=CODE as for change",
            [](Context& c) { return changed(c, Op::RECHANGE); }},
        Row{"erase", "the identity erased here, ending on a page that says so; its next open is refused",
            [](Context& c) {
                if (c.erasedPage) {
                    c.peer.setup().returnName = c.erasedPage;
                }
                c.peer.expect(Op::ERASE);
                return true;
            }},
        Row{"exuse",
            "an extended use that asks for the personal code and keeps the client waiting rounds=N wait "
            "rounds (3), delay=MS between them (1000)",
            [](Context& c) {
                const auto rounds = number(c.values, "rounds", 3, 1, 20);
                const auto delay = number(c.values, "delay", 1000, 0, 10000);
                if (!rounds || !delay) {
                    return false;
                }
                askForThePersonalCode(c.peer.setup(), ObjMethod::VOM_VERIFY_LF, *rounds, *delay);
                c.peer.expect(Op::EXUSE);
                return true;
            }},
        Row{"identity-link",
            "the identity linked to the user's identity at a second server, remote=SPID (the second server "
            "that --second-server starts)",
            [](Context& c) {
                const auto named = c.values.find("remote");
                const std::optional<std::string> remote =
                    named != c.values.end() ? std::optional<std::string>(named->second) : c.secondSpid;
                if (!remote || remote->empty()) {
                    return false;
                }
                PeerSetup& setup = c.peer.setup();
                setup.xuMethod = wire(ObjMethod::VOM_IDENTITY_LINK);
                setup.xu2Parameters = managementRequest(setup, {PeerObjects::text(ObjParam::VOMP_REMOTE_VUX, *remote)});
                c.peer.expect(Op::EXUSE);
                if (c.second && remote == c.secondSpid) {
                    // The second server answers the secondary exchange with its signed server-map update.
                    c.second([remote = *remote](VornPeer& second) {
                        PeerSetup& target = second.setup();
                        target.sx3Parameters = {
                            PeerObjects::text(ObjParam::VO_PAR_ACTION, wire(ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP)),
                            PeerObjects::text(ObjParam::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, remote),
                            PeerObjects::text(ObjParam::VOMP_SYNC_VORN_MAP_IL_VID, "il-1"),
                            PeerObjects::text(ObjParam::VOMP_SYNC_USER_REFERENCE_ID, "user-1"),
                            PeerObjects::text(ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, "reference-map")};
                        // A secondary exchange has no binding of its own.
                        target.bindingKey.reset();
                    });
                }
                return true;
            }},
        Row{"move-on",
            "the server moves on from the identity the user holds here: how=reinit (another identity under the "
            "name, as a re-init applied at the server alone) or how=change (another anti-copy history, as a "
            "change committed at the server alone); every later open is refused, the way back is the removal "
            "of this server in the program (Settings, Servers) and a new init",
            [](Context& c) { return movedOn(c); }},
        Row{"remove", "the removal of this server, started by the user in the program (Settings, Servers)",
            [](Context& c) { return userStarted(c, std::nullopt); }},
        Row{"recover", "the recovery of the personal code, started by the user in the program (Settings)",
            [](Context& c) { return userStarted(c, std::nullopt); }},
        Row{"change-pin", "the change of the personal code, started by the user in the program (Settings)",
            [](Context& c) { return userStarted(c, std::nullopt); }},
        Row{"otp", "an off-line login shown as a one-time password, started by the user in the program (Settings, Servers)",
            [](Context& c) { return userStarted(c, Op::OPEN); }},
    };
}

std::mutex& addedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<RefRunCatalogue::Row>& added() {
    static std::vector<RefRunCatalogue::Row> rows;
    return rows;
}

}  // namespace

std::vector<RefRunCatalogue::Row> RefRunCatalogue::rows() {
    std::vector<Row> out = builtIn();
    std::lock_guard lock(addedMutex());
    out.insert(out.end(), added().begin(), added().end());
    return out;
}

std::optional<RefRunCatalogue::Row> RefRunCatalogue::find(std::string_view name) {
    for (auto& row : rows()) {
        if (row.name == name) {
            return std::move(row);
        }
    }
    return std::nullopt;
}

void RefRunCatalogue::add(Row row) {
    std::lock_guard lock(addedMutex());
    added().push_back(std::move(row));
}

void RefRunCatalogue::endRun(PeerSetup& setup) {
    const PeerSetup fresh;
    setup.xuMethod = fresh.xuMethod;
    setup.xuObjectName = fresh.xuObjectName;
    setup.xu2Parameters.clear();
    setup.waitRounds = fresh.waitRounds;
    setup.waitStatusInAnswer = fresh.waitStatusInAnswer;
    setup.xuwrParameters.clear();
    setup.xuwrVectors.clear();
    setup.learnPersonalFactor.reset();
    setup.ie2Parameters.clear();
    setup.sx2Parameters.clear();
    setup.sx3Parameters.clear();
    setup.sxwrParameters.clear();
    setup.initInsteadOfNext = PeerSetup::InitInstead::NEVER;
    setup.initOnlyWithoutIdentity = false;
    setup.eraseInsteadOfNext = false;
    setup.validityCount.reset();
    setup.runDisplayName.reset();
    setup.refuseChangeWith.reset();
}

}  // namespace vorn
