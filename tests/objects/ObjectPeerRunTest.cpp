/*
 * Drives a complete client over HTTP against one or more reference servers running in the same
 * process, then checks both ends: what each server's peer recorded, and what the client returned,
 * stored or logged. Every test starts with an INIT run that puts an identity in the shared
 * in-memory store, then edits the peer's setup in place and starts an OPEN run whose extended use
 * acts on that identity. Setup, expected operation and scripted factors must therefore be ready
 * before a run starts, since start() hands back its result only when the run is over. The store
 * and the log outlive the single run, so later steps of a test build on earlier ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RecordingIOEnv.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "ScriptedLocalFactors.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "env/VornCorePublic.h"
#include "core/records/VornCoreBrowserVariable.h"
#include "core/VornCoreChars.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/RecordingSleeper.h"
#include "transport/HttpClient.h"
#include "transport/VornSenderHttp.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {
namespace {

using test::LocalFactorScript;
using test::RecordingIOEnv;
using test::ScriptedLocalFactors;
using ObjParam = VornObjectParameter;

// Runs of the whole client (entry, run driver, engine, the object set)
// against the test peer behind the reference server on 127.0.0.1, on a port
// the system picks. The local factors are scripted.
class ObjectPeerRun : public ::testing::Test {
protected:
    void SetUp() override {
        VornCoreEngine::install();
        VornCoreExtObjectSet::install();
        VornCoreMath::sleeper.set(sleeper);
        server.start();
    }
    // The port references are static and outlive the fixture. The factory set by
    // scriptLocalFactors() holds references to this fixture's script and log, so it has to be
    // cleared here, or the next test could reach destroyed members. The server stops first, while
    // the ports are still in place.
    void TearDown() override {
        server.stop();
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    // Shorthand for a run at the fixture's own server and peer. INIT runs leave the operation out,
    // and then no expectation is set on the peer.
    VornCoreResult run(RefProtocolSide::Run kind, std::optional<VornPeer::Operation> operation = std::nullopt) {
        return runAt(server, *side, kind, operation);
    }
    // A run launched by the given server, whose peer is behind that side.
    VornCoreResult runAt(RefServer& at, RefPeerProtocolSide& with, RefProtocolSide::Run kind,
                         std::optional<VornPeer::Operation> operation = std::nullopt) {
        const RefServer::Launch launch = at.newLaunch(kind, false);
        // The expectation has to reach the peer before entry.start(), because the exchange takes
        // place inside that call.
        if (operation) {
            with.peer().expect(*operation);
        }
        // Sender and entry are new for each run, so the client side carries over from one run to
        // the next only through the store, io and the static ports.
        auto sender = std::make_shared<VornSenderHttp>(at.r3Url(false), std::make_shared<HttpClient>());
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(launch.authId);
        // The same URL goes to the sender and into the input. The link tests later compare the
        // URLs the client reports with this r3Url(false) form, so the two must stay alike.
        input.setVuxUrl(at.r3Url(false));
        input.setBindingKey(launch.bindingKey);
        return entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
    }

    // From now on every run's manager is the script's.
    void scriptLocalFactors() {
        // A local class cannot reach the fixture's members by itself, so script and log are handed
        // in as references.
        class Factory : public VornCoreLocalFactorPort::Factory {
        public:
            Factory(LocalFactorScript& script, std::vector<std::string>& log) : script_(script), log_(log) {}
            // Each call makes a new manager, but all of them share one script and one log. Log
            // entries therefore pile up over the runs of a test, which is why the tests search the
            // log and don't compare it as a whole.
            std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                            const VornCoreEnv&) const override {
                return std::make_unique<ScriptedLocalFactors>(core, script_, log_);
            }

        private:
            LocalFactorScript& script_;
            std::vector<std::string>& log_;
        };
        // The factory keeps a reference to the script and no copy, so a test may still fill in the
        // script after this call, as the home server test does with homeSpid and homeUrl.
        VornCoreLocalFactorPort::ref.set(std::make_shared<const Factory>(script, log));
    }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    // Must stay declared before server: members are initialised in declaration order, and server's
    // initialiser reads side.
    std::shared_ptr<RefPeerProtocolSide> side = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, side};
    // Holds one record for each identity: one INIT run leaves 1, INIT runs at two servers leave 2.
    // Passing the same store to every entry is what lets an OPEN run find the identity made
    // earlier.
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    LocalFactorScript script;
    std::vector<std::string> log;
};

TEST_F(ObjectPeerRun, AnExtendedUseVerifiesThePersonalFactor) {
    // A server of generation 7: the plain verification, its proof in a wait round.
    side->peer().setup().outVersion = 7;
    run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    ASSERT_EQ(store->getMemory().size(), 1u);

    // A reference into the live peer, so the changes below take effect for the next run without
    // being handed over.
    PeerSetup& setup = side->peer().setup();
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_VERIFY_LF).getValue());
    const std::string spid = setup.spid;
    const std::string type(*EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue());
    // Each entry is name, value and secondary value. Values are raw bytes without a terminator.
    // The personal factor entry carries no value at all.
    setup.xu2Parameters = {{std::string(*ObjParam(ObjParam::VO_PAR_OBJECT_OWNER_NAME).getValue()), Bytes(spid.begin(), spid.end()),
                            std::nullopt},
                           {std::string(*ObjParam(ObjParam::VO_PAR_OBJECT_TYPE).getValue()), Bytes(type.begin(), type.end()),
                            std::nullopt},
                           {std::string(*ObjParam(ObjParam::VOMP_USE_PERSONAL_FACTOR).getValue()), std::nullopt, std::nullopt},
                           // The factor's proof goes to the server in a wait round.
                           {std::string(*ObjParam(ObjParam::VO_PAR_WAITING_MESSAGE).getValue()), Bytes{'X', 'W'}, std::nullopt},
                           {std::string(*ObjParam(ObjParam::VO_PAR_WAITING_DELAY).getValue()), Bytes{'1'}, std::nullopt}};
    scriptLocalFactors();
    const VornCoreResult use = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    EXPECT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    EXPECT_EQ(use.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    // Checked by itself, since the comparison below could also hold if neither side had a key.
    EXPECT_TRUE(use.getAuthKey());
    EXPECT_EQ(use.getAuthKey(), side->peer().expectedAuthKey());
    const std::string verified = "verifyLocalFactor PF " + spid;
    // The search matches whole entries, so the spid has to be right as well as the call's name.
    // The full log is printed when the entry is absent.
    EXPECT_NE(std::find(log.begin(), log.end(), verified), log.end()) << ::testing::PrintToString(log);
    EXPECT_EQ(side->peer().waitRounds(), 1);
}

// Builds a peer parameter from text. The bytes are copied at their exact length, so the views need
// not outlive the call. Without the third argument the secondary value stays absent, while an
// empty string gives a secondary value that is present with length 0.
PeerParameter parameter(ObjParam name, std::string_view value, std::optional<std::string_view> secondary = std::nullopt) {
    PeerParameter q{std::string(*name.getValue()), Bytes(value.begin(), value.end()), std::nullopt};
    if (secondary) {
        q.secondary = Bytes(secondary->begin(), secondary->end());
    }
    return q;
}

// The client's parameters of that name, in order.
std::vector<PeerParameter> sent(const VornPeer& peer, ObjParam name) {
    std::vector<PeerParameter> out;
    for (const auto& q : peer.clientParameters()) {
        if (q.name == *name.getValue()) {
            out.push_back(q);
        }
    }
    return out;
}

std::string textOf(const OptBytes& bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>"); }

// The link run spans both servers. The source's extended use names the target, the client carries
// the link request to the target in a secondary exchange, and the target's answer goes back to the
// source as client parameters. Each peer's record is checked for its part of that path.
TEST_F(ObjectPeerRun, AnExtendedUseLinksTheIdentitiesAtTwoServers) {
    // The user holds identities at two servers, each a reference server with
    // a peer of its own on a port of its own.
    auto targetSide = std::make_shared<RefPeerProtocolSide>();
    // This server is local to the test, so TearDown doesn't know it; the test starts and stops it
    // itself.
    RefServer target{RefServerOptions{}, targetSide};
    target.start();
    PeerSetup& targetSetup = targetSide->peer().setup();
    // Each peer gets its own spid before its INIT run, because the identity is made under that
    // name and the link request below refers to it.
    targetSetup.spid = "target.example";
    targetSetup.displayName = "Target Example";
    side->peer().setup().spid = "source.example";
    runAt(target, *targetSide, RefProtocolSide::Run::INIT);
    ASSERT_TRUE(targetSide->peer().completed()) << targetSide->peer().lastFailure();
    run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    ASSERT_EQ(store->getMemory().size(), 2U);

    // The target answers the link with its signed server-map update, and one
    // value that is not the source's business.
    const std::string update(*VornObjectMethod(VornObjectMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP).getValue());
    // Six values, of which five are expected at the source: the action, the reference spid, the
    // il-7 and user-42 ids and the signature. VOMP_SYNC_VORN_MAP_HOME_VUX_SPID is the one the
    // client has to hold back.
    targetSetup.sx3Parameters = {parameter(ObjParam::VO_PAR_ACTION, update),
                                 parameter(ObjParam::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, "target.example"),
                                 parameter(ObjParam::VOMP_SYNC_VORN_MAP_IL_VID, "il-7"),
                                 parameter(ObjParam::VOMP_SYNC_USER_REFERENCE_ID, "user-42"),
                                 parameter(ObjParam::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, "home.example"),
                                 parameter(ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, "signed-map")};
    // A server asks without a binding of its own for the secondary exchange.
    targetSetup.bindingKey.reset();

    PeerSetup& setup = side->peer().setup();
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_IDENTITY_LINK).getValue());
    const std::string type(*EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue());
    // The target is named by its spid alone. The URL that the source later receives as the
    // secondary value has to come from the client's own record of the target.
    setup.xu2Parameters = {parameter(ObjParam::VO_PAR_OBJECT_OWNER_NAME, "source.example"),
                           parameter(ObjParam::VO_PAR_OBJECT_TYPE, type), parameter(ObjParam::VOMP_REMOTE_VUX, "target.example")};
    const VornCoreResult link = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    EXPECT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    EXPECT_TRUE(link.getAuthKey());
    EXPECT_EQ(link.getAuthKey(), side->peer().expectedAuthKey());

    // The target heard the link request for the source identity and completed
    // its secondary exchange.
    EXPECT_TRUE(targetSide->peer().completed()) << targetSide->peer().lastFailure();
    const VornPeer& targetPeer = targetSide->peer();
    ASSERT_EQ(sent(targetPeer, ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID).size(), 1U);
    EXPECT_EQ(textOf(sent(targetPeer, ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)[0].value), "source.example");
    // The action differs by direction: the target is sent VOM_IDENTITY_LINK, while the source is
    // sent the VOM_SYNCHRONIZE_UPDATE_VORN_MAP that the target answered with.
    ASSERT_EQ(sent(targetPeer, ObjParam::VO_PAR_ACTION).size(), 1U);
    EXPECT_EQ(textOf(sent(targetPeer, ObjParam::VO_PAR_ACTION)[0].value),
              *VornObjectMethod(VornObjectMethod::VOM_IDENTITY_LINK).getValue());

    // The source got the linked identity and the target's update, without the value not meant for it.
    const VornPeer& source = side->peer();
    const auto remote = sent(source, ObjParam::VOMP_REMOTE_VUX);
    // Collected only for the failure message below, to show everything the source was sent.
    std::string names;
    for (const auto& q : source.clientParameters()) {
        names += q.name + "=" + textOf(q.value) + " ";
    }
    ASSERT_EQ(remote.size(), 1U) << names;
    EXPECT_EQ(textOf(remote[0].value), "target.example");
    EXPECT_EQ(textOf(remote[0].secondary), target.r3Url(false));
    ASSERT_EQ(sent(source, ObjParam::VO_PAR_ACTION).size(), 1U);
    EXPECT_EQ(textOf(sent(source, ObjParam::VO_PAR_ACTION)[0].value), update);
    // The values that must arrive unchanged. The action, also passed on, is checked just above.
    const std::pair<ObjParam, std::string> copied[] = {{ObjParam::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, "target.example"},
                                                {ObjParam::VOMP_SYNC_VORN_MAP_IL_VID, "il-7"},
                                                {ObjParam::VOMP_SYNC_USER_REFERENCE_ID, "user-42"},
                                                {ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, "signed-map"}};
    for (const auto& [name, value] : copied) {
        // The assertions in this loop share their lines, so the trace tells which parameter
        // failed.
        SCOPED_TRACE(*name.getValue());
        ASSERT_EQ(sent(source, name).size(), 1U);
        EXPECT_EQ(textOf(sent(source, name)[0].value), value);
    }
    EXPECT_TRUE(sent(source, ObjParam::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID).empty());
    // Both identities are still in use.
    for (const auto& record : store->getMemory()) {
        EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    }
    target.stop();
}

// The client has no record for the target named by the source, so the link takes a detour: it asks
// the home server for the target's URL and a signed map, has an identity made at the target, and
// only then sends the link there and reports to the source. All of this happens within one OPEN
// run.
TEST_F(ObjectPeerRun, ALinkToAServerWithoutTheUsersIdentityHasItMadeThere) {
    // Three servers, each with a peer of its own: the source of the run, the
    // user's home server, which knows the target's URL, and the target, which
    // holds no identity of the user yet.
    auto homeSide = std::make_shared<RefPeerProtocolSide>();
    RefServer home{RefServerOptions{}, homeSide};
    home.start();
    auto targetSide = std::make_shared<RefPeerProtocolSide>();
    RefServer target{RefServerOptions{}, targetSide};
    target.start();
    PeerSetup& homeSetup = homeSide->peer().setup();
    homeSetup.spid = "home.example";
    PeerSetup& targetSetup = targetSide->peer().setup();
    targetSetup.spid = "target.example";
    side->peer().setup().spid = "source.example";
    runAt(home, *homeSide, RefProtocolSide::Run::INIT);
    ASSERT_TRUE(homeSide->peer().completed()) << homeSide->peer().lastFailure();
    run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    // Home and source only. No INIT run is made at the target, so a target record found later must
    // come from the link run.
    ASSERT_EQ(store->getMemory().size(), 2U);
    scriptLocalFactors();
    // Set before the link run, in which the scripted factors supply the home server's spid and URL
    // to the client.
    script.homeSpid = VornCoreChars::fromUtf8(std::string_view("home.example"));
    script.homeUrl = home.r3Url(false);
    homeSetup.bindingKey.reset();
    // The home server answers both of its questions the same way: the
    // servers it knows and the user's server map for a new identity.
    homeSetup.sx3Parameters = {parameter(ObjParam::VOMP_REPLICA_REMOTE_VUX, "target.example", target.r3Url(false)),
                               parameter(ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, "vorn-id-1"),
                               parameter(ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, "home-signed"),
                               parameter(ObjParam::VOMP_R_STATUS, "OK")};

    // The target answers the client's opening with an init, then the link
    // with its server-map update.
    targetSetup.initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
    const std::string update(*VornObjectMethod(VornObjectMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP).getValue());
    targetSetup.sx3Parameters = {parameter(ObjParam::VO_PAR_ACTION, update),
                                 parameter(ObjParam::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, "target.example"),
                                 parameter(ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE, "signed-map")};
    PeerSetup& setup = side->peer().setup();
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_IDENTITY_LINK).getValue());
    const std::string type(*EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue());
    setup.xu2Parameters = {parameter(ObjParam::VO_PAR_OBJECT_OWNER_NAME, "source.example"),
                           parameter(ObjParam::VO_PAR_OBJECT_TYPE, type), parameter(ObjParam::VOMP_REMOTE_VUX, "target.example")};
    const VornCoreResult link = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    EXPECT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    EXPECT_EQ(link.getAuthKey(), side->peer().expectedAuthKey());

    // The identity made at the target is the client's too.
    const VornPeer& targetPeer = targetSide->peer();
    EXPECT_TRUE(targetPeer.completed()) << targetPeer.lastFailure() << " / home: " << homeSide->peer().lastFailure();
    // Exactly one identity at the target. Its uid is compared with the client's record below,
    // which shows that both sides hold the same identity and not merely one each.
    ASSERT_EQ(targetPeer.identities().size(), 1U);
    VornCoreMemory memory(*store);
    const auto made = memory.findRecord(VornCoreChars::fromUtf8(std::string_view("target.example")), 0);
    // Stops the test before made is dereferenced if the client kept no record.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    EXPECT_EQ(made->getUid(), std::optional<Bytes>(targetPeer.identities()[0].uid));
    const auto remote = sent(side->peer(), ObjParam::VOMP_REMOTE_VUX);
    ASSERT_EQ(remote.size(), 1U);
    EXPECT_EQ(textOf(remote[0].value), "target.example");
    EXPECT_EQ(textOf(remote[0].secondary), target.r3Url(false));
    // The source gave only the target's spid, so this URL reached the client through the home
    // server's reply.
    EXPECT_EQ(made->getVuxUrl(), std::optional<std::string>(target.r3Url(false)));
    ASSERT_EQ(sent(side->peer(), ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE).size(), 1U);
    // The home server's signature is "home-signed" and the target's is "signed-map". The different
    // texts make a mix-up of the two replies visible here.
    EXPECT_EQ(textOf(sent(side->peer(), ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE)[0].value), "signed-map");
    target.stop();
    home.stop();
}

// Three extended uses on one object named "keys": making the pairs, a decrypt that succeeds, and a
// decrypt with a damaged private key. The later two depend on the pairs that the peer kept from
// the first.
TEST_F(ObjectPeerRun, ACryptoObjectsKeyOpensWhatThePeerEnciphered) {
    run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    PeerObjects& objects = side->peer().objects();
    PeerSetup& setup = side->peer().setup();
    setup.xuObjectName = "keys";

    // The server asks for two pairs; the client hands them out and keeps none.
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_INIT).getValue());
    setup.xu2Parameters = PeerObjects::cryptoInit("keys", 2, 1024);
    const VornCoreResult init = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure() << side->peer().clientStatus().value_or("-");
    EXPECT_EQ(init.getAuthKey(), side->peer().expectedAuthKey());
    ASSERT_EQ(objects.cryptoPairs().size(), 2U);
    // Two equal keys would mean that one pair was handed out twice.
    EXPECT_NE(objects.cryptoPairs()[0].publicKey, objects.cryptoPairs()[1].publicKey);
    const auto& identity = *store->getMemory().at(0);
    // Looks in the stored identity for the object that the Init run should have registered. A
    // negative index means it was not found, and an index from EXT_STATIC upwards is refused as
    // well; the template test uses an index from this same range to read the identity's object
    // profile.
    const std::int32_t index = VornCoreMath::findExtObject(VornCoreChars::fromUtf8(std::string_view("keys")),
                                                           EOPTypeName(EOPTypeName::EOP_TYPE_1_CRYPTO),
                                                           VornObjectMethod(VornObjectMethod::VOM_READ), &identity);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, VornCoreMath::EXT_STATIC);

    // Bytes enciphered by the peer under the first public key come back in the clear.
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_AUTHENTICATED_DECRYPT).getValue());
    // Holds a zero byte and bytes above 0x7f, so a path that treated the data as text would cut or
    // change it.
    const Bytes plain{0x00, 0x7f, 0x80, 0xff, 's', 'e', 'c', 'r', 'e', 't'};
    // Needs the pairs from the Init run, so it is called on the peer's objects, whereas
    // cryptoInit() is static.
    setup.xu2Parameters = objects.cryptoDecrypt("keys", plain);
    const VornCoreResult decrypt = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    EXPECT_TRUE(decrypt.getAuthKey());
    ASSERT_TRUE(objects.decrypted());
    EXPECT_TRUE(objects.decryptedAsSent());

    // A private key damaged on the way (its encoding's head) opens nothing,
    // and the run ends without a key.
    setup.xu2Parameters = objects.cryptoDecrypt("keys", plain);
    // Relies on cryptoDecrypt() placing the private key in the secondary value of its last
    // parameter. Appending parameters before this line, as the test with the factor does, would
    // make back() pick another one.
    Bytes& damaged = *setup.xu2Parameters.back().secondary;
    // Flipping one bit changes the byte whatever it held: 0x30 would become 0x31, and 0x31 would
    // become 0x30.
    damaged[2] ^= 0x01;
    const VornCoreResult refused = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    EXPECT_FALSE(refused.getAuthKey());
    // The run before did leave a decrypted value, so this also shows that the old result is not
    // still being reported.
    EXPECT_FALSE(objects.decrypted());
}

TEST_F(ObjectPeerRun, ADecryptWithTheFactorAnswersAndProvesTheFactorInOneExtendedUse) {
    // A server of generation 7: the factor's proof goes in a wait round.
    side->peer().setup().outVersion = 7;
    run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    PeerObjects& objects = side->peer().objects();
    PeerSetup& setup = side->peer().setup();
    setup.xuObjectName = "keys";
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_INIT).getValue());
    setup.xu2Parameters = PeerObjects::cryptoInit("keys", 1, 1024);
    run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    ASSERT_EQ(objects.cryptoPairs().size(), 1U) << side->peer().lastFailure();

    scriptLocalFactors();
    // One variable feeds both the setup and the request builder, so the method announced and the
    // one in the parameters cannot drift apart.
    const VornObjectMethod method(VornObjectMethod::VOM_AUTHENTICATED_DECRYPT_WITH_LF);
    setup.xuMethod = std::string(*method.getValue());
    const Bytes plain{'t', 'a', 'r', 'g', 'e', 't'};
    setup.xu2Parameters = objects.cryptoDecrypt("keys", plain, method);
    // These are appended to the decrypt parameters, so a single request asks for both the plain
    // bytes and the factor.
    setup.xu2Parameters.push_back(PeerObjects::text(ObjParam::VOMP_USE_PERSONAL_FACTOR, ""));
    setup.xu2Parameters.push_back(PeerObjects::text(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"));
    setup.xu2Parameters.push_back(PeerObjects::text(ObjParam::VO_PAR_WAITING_DELAY, "1"));
    // Compared as a difference, so the check holds whatever count the earlier runs left.
    const std::int32_t roundsBefore = side->peer().waitRounds();
    const VornCoreResult result = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    EXPECT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    EXPECT_EQ(result.getAuthKey(), side->peer().expectedAuthKey());
    // The plain bytes in the extended use's reply; the factor's step (here
    // the making of the personal factor, since the user has none) after the
    // server's OK in the wait round.
    EXPECT_TRUE(objects.decryptedAsSent());
    EXPECT_EQ(side->peer().waitRounds(), roundsBefore + 1);
    const std::string made = "createLocalFactor PF " + setup.spid + " 0";
    EXPECT_NE(std::find(log.begin(), log.end(), made), log.end()) << ::testing::PrintToString(log);
}

// After the object is made by an ordinary OPEN run, the variable is written and read through the
// entry's own calls and not through start(). The read still reaches the server, because the peer
// has to supply the key, so the peer's counters are checked along with the value.
TEST_F(ObjectPeerRun, ABrowserVariableOfOneFactorIsReadBackThroughThePeer) {
    run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    PeerObjects& objects = side->peer().objects();
    PeerSetup& setup = side->peer().setup();
    const std::string spid = setup.spid;
    setup.xuObjectName = "browser";
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_INIT).getValue());
    setup.xu2Parameters = objects.browserInit("browser");
    run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();

    scriptLocalFactors();
    // The read's secondary exchange comes without a launch, so without a binding.
    setup.bindingKey.reset();
    // runAt() only makes launched runs, so sender and entry are built here. They use the fixture's
    // store and io, where the identity and the browser object were left.
    auto sender = std::make_shared<VornSenderHttp>(server.r3Url(false), std::make_shared<HttpClient>());
    VornCorePublic entry(0, VornCoreEnv(store, io));
    VornCoreBrowserVariable variable;
    variable.setVariableName(std::string("pin"));
    // The scope is the server's spid, the same one that is passed to the read below.
    variable.setVariableScope(VornCoreChars::fromUtf8(std::string_view(spid)));
    variable.setVariableValue(std::string("12345"));
    variable.setVerificationLevel(BrowserVariableVerificationLevel::ONE_FACTOR_PROTECTION);
    ASSERT_EQ(entry.writeBrowserVariableValue(sender, {variable}), VornReturnCode::VORN_RC_OK);

    // Only the server can open the value's key; the client asks it in a
    // secondary exchange that needs no factor.
    const auto read = entry.readBrowserVariables(sender, spid, {"pin"});
    ASSERT_TRUE(read) << ::testing::PrintToString(log) << side->peer().lastFailure();
    ASSERT_EQ(read->size(), 1U);
    EXPECT_EQ(read->at(0).getVariableName(), std::optional<std::string>("pin"));
    EXPECT_EQ(read->at(0).getVariableValue(), std::optional<std::string>("12345"));
    // One variable is read, so one key is asked for; the next check shows that the peer could read
    // it.
    EXPECT_EQ(objects.requestedKeyIds().size(), 1U);
    EXPECT_EQ(objects.unreadableKeys(), 0);
    const std::string asked = "askVuxLF " + spid + " none";
    EXPECT_NE(std::find(log.begin(), log.end(), asked), log.end()) << ::testing::PrintToString(log);
}

// Rights are set in one run and read back in later ones, so what the peer receives has to come
// from what the client stored between runs.
TEST_F(ObjectPeerRun, ATemplateObjectsRightsAreListedToThePeer) {
    run(RefProtocolSide::Run::INIT);
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    PeerObjects& objects = side->peer().objects();
    PeerSetup& setup = side->peer().setup();
    const EOPTypeName type(EOPTypeName::EOP_TYPE_2_TEMPLATE);
    setup.xuObjectName = "tpl";
    // Runs one extended use on "tpl" and checks its outcome. It captures by reference, so it edits
    // the live setup. The method goes into both the setup and the request, and is named in the
    // failure message because the calls share these lines.
    const auto use = [&](VornObjectMethod method, std::vector<PeerParameter> more) {
        setup.xuMethod = std::string(*method.getValue());
        setup.xu2Parameters = PeerObjects::request(type, "tpl", method, std::move(more));
        const VornCoreResult result = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
        EXPECT_TRUE(side->peer().completed()) << *method.getValue() << ": " << side->peer().lastFailure();
        EXPECT_EQ(result.getAuthKey(), side->peer().expectedAuthKey());
    };
    // The Init's second phase follows the server's OK in a wait round.
    use(VornObjectMethod::VOM_INIT, {PeerObjects::text(ObjParam::VO_PROF_LF_LOCK_DELAY, "30"),
                                     PeerObjects::text(ObjParam::VO_PAR_WAITING_MESSAGE, "XW"),
                                     PeerObjects::text(ObjParam::VO_PAR_WAITING_DELAY, "1")});
    EXPECT_EQ(side->peer().waitRounds(), 1);
    // Each right is a value and a secondary value: "other.example" with "Read", and "*" with
    // "TemplateA".
    use(VornObjectMethod::VOM_SET_EXECUTE_RIGHT, {PeerObjects::text(ObjParam::VO_PAR_ACCESS_RIGHT, "other.example", "Read"),
                                                  PeerObjects::text(ObjParam::VO_PAR_ACCESS_RIGHT, "*", "TemplateA")});
    use(VornObjectMethod::VOM_READ, {PeerObjects::text(ObjParam::VOMP_ALL, "")});
    // Compared as vectors, so the order in which the rights were set has to be kept too.
    EXPECT_EQ(objects.accessRights(), (std::vector<std::pair<std::string, std::string>>{
                                          {"other.example", "Read"}, {"*", "TemplateA"}}));
    // A read without "All" lists none.
    use(VornObjectMethod::VOM_READ, {});
    // The read before gave two rights, so an empty list shows that the peer holds the latest
    // answer and doesn't add to the old one.
    EXPECT_TRUE(objects.accessRights().empty());
    const std::int32_t index =
        VornCoreMath::findExtObject(VornCoreChars::fromUtf8(std::string_view("tpl")), type,
                                    VornObjectMethod(VornObjectMethod::VOM_READ), store->getMemory().at(0).get());
    ASSERT_GE(index, 0);
    ASSERT_LT(index, VornCoreMath::EXT_STATIC);
    // The delay was sent as the text "30" in the Init and is expected in the stored profile as the
    // number 30, unchanged by the rights and reads that came after it.
    EXPECT_EQ(store->getMemory().at(0)->getExtObjectProfile(index)->getLfLockDelay(), 30);
}

}  // namespace
}  // namespace vorn
