/*
 * Checks what a run does with the user's other servers: removing identities there, the fixCodeQr
 * exchanges, passing on server lists and maps, and keeping the home server up to date. A test
 * stores identities and queues scripts for their URLs, calls the management object or the object
 * layer, and then reads the recorded calls, the store, the outputs and the logs. Several scripts
 * queued for one URL are used in the order they were added. Cases that share a test must reset the
 * run or the store between them, because counts and remembered events would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ObjectRunFixture.h"
#include "core/run/VornCoreInput.h"
#include "protocol/messages/parts/LocalParameterType.h"

namespace vorn::test {
namespace {

using namespace shorthand;

// Provides the source identity to the tests that write or synchronise maps. After fresh() it has
// to be taken again, as the tests below do before they pass it on.
class ServersTest : public ObjectRunFixture {
protected:
    ServersTest() { source = runIdentity(); }
    std::shared_ptr<VornCoreIdRecord> source;
};

// ------------------------------------------------------------------ removal

// A removal reported twice makes one nested run; one that failed makes a
// second run when it is reported again, and only a done removal is remembered.
TEST_F(ServersTest, RemovalOnceAndRetriedAfterAFailure) {
    auto removed = identity("sp.a", kA);
    // The order of the two scripts makes the scenario: the first removal meets a failing server
    // and the second meets one that accepts it.
    server(kA, NestedScript::failing());
    server(kA, NestedScript().returns(RetCode::VORN_RC_OK));
    // The event and the time stamp together identify a removal. All calls use this event, so the
    // stamp alone tells 1700 from 1800 at the end.
    const OptChars event = chars("remove-1");
    try {
        mgmt().doOneVuxRemove(engine(), *removed, 1700, event, false);
        // Reaching this line means that no exception came. The failure must not be swallowed,
        // since the caller would then take the identity for removed.
        ADD_FAILURE() << "the failed run must reach the caller";
    } catch (const NetworkOperationException& error) {
        EXPECT_TRUE(error.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    // After the failure neither the event nor the clean-up of the factor references may have
    // happened. A remembered event would make the retry below return without contacting the
    // server.
    EXPECT_TRUE(world.store->getEvent().empty());
    EXPECT_FALSE(logged("removeTheVuxLfs sp.a"));

    mgmt().doOneVuxRemove(engine(), *removed, 1700, event, false);
    mgmt().doOneVuxRemove(engine(), *removed, 1700, event, false);
    // Three calls with the same stamp and event make two exchanges: the failed one and the retry.
    // The third call finds the remembered event and sends nothing.
    EXPECT_EQ(world.exchanges().size(), 2u);
    ASSERT_EQ(world.store->getEvent().size(), 1u);
    EXPECT_EQ(world.store->getEvent()[0]->getSpid(), removed->getSpid());
    EXPECT_TRUE(logged("removeTheVuxLfs sp.a"));

    const auto exchanges = world.exchanges();
    // Index 1 is the successful retry; index 0 is the attempt that failed.
    const auto& call = exchanges[1];
    EXPECT_EQ(call.url, kA);
    EXPECT_EQ(call.mode, 0);
    EXPECT_TRUE(call.communication);
    ASSERT_EQ(call.sent.size(), 1u);
    EXPECT_EQ(names(call.sent[0]),
              (std::vector<std::string>{"VoPar##ObjectType", "VoPar##Method", "RemoveVux##TargetVuxId"}));
    EXPECT_EQ(text(call.sent[0].getCharActionParameter(ObjParam::VO_PAR_ACTION)), "Execute##VuxRemove");
    // The removed server's URL goes along as the secondary value of its id, so the receiver can
    // tell which server is meant.
    EXPECT_EQ(text(call.sent[0].getCharActionSecondaryParameter(ObjParam::VOMP_SYNC_REMOVED_VUX_ID)), kA);
    EXPECT_TRUE(engine().myRevocation);

    // The same event with another time stamp is another removal.
    mgmt().doOneVuxRemove(engine(), *removed, 1800, event, false);
    // With 1800 in place of 1700 the stored event no longer matches, so a third exchange is made
    // although the identity and the event name are the same.
    EXPECT_EQ(world.exchanges().size(), 3u);
}

// A server that answers the removal with an error has not removed: nothing is
// remembered and the factor references stay.
TEST_F(ServersTest, RefusedRemovalIsNotRemembered) {
    auto removed = identity("sp.a", kA);
    server(kA, NestedScript().returns(RetCode::VORN_RC_ERR));
    // The caller hears the refusal, so that it does not report a removal.
    EXPECT_EQ(mgmt().doOneVuxRemove(engine(), *removed, 5, chars("e"), false), RetCode::VORN_RC_ERR);
    EXPECT_TRUE(world.store->getEvent().empty());
    EXPECT_FALSE(logged("removeTheVuxLfs sp.a"));
}

// A server that no longer knows the user counts as done; a removal made
// before answers OK without another run.
TEST_F(ServersTest, AServerWithoutTheUserCountsAsRemoved) {
    auto removed = identity("sp.a", kA);
    // VUX_RC_UU says that the server has no such user. The goal of the removal is then already
    // reached, so the answer is turned into OK and the event is remembered as for a real removal.
    server(kA, NestedScript().returns(RetCode::VUX_RC_UU));
    EXPECT_EQ(mgmt().doOneVuxRemove(engine(), *removed, 5, chars("e"), false), RetCode::VORN_RC_OK);
    EXPECT_EQ(world.store->getEvent().size(), 1u);
    // The same stamp and event again: the answer comes from the remembered event, which is why the
    // exchange count below stays at 1.
    EXPECT_EQ(mgmt().doOneVuxRemove(engine(), *removed, 5, chars("e"), false), RetCode::VORN_RC_OK);
    EXPECT_EQ(world.exchanges().size(), 1u);
}

// What the store holds of the removed server's identity after the removal: a
// server that took it (or no longer knows the user) leaves it removed here and
// off the user's list, also when it did not erase it in the exchange; one that
// refused leaves it in use; an identity the exchange's erase took is left as
// the erase left it.
TEST_F(ServersTest, TheRemovedIdentityEndsRemovedUnlessTheServerRefused) {
    struct Row {
        const char* name;
        RetCode answer;
        // Whether the identity is already marked as removed while the exchange is still running,
        // as an erase in the nested run would do.
        bool erasedInTheExchange;
        IdRecordStatusType after;
        // The server ids taken off the user's list by this removal. It is empty after a refusal,
        // and also when the erase in the exchange came first, so the same server is not dropped
        // twice.
        std::vector<std::string> dropped;
    };
    const std::vector<Row> rows = {
        {"taken", RetCode::VORN_RC_OK, false, IdRecordStatusType::ID_RECORD_STATUS_REMOVED, {"sp.a"}},
        {"unknown user", RetCode::VUX_RC_UU, false, IdRecordStatusType::ID_RECORD_STATUS_REMOVED, {"sp.a"}},
        {"erased in the exchange", RetCode::VORN_RC_OK, true, IdRecordStatusType::ID_RECORD_STATUS_REMOVED, {}},
        {"refused", RetCode::VORN_RC_ERR, false, IdRecordStatusType::ID_RECORD_STATUS_ON, {}},
    };
    // All rows share the event name, so the stamp has to differ or a later row could be taken for
    // a removal already done. It is raised before use, which gives the rows the stamps 2, 3, 4 and
    // 5.
    std::int64_t stamp = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The store, the scripts and the list of dropped servers are emptied by hand. A script
        // left over from one row would otherwise answer the next, and an identity left over would
        // show up in the list read at the end.
        world.store->getMemory().clear();
        world.servers.clear();
        workflow().deletedProviders.clear();
        runIdentity();
        auto removed = identity("sp.a", kA);
        // A second identity that the removal does not name. It must stay switched on in every row,
        // which shows that the change is confined to the named server.
        auto other = identity("sp.b", kB);
        // The hook captures the row and the identity by reference. That works because it runs
        // inside doOneVuxRemove, while both are still alive in this pass of the loop.
        server(kA, NestedScript().returns(row.answer).onExchange([&](ScriptedRun&) {
            if (row.erasedInTheExchange) {
                removed->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
            }
        }));
        mgmt().doOneVuxRemove(engine(), *removed, ++stamp, chars("e"), false);
        EXPECT_EQ(removed->getIdStatus(), row.after);
        EXPECT_EQ(other->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
        EXPECT_EQ(workflow().deletedProviders, row.dropped);
        // The server's list left to the user's next runs.
        const auto listed = engine().getCoreMemory().findSpids(world.index);
        std::vector<std::string> spids;
        // No list at all is treated like an empty one, so the comparison below also works when
        // nothing is found.
        for (const auto& entry : listed.value_or(std::vector<VornCoreVuxIdRecord>{})) {
            spids.push_back(text(entry.getSpid()));
        }
        // The list must contain sp.a exactly when its status is still switched on. The comparison
        // of two truth values covers both directions: a removed identity still listed and a
        // refused one missing.
        EXPECT_EQ(std::find(spids.begin(), spids.end(), "sp.a") != spids.end(),
                  row.after == IdRecordStatusType::ID_RECORD_STATUS_ON);
    }
}

TEST_F(ServersTest, ReplicaRemovalMarksTheNestedRun) {
    auto removed = identity("sp.a", kA);
    // The mark sits on the nested engine, so it is read by the hook during the exchange and kept
    // here for the check after the call.
    bool replicaDelete = false;
    server(kA, NestedScript().onExchange([&](ScriptedRun& nested) { replicaDelete = nested.engine().replicaDelete; }));
    engine().setAsked();
    // The last argument makes this a replica removal. It changes two things: the mark on the
    // nested engine and the method sent, Execute##VuxReplicaRemove in place of Execute##VuxRemove.
    mgmt().doOneVuxRemove(engine(), *removed, 5, chars("e"), true);
    EXPECT_TRUE(replicaDelete);
    EXPECT_EQ(text(world.exchanges()[0].sent[0].getCharActionParameter(ObjParam::VO_PAR_ACTION)), "Execute##VuxReplicaRemove");
}

TEST_F(ServersTest, RemovalMarkIsFoundInAnyRecordOfTheRequest) {
    // The mark stands in the third record, behind two that do not contain it. A search that
    // stopped at the first record would miss it.
    request({params({{ObjParam::VOMP_USE_PERSONAL_FACTOR}}), params({{ObjParam::VO_PAR_OBJECT_NAME, "x"}}),
             params({{ObjParam::VOMP_SYNC_REMOVED_VUX_ID, "sp.a", kA}})});
    EXPECT_TRUE(mgmt().isVuxRemove(engine()));
    request({params({{ObjParam::VOMP_USE_PERSONAL_FACTOR}})});
    EXPECT_FALSE(mgmt().isVuxRemove(engine()));
}

// ------------------------------------------------------------------ fix code

VornCoreInput fixCodeInput(std::initializer_list<std::pair<std::string, std::string>> locals) {
    VornCoreInput input;
    input.setVuxUrl(std::string(kA));
    input.setLocalIndex(std::string("KELMAR###VORN-MGMT/fixCode"));
    for (const auto& [name, value] : locals) {
        LocalParameterType parameter;
        parameter.setParameterName(name);
        parameter.setParameterValue(value);
        input.addLocalParameters(parameter);
    }
    return input;
}

// The two exchanges of a fix code and the result that opens the server's URL
// with the nested run's authId and key and the server's local parameters.
TEST_F(ServersTest, FixCodeResultWithReturnUriAndLocalParameters) {
    // The records are given as wait answers, so they belong to the second exchange. The first one
    // just has to succeed for the second to take place.
    server(kA, NestedScript().provider("sp.a").waitAnswers({params({{ObjParam::VOMP_R_STATUS, "OK"},
                                       {ObjParam::VOMP_R_RETURN_URI, "https://a.example/done"},
                                       {ObjParam::VO_PAR_LOCAL_PARAMETER, "first", "1"},
                                       {ObjParam::VO_PAR_LOCAL_PARAMETER, "second", "2"}})}));
    const auto result = objects().fixCodeQr(fixCodeInput({{"code", "1234"}, {"lang", "de"}}), 0, world.env, nullptr);
    // The first call announces the method and the second waits for the outcome. The count is
    // asserted because both are read by index below.
    ASSERT_EQ(world.calls.size(), 2u);
    EXPECT_EQ(world.calls[0].mode, 0);
    EXPECT_TRUE(world.calls[0].serverMap);
    EXPECT_EQ(text(world.calls[0].sent[0].getCharActionParameter(ObjParam::VO_PAR_ACTION)), "FixCode##MGMT");
    ASSERT_TRUE(world.calls[1].wait);
    const auto& second = world.calls[1].sent.at(0);
    EXPECT_EQ(names(second), (std::vector<std::string>{"VoPar##ObjectType", "VoPar##Method", "VoPar##LocalParameter",
                                                       "VoPar##LocalParameter"}));
    // The index counts parameters of the same name from zero, so 1 is the second local parameter.
    // Its name is the primary value and its content the secondary one.
    EXPECT_EQ(text(second.getCharActionParameter(ObjParam::VO_PAR_LOCAL_PARAMETER, 1)), "lang");
    EXPECT_EQ(text(second.getCharSecondaryActionParameter(ObjParam::VO_PAR_LOCAL_PARAMETER, 1)), "de");

    // The final action follows from two things together, the status OK and a return URI. The URI
    // is then delivered as the return name; an OK without a URI leaves nothing to do, as
    // FixCodeOutcomes shows.
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::OPEN_URL));
    EXPECT_EQ(result.getVornReturnName(), std::optional<std::string>("https://a.example/done"));
    EXPECT_EQ(result.getAuthId(), (OptBytes{Bytes{0xB1, 0xB2}}));
    EXPECT_EQ(result.getAuthKey(), (OptBytes{Bytes{0xC1, 0xC2, 0xC3, 0xC4}}));
    // The optional has to be checked before it is dereferenced, and the size before the elements
    // are read by index.
    ASSERT_TRUE(result.getLocalParameters());
    ASSERT_EQ(result.getLocalParameters()->size(), 2u);
    EXPECT_EQ((*result.getLocalParameters())[0].getParameterName(), std::optional<std::string>("first"));
    EXPECT_EQ((*result.getLocalParameters())[1].getParameterValue(), std::optional<std::string>("2"));
    EXPECT_EQ(workflow().shownProviders, std::vector<std::string>{"sp.a"});
}

TEST_F(ServersTest, FixCodeOutcomes) {
    struct Row {
        std::string name;
        NestedScript script;
        // False when the call ends before the second exchange; the result then has no final action
        // at all.
        bool result;
        std::string finalAction;
        // The status signalled at the end of the run. It can differ from what the result shows, so
        // a refusal still appears here.
        VornReturnCode signal;
    };
    // Refused and OK without URI look alike in the result, both NOTHING_TO_DO, and are told apart
    // by the signal alone: VORN_RC_ERR against VORN_RC_OK. When the first exchange fails there is
    // no result; the signal is then VORN_RC_NTE for an unreachable server or the server's own
    // status for a refusal.
    const std::vector<Row> rows = {
        {"nothing to do", NestedScript().waitAnswers({params({{ObjParam::VOMP_R_STATUS, "NTD"}})}), true, "NOTHING_TO_DO",
         RetCode::VORN_RC_OK},
        {"refused", NestedScript().waitAnswers({params({{ObjParam::VOMP_R_STATUS, "KO"}})}), true, "NOTHING_TO_DO", RetCode::VORN_RC_ERR},
        {"OK without URI", NestedScript().waitAnswers({params({{ObjParam::VOMP_R_STATUS, "OK"}})}), true, "NOTHING_TO_DO", RetCode::VORN_RC_OK},
        {"unreachable", NestedScript::failing(), false, "", RetCode::VORN_RC_NTE},
        {"first exchange refused", NestedScript().returns(RetCode::VORN_RC_NAU), false, "", RetCode::VORN_RC_NAU},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        server(kA, row.script);
        const auto result = objects().fixCodeQr(fixCodeInput({}), 0, world.env, nullptr);
        if (row.result) {
            ASSERT_TRUE(result.getVornFinalAction());
            EXPECT_EQ(result.getVornFinalAction()->name(), row.finalAction);
            // With no local parameters in the input, the second request consists of just the type
            // and the method.
            EXPECT_EQ(names(world.calls.at(1).sent.at(0)), (std::vector<std::string>{"VoPar##ObjectType", "VoPar##Method"}));
        } else {
            EXPECT_FALSE(result.getVornFinalAction());
            // The attempt is recorded even if the server cannot be reached. One call therefore
            // means that the second exchange was not started.
            EXPECT_EQ(world.calls.size(), 1u);
        }
        // Comparing with a vector of one element also checks that the end is signalled exactly
        // once.
        EXPECT_EQ(world.finalSignals, std::vector<VornReturnCode>{row.signal});
    }
}

// A status text that is no status is a malformed answer.
TEST_F(ServersTest, UnknownStatusTextIsUnsupported) {
    server(kA, NestedScript().waitAnswers({params({{ObjParam::VOMP_R_STATUS, "MAYBE"}})}));
    expectUnsupported([&] { objects().fixCodeQr(fixCodeInput({}), 0, world.env, nullptr); });
    request({params({{ObjParam::VOMP_R_STATUS, "MAYBE"}})});
    // The same text in the run's own request is refused too, so the rule holds for incoming
    // records as well as for a server's answers.
    expectRefusedBeforeAnything([&] { mgmt().evalSyncVornMaps(engine()); });
}

// ------------------------------------------------------------------ server maps

// The list of the user's other servers: one entry per server with a URL,
// before the method and the type.
TEST_F(ServersTest, ServerListRecordOrder) {
    // Four identities are stored but two entries are expected: sp.nourl has no address to pass on
    // and sp.off is removed.
    identity("sp.a", kA);
    identity("sp.nourl", std::nullopt);
    identity("sp.b", kB);
    identity("sp.off", "https://off.example/R3", IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    mgmt().writeVuxMap(*source, engine());
    ASSERT_EQ(engine().outputs().size(), 1u);
    const auto& record = *engine().outputs()[0];
    EXPECT_EQ(names(record), (std::vector<std::string>{"VornMap##TargetVuxId", "VornMap##TargetVuxId", "VoPar##Method",
                                                       "VoPar##ObjectType"}));
    // Index 1 is the second entry for the same parameter name, sp.b, because sp.nourl between the
    // two leaves no gap.
    EXPECT_EQ(text(record.getCharActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, 1)), "sp.b");
    EXPECT_EQ(text(record.getCharSecondaryActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, 1)), kB);

    fresh();
    source = runIdentity();
    mgmt().writeVuxMap(*source, engine());
    // Without another server no record is written at all, not even one with just the method and
    // the type.
    EXPECT_TRUE(engine().outputs().empty());
}

TEST_F(ServersTest, ReadVornMapCopiesTheTargetsEntries) {
    // The first record holds one entry that is not part of a map, and the second belongs to
    // another target. Neither may end up in the map for sp.a.
    request({params({{ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, "sp.a"},
                     {ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "v1"},
                     {ObjParam::VO_PAR_OBJECT_NAME, "not copied"},
                     {ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, "sig"}}),
             params({{ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, "sp.b"}, {ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "v2"}})});
    const auto map = mgmt().readVornMap(engine(), chars("sp.a"));
    // The type and the method come first, then the copied entries in their original order. The
    // target id is added last although it stands first in the request.
    EXPECT_EQ(names(map), (std::vector<std::string>{"VoPar##ObjectType", "VoPar##Method", "VornMap##VornId",
                                                    "VornMap##Signature", "VornMap##TargetVuxId"}));
    // For a target that the request does not name, the result still has its type and method but no
    // map entries. An entirely empty request gives an empty record.
    EXPECT_EQ(names(mgmt().readVornMap(engine(), chars("sp.z"))),
              (std::vector<std::string>{"VoPar##ObjectType", "VoPar##Method"}));
    request({});
    EXPECT_TRUE(mgmt().readVornMap(engine(), chars("sp.a")).isClearEmpty());
}

// Maps go to the user's own identities at their own URLs: an unreachable
// first target does not stop the second, and a target named only by the
// server (with a URL of its choosing) is passed over.
TEST_F(ServersTest, SyncVornMapsToTheUsersServersOnly) {
    identity("sp.a", kA);
    identity("sp.b", kB);
    server(kA, NestedScript::failing());
    server(kB, {});
    // Builds a map record for one target. Its VORN id is derived from the target, v-sp.b for sp.b,
    // so a map delivered to the wrong server can be recognised.
    const auto map = [](std::string target, std::optional<std::string> url) {
        return action(MGMT, ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP,
                      {{ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, target, url}, {ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "v-" + target}});
    };
    // The three records cover a known target without a URL, an unknown one with a URL, and a known
    // one whose URL differs from the stored one. The last goes to kB, because the stored identity
    // and not the request supplies the address.
    request({map("sp.a", std::nullopt), map("sp.stranger", "https://evil.example/R3"),
             map("sp.b", "https://elsewhere.example/R3")});
    mgmt().syncVornMaps(engine());
    const auto calls = world.exchanges();
    // Two calls for three maps: the failed attempt at sp.a is recorded, sp.stranger is passed
    // over, and sp.b is still served.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].url, kA);
    EXPECT_EQ(calls[1].url, kB);
    EXPECT_TRUE(calls[1].communication);
    EXPECT_EQ(calls[1].mode, 0);
    ASSERT_EQ(calls[1].sent.size(), 1u);
    EXPECT_EQ(text(calls[1].sent[0].getCharActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID)), "v-sp.b");
}

// The home server's clean-up: not sent without a home server or for the home
// server itself; its answer as the home server gave it, OK and NTD as OK.
TEST_F(ServersTest, CleanupHomeVornMapAnswers) {
    struct Row {
        std::string name;
        bool home;
        std::string target;
        // The home server's answer. None means that no call is expected, and no script is queued
        // for the row.
        std::optional<VornReturnCode> homeAnswer;
        VornReturnCode result;
        // The status of the calling run afterwards, kept apart from the returned result.
        VornReturnCode runStatus;
    };
    // VORN_RC_NTD as a result means that nothing was sent. The same code as the home server's
    // answer comes back as OK, since there was simply nothing left to clean up. Of the answers
    // passed on unchanged, VORN_RC_UI is the one that also changes the run's status; VUX_RC_UU and
    // VORN_RC_KO leave it at OK.
    const std::vector<Row> rows = {
        {"no home server", false, "sp.a", std::nullopt, RetCode::VORN_RC_NTD, RetCode::VORN_RC_OK},
        {"the home server itself", true, "sp.home", std::nullopt, RetCode::VORN_RC_NTD, RetCode::VORN_RC_OK},
        {"done", true, "sp.a", RetCode::VORN_RC_OK, RetCode::VORN_RC_OK, RetCode::VORN_RC_OK},
        {"nothing to do", true, "sp.a", RetCode::VORN_RC_NTD, RetCode::VORN_RC_OK, RetCode::VORN_RC_OK},
        {"user unknown", true, "sp.a", RetCode::VUX_RC_UU, RetCode::VUX_RC_UU, RetCode::VORN_RC_OK},
        {"identity unknown", true, "sp.a", RetCode::VORN_RC_UI, RetCode::VORN_RC_UI, RetCode::VORN_RC_UI},
        {"refused", true, "sp.a", RetCode::VORN_RC_KO, RetCode::VORN_RC_KO, RetCode::VORN_RC_OK},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        source = runIdentity();
        engine().setStatusVorn(RetCode::VORN_RC_OK);
        // The id and the URL of the home server are set or cleared together, so no row runs with
        // half of the setting.
        factors().homeSpid = row.home ? OptChars(chars("sp.home")) : std::nullopt;
        factors().homeUrl = row.home ? std::optional<std::string>(kHome) : std::nullopt;
        if (row.homeAnswer) {
            server(kHome, NestedScript().returns(*row.homeAnswer));
        }
        EXPECT_EQ(mgmt().cleanupHomeVornMap(chars(row.target), std::string(kA), *source, engine()), row.result);
        EXPECT_EQ(engine().getStatusVorn(), row.runStatus);
        EXPECT_EQ(world.calls.size(), row.homeAnswer ? 1u : 0u);
    }
}

TEST_F(ServersTest, CleanupCarriesTheChainSuccessor) {
    factors().homeSpid = chars("sp.home");
    factors().homeUrl = kHome;
    server(kHome, {});
    // The three chain parameters are needed together. From the three bytes of the current value
    // and the algorithm the clean-up derives a successor of 32 bytes, the length of a SHA-256
    // digest, and sends it with the chain's id; the current value itself is not in the sent
    // record.
    request({params({{ObjParam::VOMP_VSA_SECRET_ID, "chain-7"},
                     {ObjParam::VOMP_VSA_VALUE_K, std::nullopt, std::nullopt, Bytes{1, 2, 3}},
                     {ObjParam::VOMP_VSA_HASH_ALGORITHM, "SHA-256"}})});
    mgmt().cleanupHomeVornMap(chars("sp.a"), std::string(kA), *source, engine());
    const auto& sent = world.calls.at(0).sent.at(0);
    EXPECT_EQ(names(sent), (std::vector<std::string>{"VoPar##ObjectType", "VoPar##Method", "VornMap##TargetVuxId",
                                                     "VSA##SecretId", "VSA##SuccessorK"}));
    EXPECT_EQ(sent.getByteActionParameter(ObjParam::VOMP_VSA_SUCCESSOR_K)->size(), 32u);
    EXPECT_EQ(world.calls[0].mode, 1);

    // The chain's id without a current value and algorithm gives no successor. The run is refused
    // before the home server is called, so the count below stays at 1.
    request({params({{ObjParam::VOMP_VSA_SECRET_ID, "chain-7"}})});
    expectRefusedBeforeAnything([&] { mgmt().cleanupHomeVornMap(chars("sp.a"), std::string(kA), *source, engine()); });
    EXPECT_EQ(world.calls.size(), 1u);
}

TEST_F(ServersTest, HomeServerByVersion) {
    struct Row {
        // The version of the run itself; the next field is that of the secondary side. A 10 in
        // either of them is enough to settle the home server.
        std::int32_t out;
        std::int32_t secondaryOut;
        // The home server named in the request. It is taken over just when it is the run's own
        // server, sp.source.
        std::string named;
        bool homeSet;
        std::string logLine;
    };
    // With 8 and 10, or 10 and 0, the home server is settled; with 8 and 0 it is merely set. The
    // last two rows also have 8 and 0 but log nothing: one names sp.other, the other already has a
    // home server, which must not be replaced.
    const std::vector<Row> rows = {
        {10, 0, "sp.source", false, "settleMyHomeVux sp.source"},
        {8, 10, "sp.source", false, "settleMyHomeVux sp.source"},
        {8, 0, "sp.source", false, "setMyHomeVux sp.source"},
        {8, 0, "sp.other", false, ""},
        {8, 0, "sp.source", true, ""},
    };
    for (const auto& row : rows) {
        fresh();
        source = runIdentity();
        run->outVersion = row.out;
        run->secondaryOutVersion = row.secondaryOut;
        factors().homeSpid = row.homeSet ? OptChars(chars("sp.home")) : std::nullopt;
        factors().homeUrl = row.homeSet ? std::optional<std::string>(kHome) : std::nullopt;
        request({params({{ObjParam::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, row.named}})});
        mgmt().setHomeVux(*source, engine());
        // An empty expectation means that the factor log has no entry at all, so neither of the
        // two calls was made.
        EXPECT_EQ(factorLog().empty() ? "" : factorLog().back(), row.logLine) << row.out << " " << row.named;
    }
}

// The central-replica mark comes from the first input record's status only.
TEST_F(ServersTest, CentralReplicaFromTheFirstRecordsStatus) {
    request({params({{ObjParam::VOMP_R_STATUS, "REP"}}), params({{ObjParam::VOMP_R_STATUS, "OK"}})});
    mgmt().evalSyncVornMaps(engine());
    EXPECT_TRUE(mgmt().isCentralReplica());

    // The mark is kept in the management object, so the reversed order needs a new run; otherwise
    // the true from above could still be standing.
    fresh();
    request({params({{ObjParam::VOMP_R_STATUS, "OK"}}), params({{ObjParam::VOMP_R_STATUS, "REP"}})});
    mgmt().evalSyncVornMaps(engine());
    EXPECT_FALSE(mgmt().isCentralReplica());
}

}  // namespace
}  // namespace vorn::test
