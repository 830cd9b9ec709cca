/*
 * Drives identity links from a source server to scripted target servers and checks what the user
 * is asked, what is sent, what comes back and which status the run ends with. A test stores
 * identities, queues a NestedScript for a URL, sets the engine's status and request, and then
 * starts the link; the fixture's world records the exchanges that the checks read afterwards. The
 * scripts and the request must be in place before the call under test. Tests that go through
 * several cases call fresh() between them and must then take the source identity again.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "ObjectRunFixture.h"
#include "protocol/messages/server/AokType.h"
#include "protocol/messages/parts/KELMARresponse.h"

namespace vorn::test {
namespace {

using namespace shorthand;

// Builds the record a scripted target answers with, and so the input from which the source's reply
// is assembled. The checks on that reply depend on the order in which the parameters are listed
// here.
std::shared_ptr<VornCoreActionRecord> mapUpdate(std::initializer_list<Param> parameters) {
    return action(MGMT, ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP, parameters);
}

// Holds the source side of a link. The constructor creates the source identity once, so a test
// that calls fresh() has to assign source again before it uses it; otherwise it would go on with
// the identity of the run before.
class LinkTest : public ObjectRunFixture {
protected:
    LinkTest() { source = runIdentity(); }

    // Puts the same method into the engine, the request record and the dispatch through xu2. The
    // three belong together: with a different method in the engine identityLink refuses the run,
    // as OnlyLinkMethodsLink shows. The starting status is left to the caller.
    void link(VornObjectMethod method, std::initializer_list<Param> parameters) {
        engine().setoMethod(method);
        request({action(MGMT, method, parameters)});
        objects().xu2(MGMT, method, *source, engine());
    }

    // The identity the link starts from; its server id is sp.source, which appears in the sent
    // record and in the factor log. It is dereferenced without a check, so it must be set before
    // link() is called.
    std::shared_ptr<VornCoreIdRecord> source;
};

// Which server the link goes to, and what the user is asked, by the
// candidates the request names and the dialogs' answers.
TEST_F(LinkTest, CandidatesAndDialogs) {
    struct Row {
        std::string name;
        std::vector<Param> request;
        // The answer given to a confirmation dialog. It matters only in rows that have exactly one
        // candidate and a message; the other rows leave it true.
        bool consent;
        // The server id picked in the selection dialog; none means that the user cancelled it.
        std::optional<std::string> selection;
        std::size_t confirmations;
        std::size_t selections;
        std::optional<VornReturnCode> status;  // none: the link went ahead
        std::string url;
        // The mode recorded for the exchange: 0 when the URL comes from a stored identity, 2 when
        // it comes from the request's replica list. Rows that expect no exchange hold -1, which is
        // not compared.
        std::int32_t mode;
    };
    // The message decides whether the user is asked at all. With it, one candidate leads to a
    // confirmation and two lead to a selection; without it, one candidate is linked directly and
    // two end in VORN_RC_NTD, because nobody can choose between them.
    const Param message{ObjParam::VOMP_VORN_MESSAGE, "Link your accounts?"};
    const std::vector<Row> rows = {
        {"no candidates", {}, true, std::nullopt, 0, 0, RetCode::VORN_RC_NTD, "", -1},
        {"own identity, no message", {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}}, true, std::nullopt, 0, 0, std::nullopt, kA, 0},
        {"one candidate confirmed", {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}, message}, true, std::nullopt, 1, 0, std::nullopt,
         kA, 0},
        {"one candidate refused", {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}, message}, false, std::nullopt, 1, 0, RetCode::VORN_RC_NAU,
         "", -1},
        {"two candidates chosen", {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}, {ObjParam::VOMP_REMOTE_VUX, "sp.b"}, message}, true,
         std::string("sp.b"), 0, 1, std::nullopt, kB, 0},
        {"two candidates cancelled", {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}, {ObjParam::VOMP_REMOTE_VUX, "sp.b"}, message}, true,
         std::nullopt, 0, 1, RetCode::VORN_RC_NAU, "", -1},
        {"two candidates, no message", {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}, {ObjParam::VOMP_REMOTE_VUX, "sp.b"}}, true,
         std::nullopt, 0, 0, RetCode::VORN_RC_NTD, "", -1},
        {"new server from the replica list",
         {{ObjParam::VOMP_REMOTE_VUX, "sp.new"}, {ObjParam::VOMP_REPLICA_REMOTE_VUX, "sp.new", "https://new.example/R3"}}, true,
         std::nullopt, 0, 0, std::nullopt, "https://new.example/R3", 2},
        {"candidate that matches nothing", {{ObjParam::VOMP_REMOTE_VUX, "sp.unknown"}}, true, std::nullopt, 0, 0,
         RetCode::VORN_RC_USSP, "", -1},
        {"server URL with user information",
         {{ObjParam::VOMP_REMOTE_VUX, "sp.new"}, {ObjParam::VOMP_REPLICA_REMOTE_VUX, "sp.new", "https://user@new.example/R3"}}, true,
         std::nullopt, 0, 0, RetCode::VORN_RC_USSP, "", -1},
        {"server URL of another scheme",
         {{ObjParam::VOMP_REMOTE_VUX, "sp.new"}, {ObjParam::VOMP_REPLICA_REMOTE_VUX, "sp.new", "file:///etc/passwd"}}, true,
         std::nullopt, 0, 0, RetCode::VORN_RC_USSP, "", -1},
        {"server without a URL", {{ObjParam::VOMP_REMOTE_VUX, "sp.new"}, {ObjParam::VOMP_REPLICA_REMOTE_VUX, "sp.new"}}, true,
         std::nullopt, 0, 0, RetCode::VORN_RC_USSP, "", -1},
        {"identity not switched on", {{ObjParam::VOMP_REMOTE_VUX, "sp.off"}}, true, std::nullopt, 0, 0, RetCode::VORN_RC_USSP, "",
         -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The dialogs and exchanges are counted from zero in every row, so the run is rebuilt
        // first and the identities, answers and scripts are set up again after it.
        fresh();
        source = runIdentity();
        identity("sp.a", kA);
        identity("sp.b", kB);
        // This identity has a well-formed URL, so its status is the one thing that can keep it
        // from being linked.
        identity("sp.off", "https://off.example/R3", IdRecordStatusType::ID_RECORD_STATUS_OFF);
        // The run's server is the home server: the replica list comes with the request.
        factors().homeSpid = chars("sp.source");
        factors().homeUrl = std::string(kHome);
        workflow().agrees = row.consent;
        workflow().selection = row.selection;
        // All three possible targets are scripted in every row. Which of them is called, or that
        // none is, then follows from the row's request and answers and not from the set-up.
        for (const std::string& url : {std::string(kA), std::string(kB), std::string("https://new.example/R3")}) {
            server(url, NestedScript().answers({mapUpdate({{ObjParam::VOMP_SYNC_VORN_MAP_IL_VID, "il"}})}));
        }
        // The run starts with OK, so the rows that go ahead can check that the link left the
        // status alone and the others that it was replaced.
        engine().setStatusVorn(RetCode::VORN_RC_OK);
        engine().setoMethod(ObjMethod::VOM_IDENTITY_LINK);
        // The record is filled by hand because the row keeps its parameters in a vector, while
        // link() takes an initializer list. The secondary value carries the URL of a replica entry
        // and stays without one in the row "server without a URL".
        auto record = action(MGMT, ObjMethod::VOM_IDENTITY_LINK);
        for (const auto& p : row.request) {
            auto parameter = std::make_shared<VornCoreActionParameter>();
            parameter->setParameterName(p.name);
            parameter->setCharParameterValue(VornCoreChars::fromUtf8(p.value));
            parameter->setCharParameterSecondaryValue(VornCoreChars::fromUtf8(p.secondary));
            record->addParameter(parameter);
        }
        request({record});
        objects().xu2(MGMT, ObjMethod::VOM_IDENTITY_LINK, *source, engine());

        std::size_t confirmations = 0;
        std::size_t selections = 0;
        // The conditional yields one of the two counters itself, and that one is raised. A dialog
        // without choices is a yes-or-no question and counts as a confirmation; one that offers
        // choices counts as a selection.
        for (const auto& dialog : workflow().dialogs) {
            (dialog.choices.empty() ? confirmations : selections) += 1;
        }
        EXPECT_EQ(confirmations, row.confirmations);
        EXPECT_EQ(selections, row.selections);
        const auto calls = world.exchanges();
        // A row with a status expects the link to end before any server is contacted. The loop
        // moves on here because there is no exchange whose URL and mode could be compared.
        if (row.status) {
            EXPECT_EQ(engine().getStatusVorn(), *row.status);
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // The size is asserted and not just expected, since the next lines index the first
        // exchange. A failure here ends the whole test, including the rows that follow.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].url, row.url);
        EXPECT_EQ(calls[0].mode, row.mode);
        EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
        EXPECT_NE(mgmt().getLinkedIdRecord(), nullptr);
    }
}

// The request carried to the target, and what of the target's map update the
// source server receives.
TEST_F(LinkTest, TargetRequestAndMapUpdateCopy) {
    // The target identity is kept so that its status can be checked at the end: the link must
    // leave it switched on.
    auto target = identity("sp.a", kA);
    // The answer mixes four entries that the source may receive with one, the VORN id, that must
    // be held back. Leaving the forbidden entry out of this script would make the check on the
    // reply's names meaningless.
    server(kA, NestedScript().answers({mapUpdate({{ObjParam::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, "ref"},
                                      {ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "not for the source"},
                                      {ObjParam::VOMP_SYNC_VORN_MAP_IL_VID, "il"},
                                      {ObjParam::VOMP_SYNC_USER_ONE_TIME_ID, "once"},
                                      {ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, "sig"}})}));
    engine().setStatusVorn(RetCode::VORN_RC_OK);
    // Message data is given without a message. That combination shows that the data does not
    // travel alone: the sent record has an empty message text and no data parameter.
    link(ObjMethod::VOM_ONE_TIME_LINK_WITH_INIT, {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}, {ObjParam::VOMP_VORN_MESSAGE_DATA, "opaque"}});

    const auto calls = world.exchanges();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].sent.size(), 1u);
    const auto& sent = calls[0].sent[0];
    EXPECT_EQ(text(sent.getCharActionParameter(ObjParam::VO_PAR_ACTION)), "OneTimeLink");
    // The map the target has to update is the one for the source's server, so the record names
    // sp.source here and not the server it is sent to.
    EXPECT_EQ(text(sent.getCharActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)), "sp.source");
    // Without a message the empty message text goes along.
    EXPECT_EQ(text(sent.getCharActionParameter(ObjParam::VOMP_SYNC_LINKED_ID_MESSAGE)), "");
    EXPECT_FALSE(sent.isActionParameter(ObjParam::VOMP_SYNC_LINKED_ID_MESSAGE_DATA));

    // Comparing the vectors checks order as well as content. The four allowed map entries keep the
    // order of the target's answer, the VORN id is absent, and RemoteVux is appended last with the
    // target's URL as its secondary value.
    EXPECT_EQ(names(reply()), (std::vector<std::string>{"VoPar##Method", "VornMap##ReferenceVuxSpid", "VornMap##IlVid",
                                                        "Synchronize##UserOneTimeId", "VornMap##Signature",
                                                        "RemoteVux"}));
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VO_PAR_ACTION)), "Synchronize##UpdateVornMap");
    EXPECT_EQ(text(reply().getCharActionSecondaryParameter(ObjParam::VOMP_REMOTE_VUX)), kA);
    // After a successful link the nested core stays attached to the engine; after the refused link
    // in SecondaryFailuresEndTheLink it is null.
    EXPECT_NE(engine().getSecondaryVornCore(), nullptr);
    EXPECT_EQ(engine().getSxSpid(), std::vector<CharArray>{chars("sp.a")});
    EXPECT_EQ(target->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
}

// Two kinds of failure are kept apart. An exchange that fails altogether becomes VORN_RC_SCE,
// whereas a target that answers with a status of its own, here VORN_RC_NAP, has that status passed
// on unchanged.
TEST_F(LinkTest, SecondaryFailuresEndTheLink) {
    identity("sp.a", kA);
    server(kA, NestedScript::failing());
    link(ObjMethod::VOM_IDENTITY_LINK, {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}});
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_SCE);

    // The second case needs a new run, because the status and the recorded exchange of the first
    // would otherwise still be there when at(0) is read.
    fresh();
    source = runIdentity();
    identity("sp.a", kA);
    server(kA, NestedScript().returns(RetCode::VORN_RC_NAP));
    link(ObjMethod::VOM_DELETE_IDENTITY_LINK, {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}});
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NAP);
    EXPECT_EQ(text(world.exchanges().at(0).sent.at(0).getCharActionParameter(ObjParam::VO_PAR_ACTION)), "DeleteIdentityLink");
    EXPECT_EQ(engine().getSecondaryVornCore(), nullptr);
}

// The request names a link but the engine's method is VOM_READ, and the engine's method decides.
// identityLink is called directly, without xu2, so the refusal is shown to come from the link
// itself.
TEST_F(LinkTest, OnlyLinkMethodsLink) {
    engine().setoMethod(ObjMethod::VOM_READ);
    request({action(MGMT, ObjMethod::VOM_IDENTITY_LINK, {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}})});
    expectRefusedBeforeAnything([&] { mgmt().identityLink(*source, engine()); });
}

// A requested factor under its time lock stops the link before any nested run.
TEST_F(LinkTest, TimeLockStopsTheLink) {
    identity("sp.a", kA);
    // Both factors are requested below but just CF is locked. One locked factor is enough to stop
    // the link, and the lock is logged for CF alone, not for PF.
    factors().locked = {"CF"};
    link(ObjMethod::VOM_IDENTITY_LINK, {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}, {ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VOMP_USE_COMFORT_FACTOR}});
    EXPECT_TRUE(world.exchanges().empty());
    // The reply carries a status for each side, the source's and the target's. Both read LLF
    // although the target was not contacted.
    EXPECT_EQ(names(reply()), (std::vector<std::string>{"Prof_LfStatus", "Return_SecondaryLfStatus"}));
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VO_PROF_LF_STATUS)), "LLF");
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VOMP_R_SECONDARY_LF_STATUS)), "LLF");
    EXPECT_TRUE(logged("displayLfIsLocked sp.source (none) 1"));
    EXPECT_TRUE(logged("setLfIsLocked CF 101"));
    EXPECT_FALSE(logged("setLfIsLocked PF 100"));
}

// One factor entry serves both identities: verified in the target's run,
// marked for more than one use, verified for the source, released; the link
// ends at the final acknowledgement.
TEST_F(LinkTest, FactorVerifiedForBothIdentities) {
    identity("sp.a", kA);
    // The hook runs during the exchange and calls secondaryLink on the nested engine, which
    // performs the target's half of the factor check. It has to happen there, since the source's
    // verification afterwards depends on its outcome.
    server(kA, NestedScript().answers({mapUpdate({{ObjParam::VOMP_SYNC_VORN_MAP_IL_VID, "il"}})}).onExchange([](ScriptedRun& nested) { nested.engine().getExtObjects().secondaryLink(nested.engine(), true); }));
    link(ObjMethod::VOM_IDENTITY_LINK, {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}, {ObjParam::VOMP_USE_PERSONAL_FACTOR}});
    // The order is the point of this check. The buffer is marked for multiple use after the
    // verification for sp.a, so the same entry is still available for sp.source, and it is
    // released after that second verification. The success for sp.a is confirmed only once the
    // source has been verified too.
    EXPECT_EQ(factorLog(),
              (std::vector<std::string>{
                  "cleanLocalFactorBufferMultiuse", "updateLf sp.source 1",
                  // the target's run
                  "updateLf sp.a 1", "cleanLocalFactorBufferMultiuse", "verifyLocalFactor PF sp.a link",
                  "setLocalFactorBufferMultiuse 0",
                  // back in the source run
                  "finishAddTheComfortFactor sp.a", "finishAddTheComfortFactor sp.source",
                  "verifyLocalFactor PF sp.source link", "confirmPersonalFactorSuccess sp.a",
                  "resetLocalFactorBufferMultiuse 0", "copyPersonalFactorSubstitutesComfortFactor false",
                  "mergeTimeLock"}));
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VOMP_R_SECONDARY_LF_STATUS)), "OK");
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VO_PROF_LF_STATUS)), "OK");
    // The link is not finished by the exchange: exactly one action is postponed, and the
    // acknowledgement below is dispatched with that same method.
    ASSERT_EQ(engine().postponed().size(), 1u);
    EXPECT_EQ(engine().postponed()[0].second, ObjMethod::VOM_VORN_IDENTITY_LINK_END);

    KELMARresponse acknowledgement;
    acknowledgement.setAok(std::make_shared<AokType>());
    objects().aok(MGMT, ObjMethod::VOM_VORN_IDENTITY_LINK_END, *source, engine(), acknowledgement);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);
}

// The source's verification by the target's outcome.
TEST_F(LinkTest, SourceVerificationByTheTargetsOutcome) {
    struct Row {
        // The outcome the factor check is told to give. The type matches the entry in verify,
        // which also accepts none, but the loop dereferences it for the trace, so every row must
        // hold a value.
        std::optional<VornReturnCode> target;
        bool verifiesSource;
    };
    // A wrong entry, VORN_RC_WLF, is the one outcome here after which the source is not verified;
    // its own status then reads NTD. After KO the source is still verified and reports KO, because
    // the entry set for PF answers both verifications.
    const std::vector<Row> rows = {
        {RetCode::VORN_RC_OK, true},
        {RetCode::VORN_RC_ALF, true},
        {RetCode::VORN_RC_KO, true},
        {RetCode::VORN_RC_WLF, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target->name());
        fresh();
        source = runIdentity();
        identity("sp.a", kA);
        factors().verify["PF"] = row.target;
        server(kA, NestedScript().onExchange([](ScriptedRun& nested) {
                        nested.engine().getExtObjects().secondaryLink(nested.engine(), true);
                    }));
        link(ObjMethod::VOM_IDENTITY_LINK, {{ObjParam::VOMP_REMOTE_VUX, "sp.a"}, {ObjParam::VOMP_USE_PERSONAL_FACTOR}});
        // The entry stays set until the link has returned, as the source's verification reads it
        // as well, and is then cleared so that no outcome is carried into the next row.
        factors().verify["PF"] = std::nullopt;
        EXPECT_EQ(logged("verifyLocalFactor PF sp.source link"), row.verifiesSource);
        // The confirmation for the target requires VORN_RC_OK. With VORN_RC_ALF or VORN_RC_KO the
        // source is verified but nothing is confirmed.
        EXPECT_EQ(logged("confirmPersonalFactorSuccess sp.a"), row.target == RetCode::VORN_RC_OK);
        const auto statuses = reply().getParameters(ObjParam::VO_PROF_LF_STATUS);
        // Exactly one status may be in the reply: a second one would leave it open which of the
        // two counts.
        ASSERT_EQ(statuses.size(), 1u);
        const std::string expected = row.verifiesSource ? std::string(row.target->getValue()) : "NTD";
        EXPECT_EQ(text(statuses[0]->getCharParameterValue()), expected);
    }
}

// ------------------------------------------------------------------ replica link and home map

// Every server of a replica link gets its own request list: the home map
// fetched for one server never goes to another.
TEST_F(LinkTest, ReplicaLinkOverTwoServersSendsEachItsOwnMap) {
    // The home server differs from the source's server and from both replicas, so a home map must
    // be fetched before each replica is contacted.
    factors().homeSpid = chars("sp.home");
    factors().homeUrl = std::string(kHome);
    // Two scripts are queued for the same URL and are used in order, the first for sp.r1 and the
    // second for sp.r2. Their different VORN ids make it visible if a map reaches the wrong
    // server.
    server(kHome, NestedScript().answers({params({{ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "vorn-for-r1"}})}));
    server(kHome, NestedScript().answers({params({{ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "vorn-for-r2"}})}));
    server("https://r1.example/R3", NestedScript().answers({mapUpdate({{ObjParam::VOMP_SYNC_VORN_MAP_IL_VID, "il-1"}})}));
    server("https://r2.example/R3", NestedScript().answers({mapUpdate({{ObjParam::VOMP_SYNC_VORN_MAP_IL_VID, "il-2"}})}));
    engine().setStatusVorn(RetCode::VORN_RC_OK);
    request({action(MGMT, ObjMethod::VOM_REPLICA_IDENTITY_LINK,
                    {{ObjParam::VOMP_REPLICA_REMOTE_VUX, "sp.r1", "https://r1.example/R3"},
                     {ObjParam::VOMP_REPLICA_REMOTE_VUX, "sp.r2", "https://r2.example/R3"}})});
    ASSERT_TRUE(objects().replicaIdentityLink(*source, engine(), true));

    const auto calls = world.exchanges();
    ASSERT_EQ(calls.size(), 4u);  // home, r1, home, r2
    // Exchanges 1 and 3 are the replicas. Each receives two records, the link request and then its
    // home map; a request list shared between the servers would hold a third record at exchange 3.
    for (const std::size_t i : {1u, 3u}) {
        ASSERT_EQ(calls[i].sent.size(), 2u) << calls[i].url;
        EXPECT_EQ(calls[i].mode, 2);
        EXPECT_EQ(text(calls[i].sent[0].getCharActionParameter(ObjParam::VO_PAR_ACTION)), "ReplicaIdentityLink");
    }
    EXPECT_EQ(text(calls[1].sent[1].getCharActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID)), "vorn-for-r1");
    EXPECT_EQ(text(calls[3].sent[1].getCharActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID)), "vorn-for-r2");
    // The home server is told which replica the map is for: the first request carries the URL of
    // sp.r1 as its secondary value.
    EXPECT_EQ(text(calls[0].sent[0].getCharActionSecondaryParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)),
              "https://r1.example/R3");
    // One map update per replica reaches the outputs, in the order in which the servers were
    // visited, so index 1 belongs to sp.r2.
    ASSERT_EQ(engine().outputs().size(), 2u);
    EXPECT_EQ(text(engine().outputs()[1]->getCharActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_IL_VID)), "il-2");
    EXPECT_NE(engine().getSecondaryVornCore(), nullptr);
}

TEST_F(LinkTest, ReplicaLinkEnds) {
    // Inside a secondary exchange nothing is done.
    run->secondary = true;
    EXPECT_FALSE(objects().replicaIdentityLink(*source, engine(), false));
    // The flag has to be taken back, or the following cases would end at once for the same reason
    // as the first.
    run->secondary = false;
    // No usable server.
    request({action(MGMT, ObjMethod::VOM_REPLICA_IDENTITY_LINK)});
    expectRefusedBeforeAnything([&] { objects().replicaIdentityLink(*source, engine(), false); });
    // A server's refusal stops the walk; its status becomes the run's.
    identity("sp.r1", "https://r1.example/R3");
    server("https://r1.example/R3", NestedScript().returns(RetCode::VORN_RC_NAP));
    engine().setStatusVorn(RetCode::VORN_RC_OK);
    request({action(MGMT, ObjMethod::VOM_REPLICA_IDENTITY_LINK, {{ObjParam::VOMP_REPLICA_REMOTE_VUX, "sp.r1"}})});
    EXPECT_FALSE(objects().replicaIdentityLink(*source, engine(), false));
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NAP);
    EXPECT_EQ(world.exchanges().at(0).mode, 0);
}

// Hashes in one call to EVP_Digest. SHA-256 always yields 32 bytes, so the buffer is sized in
// advance and the reported length is not needed to trim it.
Bytes sha256(const Bytes& data) {
    Bytes out(32);
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr);
    return out;
}

// The home map: the chain's predecessor value must hash to the current one.
TEST_F(LinkTest, HomeMapChainCheck) {
    // The chain runs backwards: k is the hash of pk, so whoever presents pk proves to know the
    // value before k. The request carries k and the home server's answer has to bring pk.
    const Bytes pk{7, 7, 7};
    const Bytes k = sha256(pk);
    struct Row {
        std::string name;
        // What the home server answers. The map and the refusal can come together, and then the
        // refusal decides.
        NestedScript home;
        std::string outcome;  // "map", "ICF", "none", or a status
        // The status of the source's run afterwards, which is separate from the outcome: a broken
        // chain yields a map record with ICF while the run stays OK.
        VornReturnCode runStatus;
    };
    // In the broken chain the home server sends the single byte 8, whose hash is not k. An unknown
    // user gives no map and leaves the run's status alone, whereas an unknown identity gives no
    // map and also becomes the run's status.
    const std::vector<Row> rows = {
        {"chain holds", NestedScript().answers({params({{ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "v"}, {ObjParam::VOMP_VSA_VALUE_PK, {}, {}, pk}})}),
         "map", RetCode::VORN_RC_OK},
        {"chain broken",
         NestedScript().answers({params({{ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "v"}, {ObjParam::VOMP_VSA_VALUE_PK, {}, {}, Bytes{8}}})}), "ICF",
         RetCode::VORN_RC_OK},
        {"home refuses", NestedScript().answers({params({{ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "v"}}), params({{ObjParam::VOMP_R_STATUS, "KO"}})}),
         "KO", RetCode::VORN_RC_OK},
        {"user unknown", NestedScript().returns(RetCode::VUX_RC_UU), "none", RetCode::VORN_RC_OK},
        {"identity unknown", NestedScript().returns(RetCode::VORN_RC_UI), "none", RetCode::VORN_RC_UI},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        source = runIdentity();
        engine().setStatusVorn(RetCode::VORN_RC_OK);
        factors().homeSpid = chars("sp.home");
        factors().homeUrl = std::string(kHome);
        server(kHome, row.home);
        // These three parameters belong together: the id of the chain, the current value and the
        // algorithm with which the predecessor is hashed for the comparison.
        request({params({{ObjParam::VOMP_VSA_SECRET_ID, "chain"}, {ObjParam::VOMP_VSA_VALUE_K, {}, {}, k},
                         {ObjParam::VOMP_VSA_HASH_ALGORITHM, "SHA-256"}})});
        const auto map = mgmt().getHomeVornMap(chars("sp.new"), std::string("https://new.example/R3"), *source, engine());
        EXPECT_EQ(engine().getStatusVorn(), row.runStatus);
        if (row.outcome == "none") {
            EXPECT_EQ(map, nullptr);
            continue;
        }
        ASSERT_NE(map, nullptr);
        if (row.outcome == "map") {
            // The predecessor value does not travel on in the map. It is taken out and kept in the
            // engine's valuePK, and the home server's id is added at the end.
            EXPECT_EQ(names(*map), (std::vector<std::string>{"VornMap##VornId", "VornMap##HomeVuxSpid"}));
            EXPECT_EQ(engine().valuePK, OptBytes(pk));
            EXPECT_NE(engine().getSecondaryVornCore(), nullptr);
        } else {
            EXPECT_EQ(text(map->getCharActionParameter(ObjParam::VOMP_R_STATUS)), row.outcome);
            // A value that failed the check, or came with a refusal, must not be left in the
            // engine, where it would pass for a verified predecessor.
            EXPECT_FALSE(engine().valuePK);
        }
    }
}

TEST_F(LinkTest, HomeMapWithoutAMapIsASecondaryFailure) {
    factors().homeSpid = chars("sp.home");
    factors().homeUrl = std::string(kHome);
    // The default script completes the exchange but answers nothing. A home server that is
    // reachable yet delivers no map is treated like a failed exchange, so the call throws and does
    // not return null.
    server(kHome, {});
    try {
        mgmt().getHomeVornMap(chars("sp.new"), std::string("https://new.example/R3"), *source, engine());
        ADD_FAILURE();
    } catch (const NetworkOperationException& error) {
        EXPECT_TRUE(error.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    // No home server, or the home server itself: no map is needed.
    EXPECT_EQ(mgmt().getHomeVornMap(chars("sp.home"), std::nullopt, *source, engine()), nullptr);
    factors().homeSpid = std::nullopt;
    EXPECT_EQ(mgmt().getHomeVornMap(chars("sp.new"), std::nullopt, *source, engine()), nullptr);
    // The one exchange is the failed one from above. The two calls that return null must decide so
    // before contacting anyone.
    EXPECT_EQ(world.exchanges().size(), 1u);
}

}  // namespace
}  // namespace vorn::test
