// Writes the seeds of the targets that read what a server controls, from
// runs against the test peer: fuzz_run gets the plans of runs over the wire
// that reach their end (RunWireSeeds.h), fuzz_response one reply of each
// server message type (from each operation's run, played back from its
// replies at once, and kept only when the playback ends as the peer's run did), fuzz_objects the scripts of extended uses that
// the peer served, fuzz_identity the store's files after a run and a stored
// keyboard, fuzz_pictures a launch text's QR code as PNG and JPEG.
//
// Usage: vorn-fuzz-seeds CORPUS_DIR (the fuzz/corpus folder), or
// vorn-fuzz-seeds --check-run RUN_DIR: plays each of the run target's seeds
// and fails when one does not reach its end.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "IdentityRig.h"
#include "foundation/log/Log.h"
#include "foundation/log/PlatformLog.h"
#include "platform/log/StreamLogSink.h"
#include "ObjectsRig.h"
#include "RunRig.h"
#include "foundation/records/Serializer.h"
#include "gui/commands/ServerVar.h"
#include "gui/commands/ServerVars.h"
#include "localfactor/boards/PictureBoardModel.h"
#include "seeds/RunWireSeeds.h"
#include "seeds/SeedPictures.h"

namespace {

using namespace vorn;
using namespace vorn::fuzz;

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The store's identities as their stored text.
std::vector<std::string> identities(VornCoreStoreEnv& store) {
    std::vector<std::string> out;
    for (const auto& record : store.getMemory()) {
        out.push_back(Serializer::serialize(*record));
    }
    return out;
}

// The message types a reply carries, by the names of the body's parts.
std::vector<std::string> partsOf(const std::string& reply) {
    std::vector<std::string> out;
    const auto response = readReply(reply);
    if (!response) {
        return out;
    }
    struct Named {
        const char* name;
        bool present;
    };
    const Named parts[] = {
        {"ii1", response->getIi1() != nullptr}, {"ii2", response->getIi2() != nullptr},
        {"ii3", response->getIi3() != nullptr}, {"ri1", response->getRi1() != nullptr},
        {"ri2", response->getRi2() != nullptr}, {"ri3", response->getRi3() != nullptr},
        {"iu1", response->getIu1() != nullptr}, {"iu2", response->getIu2() != nullptr},
        {"ic1", response->getIc1() != nullptr}, {"ic2", response->getIc2() != nullptr},
        {"ic3", response->getIc3() != nullptr}, {"rc1", response->getRc1() != nullptr},
        {"ie1", response->getIe1() != nullptr}, {"ie2", response->getIe2() != nullptr},
        {"xu1", response->getXu1() != nullptr}, {"xu2", response->getXu2() != nullptr},
        {"xuwr", response->getXuwr() != nullptr}, {"sx1r", response->getSx1R() != nullptr},
        {"sx2r", response->getSx2R() != nullptr}, {"sx3r", response->getSx3R() != nullptr},
        {"sxwr", response->getSxwr() != nullptr}, {"aok", response->getAok() != nullptr},
        {"error", response->getErrorMessage() != nullptr},
    };
    for (const auto& part : parts) {
        if (part.present) {
            out.emplace_back(part.name);
        }
    }
    return out;
}

PeerParameter param(VornObjectParameter name, std::string_view value, std::optional<std::string_view> secondary = std::nullopt) {
    return PeerObjects::text(name, value, secondary);
}

// One script: its uses are played against the peer as the target plays
// them; `more` gives a use's parameters once the uses before it have run.
struct ScriptSeed {
    std::string name;
    std::vector<std::function<ObjectUse(VornPeer&)>> uses;
    std::vector<VornCoreBrowserVariable> variables;
    std::vector<std::string> codes = {};
    // The peer must have judged a factor value the user's code opened, and found it right.
    bool proves = false;
    // ... and found it wrong.
    bool disproves = false;
    // The user has a home server, and the uses must have asked it.
    bool home = false;
};

int writeObjectSeeds(const std::filesystem::path& dir) {
    using ObjMethod = VornObjectMethod;
    using ObjParam = VornObjectParameter;
    const auto method = [](ObjMethod m) { return std::string(*m.getValue()); };
    const auto use = [&](ObjMethod m, std::optional<std::string> object, std::vector<PeerParameter> xu2,
                         std::int32_t rounds = 1) {
        ObjectUse u;
        u.method = method(m);
        u.object = std::move(object);
        u.xu2 = std::move(xu2);
        u.rounds = rounds;
        return u;
    };
    const EOPTypeName mgmt(EOPTypeName::EOP_TYPE_0_VORN_MGMT), tpl(EOPTypeName::EOP_TYPE_2_TEMPLATE);
    ServerVars vars;
    ServerVar login;
    login.setName(std::string("login"));
    login.setValue(std::string("alice"));
    vars.getList().push_back(login);
    VornCoreBrowserVariable variable;
    variable.setVariableName(std::string("bank"));
    variable.setVariableValue(Serializer::serialize(vars));
    variable.setVerificationLevel(BrowserVariableVerificationLevel::NO_VUX_PROTECTION);
    VornCoreBrowserVariable oneFactor = variable;
    oneFactor.setVariableName(std::string("mail"));
    oneFactor.setVerificationLevel(BrowserVariableVerificationLevel::ONE_FACTOR_PROTECTION);

    std::vector<ScriptSeed> seeds;
    seeds.push_back({"crypto_keys",
                     {[&](VornPeer&) { return use(ObjMethod::VOM_INIT, "keys", PeerObjects::cryptoInit("keys", 2, 1024)); },
                      [&](VornPeer& peer) {
                          FuzzRandom::As server(FuzzRandom::Side::SERVER);
                          return use(ObjMethod::VOM_AUTHENTICATED_DECRYPT, "keys",
                                     peer.objects().cryptoDecrypt("keys", Bytes{'s', 'e', 'c', 'r', 'e', 't'}));
                      }},
                     {}});
    seeds.push_back({"browser_controls_and_variables",
                     {[&](VornPeer& peer) {
                         auto u = use(ObjMethod::VOM_INIT, "browser", peer.objects().browserInit("browser"));
                         u.aok = PeerObjects::browserControlPush(
                             "peer.example",
                             {{"{name=\"bank\",type=\"BROWSER\",url=\"https://bank.example\"}", "c-1", "https://bank.example"}},
                             "e-1");
                         return u;
                     }},
                     {variable, oneFactor}});
    seeds.push_back({"template_rights",
                     {[&](VornPeer&) {
                          return use(ObjMethod::VOM_INIT, "tpl",
                                     PeerObjects::request(tpl, "tpl", ObjMethod::VOM_INIT,
                                                          {param(ObjParam::VO_PROF_LF_LOCK_DELAY, "30"),
                                                           param(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"),
                                                           param(ObjParam::VO_PAR_WAITING_DELAY, "1")}));
                      },
                      [&](VornPeer&) {
                          return use(ObjMethod::VOM_SET_EXECUTE_RIGHT, "tpl",
                                     PeerObjects::request(tpl, "tpl", ObjMethod::VOM_SET_EXECUTE_RIGHT,
                                                          {param(ObjParam::VO_PAR_ACCESS_RIGHT, "other.example", "Read")}));
                      },
                      [&](VornPeer&) {
                          return use(ObjMethod::VOM_READ, "tpl",
                                     PeerObjects::request(tpl, "tpl", ObjMethod::VOM_READ, {param(ObjParam::VOMP_ALL, "")}));
                      }},
                     {}});
    // The user's personal factor, asked for and proved in a wait round and
    // verified by the factor manager at the acknowledgement, by a server of
    // the given generation; the server judges it.
    const auto askForThePersonalFactor = [&](std::int32_t version) {
        return [&, version](VornPeer& peer) {
            PeerSetup setup;
            setup.spid = peer.setup().spid;
            test::askForThePersonalFactor(setup, factorInitSecret(), kFactorReference);
            auto u = use(ObjMethod::VOM_VERIFY_LF, std::nullopt, setup.xu2Parameters);
            u.version = version;
            u.references = setup.factorReferences;
            return u;
        };
    };
    seeds.push_back({"management_verify_personal_factor", {askForThePersonalFactor(10)}, {}, {"1234"}, true});
    // Generation 7 verifies it in the factor manager's own step at the acknowledgement.
    seeds.push_back({"management_verify_on_ack", {askForThePersonalFactor(7)}, {}, {"1234"}, true});
    // A wrong code there: the server finds it wrong, and the new off-line reference goes.
    seeds.push_back({"management_verify_on_ack_wrong_code", {askForThePersonalFactor(7)}, {}, {"9999"}, false, true});
    // The primary side of a local link and the room a story opens, as far as
    // one installation goes: the room opened, then the server's wait answers.
    const std::vector<PeerParameter> linkSettings = {param(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"),
                                                     param(ObjParam::VO_PAR_WAITING_DELAY, "3"),
                                                     param(ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"),
                                                     param(ObjParam::VO_PROF_LOCAL_KEY_SIZE, "32"),
                                                     param(ObjParam::VO_PROF_NAME_ALGORITHM, "HmacSHA256"),
                                                     param(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8")};
    const std::vector<PeerParameter> roomSettings = {param(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"),
                                                     param(ObjParam::VO_PAR_WAITING_DELAY, "2"),
                                                     param(ObjParam::VO_PAR_STORY_KEY, "0"),
                                                     param(ObjParam::VO_PAR_STORY_KEY, "1"),
                                                     param(ObjParam::VO_PAR_STORY_KEYBOARD_SIZE_X, "2"),
                                                     param(ObjParam::VO_PAR_STORY_KEYBOARD_SIZE_Y, "1"),
                                                     param(ObjParam::VO_PAR_STORY_KEYBOARD_HMAC, "HmacSHA256"),
                                                     param(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"),
                                                     param(ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256")};
    const auto linkUse = [&](ObjMethod m, const std::vector<PeerParameter>& settings) {
        return [&, m, settings](VornPeer& peer) {
            std::vector<PeerParameter> xu2 = {param(ObjParam::VO_PAR_OBJECT_OWNER_NAME, peer.setup().spid),
                                              param(ObjParam::VO_PAR_OBJECT_TYPE, *mgmt.getValue())};
            xu2.insert(xu2.end(), settings.begin(), settings.end());
            return use(m, std::nullopt, xu2, 2);
        };
    };
    seeds.push_back({"local_link_primary", {linkUse(ObjMethod::VOM_VORN_LOCAL_LINK, linkSettings)}, {}});
    // The primary's side once the other installation entered its room: the
    // room's answer proves the secret, and the server names the roles.
    const auto joinedUse = [&](std::vector<PeerParameter> xuwr) {
        return [&, xuwr](VornPeer& peer) {
            auto u = linkUse(ObjMethod::VOM_VORN_LOCAL_LINK, linkSettings)(peer);
            u.enters = 1;
            u.rounds = 3;
            u.xuwr = xuwr;
            return u;
        };
    };
    seeds.push_back({"local_link_primary_joined", {joinedUse({param(ObjParam::VOMP_PRIMARY_REPLICA, "")})}, {}});
    seeds.push_back({"local_link_primary_joined_verifies",
                     {joinedUse({param(ObjParam::VOMP_SECONDARY_VERIFICATION, ""),
                                 param(ObjParam::VOMP_R_CONFIRMATION_ICON, "icon")})},
                     {},
                     {"1234"}});
    // Both sides of a local link: the primary opens the room and shows its
    // code; another installation scans it, gets an identity of its own in
    // place of the exchange's first step, takes the link's profile from the
    // server and proves the secret in the room; the server's answer to the
    // proof names its role.
    const auto scanUse = [&](std::vector<PeerParameter> sxwr, std::vector<PeerParameter> room,
                             std::string_view roomName = "HmacSHA256") {
        return [&, sxwr, room, roomName](VornPeer&) {
            ObjectUse u;
            u.method = std::string(ObjectsRun::kScan);
            u.rounds = 2;
            u.sx3 = {param(ObjParam::VO_PAR_OBJECT_TYPE, *mgmt.getValue()),
                     param(ObjParam::VO_PAR_ACTION, method(ObjMethod::VOM_VORN_LOCAL_LINK)),
                     param(ObjParam::VO_PROF_HASH_ALGORITHM, "SHA-256"),
                     param(ObjParam::VO_PAR_WAITING_DELAY, "1"),
                     param(ObjParam::VO_PROF_NAME_ALGORITHM, roomName),
                     param(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8")};
            u.sxwr = sxwr;
            u.room = room;
            return u;
        };
    };
    const auto linkPair = [&](std::string name, std::vector<PeerParameter> sxwr, std::vector<PeerParameter> room,
                              std::string_view roomName = "HmacSHA256") {
        seeds.push_back({std::move(name),
                         {linkUse(ObjMethod::VOM_VORN_LOCAL_LINK, linkSettings), scanUse(sxwr, room, roomName)},
                         {},
                         {"1234"}});
    };
    const PeerParameter ok = param(ObjParam::VOMP_R_STATUS, "OK");
    const std::vector<PeerParameter> confirmed = {param(ObjParam::VOMP_R_STATUS, "MRR"),
                                                  param(ObjParam::VOMP_R_CONFIRMATION_ICON, "icon")};
    // The server names the scanning side the primary of the replica pair.
    linkPair("local_link_secondary", {ok, param(ObjParam::VOMP_PRIMARY_REPLICA, "")}, confirmed);
    // ... the secondary, which confirms the room's picture.
    linkPair("local_link_secondary_replica", {ok, param(ObjParam::VOMP_SECONDARY_REPLICA, "")}, confirmed);
    // ... the side whose code verifies the link, or the other's.
    linkPair("local_link_secondary_verifies",
             {ok, param(ObjParam::VOMP_SECONDARY_VERIFICATION, ""), param(ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR, "")},
             confirmed);
    linkPair("local_link_primary_verifies", {ok, param(ObjParam::VOMP_PRIMARY_VERIFICATION, "")}, confirmed);
    // No role: the link ends as it went through.
    linkPair("local_link_secondary_no_role", {ok}, {});
    // The server sends the link to the user's home server, here itself.
    linkPair("local_link_secondary_redirected",
             {param(ObjParam::VOMP_R_STATUS, "RHM"),
              param(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID, "peer.example", std::string_view(kRunUrl))},
             {});
    // The room breaks the link off after the proof.
    linkPair("local_link_secondary_broken", {ok, param(ObjParam::VOMP_PRIMARY_REPLICA, "")},
             {param(ObjParam::VOMP_R_STATUS, "KO"), param(ObjParam::VOMP_BREAK_REPLICA, "")});
    // The server's wait answers of a local link carry a map update for the
    // user's identity at a server, which the client hands on to that server.
    seeds.push_back({"management_maps",
                     {[&](VornPeer& peer) {
                         auto u = linkUse(ObjMethod::VOM_VORN_LOCAL_LINK, linkSettings)(peer);
                         u.xuwr = {param(ObjParam::VO_PAR_ACTION, *VornObjectMethod(ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP).getValue()),
                                   param(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, peer.setup().spid),
                                   param(ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "vorn-1"),
                                   param(ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, "signed-map")};
                         return u;
                     }},
                     {}});
    seeds.push_back(
        {"meeting_room_create", {linkUse(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY, roomSettings)}, {}, {"story-01"}});
    // The entering side of a meeting room: the user enters the story the
    // other installation showed; no other side joins the room, so the
    // server's wait answers keep the client until the run's deadline.
    std::vector<PeerParameter> enterSettings = roomSettings;
    enterSettings[1] = param(ObjParam::VO_PAR_WAITING_DELAY, "5000");
    seeds.push_back(
        {"meeting_room_enter", {linkUse(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY, enterSettings)}, {}, {"story-01"}});
    // The server erases the identity in place of the use's next step, with parameters of its own.
    seeds.push_back({"erase_instead",
                     {[&](VornPeer&) {
                         auto u = use(ObjMethod::VOM_INIT, "tpl",
                                      PeerObjects::request(tpl, "tpl", ObjMethod::VOM_INIT,
                                                           {param(ObjParam::VO_PAR_WAITING_MESSAGE, "XW")}));
                         u.erase = {param(ObjParam::VOMP_R_STATUS, "OK")};
                         return u;
                     }},
                     {}});
    seeds.push_back({"management_verify_waits",
                     {[&](VornPeer&) {
                         return use(ObjMethod::VOM_VERIFY_LF, std::nullopt,
                                    {{std::string(*ObjParam(ObjParam::VO_PAR_OBJECT_OWNER_NAME).getValue()) + "@@@0",
                                      Bytes{'p', 'e', 'e', 'r', '.', 'e', 'x', 'a', 'm', 'p', 'l', 'e'}, std::nullopt},
                                     {std::string(*ObjParam(ObjParam::VO_PAR_WAITING_DELAY).getValue()) + "@@@0", Bytes{'1'},
                                      std::nullopt}},
                                    3);
                     }},
                     {}});

    // The server asks to link the identity with the user's identity at a
    // server it names (here its own), and answers the nested exchange.
    seeds.push_back({"identity_link",
                     {[&](VornPeer& peer) {
                         return use(ObjMethod::VOM_IDENTITY_LINK, std::nullopt,
                                    {param(ObjParam::VO_PAR_OBJECT_OWNER_NAME, peer.setup().spid),
                                     param(ObjParam::VO_PAR_OBJECT_TYPE, *mgmt.getValue()),
                                     param(ObjParam::VOMP_REMOTE_VUX, peer.setup().spid),
                                     param(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"),
                                     param(ObjParam::VO_PAR_WAITING_DELAY, "1")});
                     }},
                     {}});
    // The same with a home server, which gives the list of the servers'
    // replicas and the maps of the servers named.
    seeds.push_back({"identity_link_home",
                     {[&](VornPeer& peer) {
                         auto u = use(ObjMethod::VOM_IDENTITY_LINK, std::nullopt,
                                      {param(ObjParam::VO_PAR_OBJECT_OWNER_NAME, peer.setup().spid),
                                       param(ObjParam::VO_PAR_OBJECT_TYPE, *mgmt.getValue()),
                                       param(ObjParam::VOMP_REMOTE_VUX, peer.setup().spid),
                                       param(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"),
                                       param(ObjParam::VO_PAR_WAITING_DELAY, "1")});
                         u.hsx3 = {param(ObjParam::VOMP_R_STATUS, "OK"),
                                   param(ObjParam::VOMP_REPLICA_REMOTE_VUX, "other.example",
                                         std::string_view("https://other.example/VUX/services/R3")),
                                   param(ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "vorn-1"),
                                   param(ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, "signed-map")};
                         return u;
                     }},
                     {},
                     {},
                     false,
                     false,
                     true});
    // The user removes the server after entering the personal code; the
    // server hears it in a nested exchange and answers it. With a home
    // server, the server's map there goes too.
    const auto removal = [&](bool home) {
        return [&, home](VornPeer&) {
            ObjectUse u;
            u.method = std::string(ObjectsRun::kRemove);
            // The server judges the code the user entered against its reference.
            u.references = {{AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, kFactorReference, factorInitSecret()}};
            u.sx3 = {param(ObjParam::VOMP_R_STATUS, "OK")};
            if (home) {
                u.hsx3 = {param(ObjParam::VOMP_R_STATUS, "OK")};
            }
            return u;
        };
    };
    seeds.push_back({"server_removal", {removal(false)}, {}, {"1234"}});
    seeds.push_back({"server_removal_home", {removal(true)}, {}, {"1234"}, false, false, true});
    // A fix code for the server's address: the nested exchange, then its
    // wait answer with the address to open.
    seeds.push_back({"fix_code",
                     {[&](VornPeer&) {
                         ObjectUse u;
                         u.method = std::string(ObjectsRun::kFixCode);
                         u.sxwr = {param(ObjParam::VOMP_R_STATUS, "OK"),
                                   param(ObjParam::VOMP_R_RETURN_URI, "https://peer.example/fixed")};
                         return u;
                     }},
                     {}});

    ObjectsRun::install();
    const SharedInit* init = SharedInit::get();
    if (init == nullptr) {
        std::printf("objects: no identity\n");
        return 1;
    }
    int failed = 0;
    for (const auto& seed : seeds) {
        ObjectScript script;
        for (const auto& code : seed.codes) {
            script.codes.emplace_back(code.begin(), code.end());
        }
        script.home = seed.home;
        ObjectsRun input(*init, script);
        std::string text = seed.home ? "home on\n" : "";
        for (const auto& code : script.codes) {
            text += "code " + escapeValue(code) + "\n";
        }
        bool refused = false;
        for (const auto& make : seed.uses) {
            ObjectUse u;
            try {
                u = make(input.client.peer);
            } catch (const std::exception& error) {
                std::printf("objects %s: %s\n", seed.name.c_str(), error.what());
                refused = true;
                break;
            }
            text += scriptText(u);
            // A run the request cap cut short did not reach its end either.
            const bool completed = input.play(u) && input.requests <= ObjectsRun::kMaxRequests;
            std::printf("objects %s %s, %d requests: %s\n", seed.name.c_str(), u.method.c_str(), input.requests,
                        completed ? "completed"
                                  : ("refused: " + input.client.peer.lastFailure() + " " +
                                     input.client.peer.clientStatus().value_or(""))
                                        .c_str());
            // A seed that stops short of its end seeds only the refusal.
            refused = refused || !completed;
        }
        if (seed.proves || seed.disproves) {
            const auto& verdicts = input.client.peer.factorVerdicts();
            const bool judged = !verdicts.empty();
            const bool proved = judged && verdicts.back().proved;
            std::printf("objects %s: %zu factor verdicts, the last %s\n", seed.name.c_str(), verdicts.size(),
                        proved ? "proved" : "not proved");
            refused = refused || !judged || proved != seed.proves;
        }
        if (seed.home) {
            const bool asked = input.home.completed();
            std::printf("objects %s: the home server %s\n", seed.name.c_str(), asked ? "answered" : "was not asked");
            refused = refused || !asked;
        }
        if (refused) {
            ++failed;
            continue;
        }
        for (const auto& v : seed.variables) {
            text += "var " + v.getVariableName().value_or("") + " " +
                    std::string(v.getVerificationLevel().getValue()) + "=" +
                    escapeValue(Bytes(v.getVariableValue()->begin(), v.getVariableValue()->end())) + "\n";
        }
        write(dir / seed.name, text);
    }
    return failed;
}

// The store's files after an init and an extended use that left browser
// controls, and a keyboard of the system pictures stored beside them.
void writeIdentitySeeds(const std::filesystem::path& dir) {
    FuzzRandom::restart();
    auto storage = std::make_shared<MemoryStorage>();
    IdentityStart start(storage);
    start.store->switchOn();
    VornPeer peer{honestSetup()};
    peer.expect(VornPeer::Operation::INIT);
    VornCorePublic entry(0, VornCoreEnv(start.store, start.io));
    VornCoreInput input;
    input.setAuthId(Bytes{'a', 'u', 't', 'h', '-', '7'});
    input.setVuxUrl(std::string(kRunUrl));
    entry.start(peerSender(peer), input, VornInputType::VORN_INP_TYPE_QR_CODE);
    // The store is written at the run's end, as the login processor writes it.
    const std::int32_t saved = start.store->syncStore();
    PictureBoardModel board(start.pictures, 16, start.disc);
    board.create(std::string(kBoardId));
    board.storeBoard();
    const auto files = identityFiles();
    const auto read = [&](const std::string& name) {
        const Bytes bytes = storage->exists(name) ? storage->read(name) : Bytes();
        return std::string(bytes.begin(), bytes.end());
    };
    // Byte 0 picks the first file: the main file, then the copy, the list, the board and its picture.
    std::string all(1, '\0');
    for (std::size_t i = 0; i < files.size(); ++i) {
        all += (i ? "\n--\n" : "") + read(files[i]);
    }
    write(dir / "store_and_board", all);
    // The copy alone, as after a main file that was lost.
    write(dir / "copy_only", std::string(1, '\1') + read(files[1]));
    // The main file as the older version wrote it, which a load migrates, and
    // the copy edited after it was sealed, as the main file: fuzz_identity
    // seals both anew.
    const auto edited = [](std::string text, std::string_view from, std::string_view to) {
        const std::size_t at = text.find(from);
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    write(dir / "older_version",
          std::string(1, '\0') + edited(edited(read(files[0]), "{version=\"4.0\"", "{version=\"3.1_NONE\""),
                                         "memVersion=\"4.0\"", "memVersion=\"3.1_NONE\""));
    write(dir / "edited_body",
          std::string(1, '\0') + edited(read(files[1]), "vornName=\"My phone\"", "vornName=\"Second phone\""));
    std::printf("identity: %zu identities, saved %d, peer %s\n", start.store->getMemory().size(), saved,
                peer.completed() ? "completed" : "refused");
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check-run";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR | --check-run RUN_DIR\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (std::getenv("DEBUG_LOG")) {
        LogSink::ref.set(std::make_shared<StreamLogSink>());
        Log::setImpl(std::make_shared<PlatformLog>());
        Log::setDebug(true);
    }
    if (check) {
        return checkRunSeeds(argv[2]) == 0 ? 0 : 1;
    }
    const std::filesystem::path corpus = argv[1];
    installRunPorts();
    std::map<std::string, std::string> byType;
    int failed = 0;
    for (const auto& op : kRunOperations) {
        std::vector<std::string> replies;
        FuzzRandom::restart();
        RunClient recorded(runSetup(op));
        const bool held = recorded.play(op, peerSender(recorded.peer, &replies, recorded.url()));
        const bool completed = held && recorded.peer.completed();
        // The same run played back from the replies.
        std::vector<std::string_view> views(replies.begin(), replies.end());
        FuzzRandom::restart();
        RunClient played(runSetup(op));
        played.play(op, scriptSender(views, played.url()));
        const bool same = identities(*played.store) == identities(*recorded.store) &&
                          played.io->finished == recorded.io->finished && played.key == recorded.key;
        std::printf("%-10s replies %zu, wait rounds %d, peer %s%s, playback %s\n", std::string(op.name).c_str(),
                    replies.size(), recorded.peer.waitRounds(),
                    completed ? "completed" : "refused: ", completed ? "" : recorded.peer.lastFailure().c_str(),
                    same ? "the same" : "differs");
        if (!completed) {
            std::printf("  client status %s, finished %zu, warnings %zu\n", recorded.peer.clientStatus().value_or("-").c_str(),
                        recorded.io->finished.size(), recorded.io->warnings.size());
            for (const auto& code : recorded.io->finished) {
                std::printf("  finished %s\n", std::string(VornCoreMessageCode(code).getValue().value_or("?")).c_str());
            }
            std::printf("  last reply: %.600s\n", replies.empty() ? "" : replies.back().c_str());
        }
        if (!same) {
            std::printf("  identities %zu / %zu, keys %d / %d equal %d\n", played.store->getMemory().size(),
                        recorded.store->getMemory().size(), played.key.has_value(), recorded.key.has_value(),
                        played.key == recorded.key);
        }
        if (!completed || !same) {
            ++failed;
            continue;
        }
        for (const auto& reply : replies) {
            for (const auto& type : partsOf(reply)) {
                byType.emplace(type, reply);
            }
        }
    }
    // A server that refuses at once: its error message.
    {
        PeerSetup setup;
        setup.refuseWith = "LI";
        std::vector<std::string> replies;
        FuzzRandom::restart();
        RunClient refused(setup);
        refused.peer.expect(VornPeer::Operation::INIT);
        refused.run(peerSender(refused.peer, &replies));
        for (const auto& reply : replies) {
            for (const auto& type : partsOf(reply)) {
                byType.emplace(type, reply);
            }
        }
    }
    for (const auto& [type, reply] : byType) {
        write(corpus / "response" / (type + ".xml"), reply);
    }
    std::printf("%zu message types\n", byType.size());
    failed += writeRunSeeds(corpus / "run");
    // The objects' seeds run over their own scripted factors.
    VornCoreLocalFactorPort::ref.set(nullptr);
    failed += writeObjectSeeds(corpus / "objects");
    writeIdentitySeeds(corpus / "identity");
    writePictureSeeds(corpus / "pictures");
    return failed == 0 ? 0 : 1;
}
