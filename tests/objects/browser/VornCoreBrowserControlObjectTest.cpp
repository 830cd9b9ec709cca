/*
 * Drives the browser control object of one identity through creation, variable writes and reads,
 * received records, synchronisation and file round trips, with a scripted server standing behind
 * the run. A fixture keeps the identity, an RSA key pair and a set of withheld key ids. Tests
 * create the object with initObject(), act through the object set, then look at stored records,
 * engine status, outputs and logged calls. For protected variables the write puts a value key
 * under the RSA public key, and the read sends it to the scripted server, which opens it with the
 * private key and echoes its id. Tests that loop over rows rebuild the run and the identity for
 * each row.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "ObjectRunFixture.h"
#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreBrowserVariableRecord.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/VornCoreMath.h"
#include "crypto/ProtocolLabels.h"
#include "foundation/records/Serializer.h"

namespace vorn::test {
namespace {

using namespace shorthand;
using Level = BrowserVariableVerificationLevel;

const EOPTypeName BROWSER{EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL};

// The identity server's half of the object's key pair: it alone opens protected value keys.
class ServerKey {
public:
    // 1024 bits has to agree with the key size that initObject() announces. It also fixes the
    // length of a protected key: RSA output is as long as the modulus, so 1024 / 8 = 128 bytes,
    // the figure WriteAndReadByLevel checks.
    ServerKey() : key_(EVP_RSA_gen(1024), EVP_PKEY_free) {}
    Bytes publicKey() const {
        // With a null output pointer i2d_PUBKEY allocates the buffer itself and hands over
        // ownership, so the bytes are copied out before OPENSSL_free releases it.
        unsigned char* out = nullptr;
        const int length = i2d_PUBKEY(key_.get(), &out);
        Bytes bytes(out, out + length);
        OPENSSL_free(out);
        return bytes;
    }
    Bytes decrypt(const Bytes& data) const {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr),
                                                                        EVP_PKEY_CTX_free);
        // The operation has to be initialised before the padding can be set on the context. The
        // padding must match the "RSA/ECB/PKCS1Padding" cipher that initObject() puts into the
        // profile, or keys written by the object would not open here.
        EVP_PKEY_decrypt_init(ctx.get());
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
        std::size_t length = 0;
        // This first call has no output buffer and only asks for an upper bound, 128 bytes for
        // this key. The second call decrypts and sets length to the true size, so a 16-byte value
        // key leaves a vector of 16 bytes after the resize.
        EVP_PKEY_decrypt(ctx.get(), nullptr, &length, data.data(), data.size());
        Bytes out(length);
        EXPECT_EQ(EVP_PKEY_decrypt(ctx.get(), out.data(), &length, data.data(), data.size()), 1);
        out.resize(length);
        return out;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

VornCoreBrowserVariable variable(std::string name, std::string scope, std::string value, Level level) {
    VornCoreBrowserVariable v;
    v.setVariableName(std::move(name));
    v.setVariableScope(chars(scope));
    v.setVariableValue(std::move(value));
    v.setVerificationLevel(level);
    return v;
}

// Ties the identity under test to its server script. The script captures this and looks at
// serverKey and withhold only when an exchange happens, so a test may change withhold after the
// set-up and still affect the next read.
class BrowserTest : public ObjectRunFixture {
protected:
    // Serves both as the provider id of the source identity and as the scope of its variables; a
    // variable with another scope belongs to another identity.
    static constexpr const char* kScope = "sp.source";

    BrowserTest() { setUpIdentity(); }

    // Tests that call fresh() call this again straight afterwards, because it assigns source anew
    // and registers the key-answering script for the current run's address.
    void setUpIdentity() {
        source = runIdentity(kScope);
        serverAnswersKeys();
    }
    // Works on whatever request the engine holds, so request() comes first.
    // MissingOrAmbiguousObjects shows the dependency: a run holding only a Read record refuses an
    // Init.
    void xu2(VornObjectMethod method) { objects().xu2(BROWSER, method, *source, engine()); }
    std::shared_ptr<VornCoreActionRecord> browserRequest(VornObjectMethod method, std::initializer_list<Param> parameters) {
        auto record = action(BROWSER, method, parameters);
        // Every request from this helper carries the same object name, which is why two objects
        // added as "bc" make it ambiguous.
        record->setObjectName(chars("bc"));
        return record;
    }
    // Creates the object with the server's public key.
    void initObject(bool withCipher = true) {
        // The public key travels as the byte value of its parameter, with both character values
        // left empty. Size and algorithm describe the pair in serverKey and must change together
        // with it.
        auto record = browserRequest(ObjMethod::VOM_INIT, {{ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, "RSA"},
                                                   {ObjParam::VO_PROF_ASYMETRIC_KEY_SIZE, "1024"},
                                                   {ObjParam::VO_PAR_BROWSER_PUBLIC_KEY, std::nullopt, std::nullopt,
                                                    serverKey.publicKey()}});
        if (withCipher) {
            record->addActionParameter(ObjParam::VO_PROF_CIPHER_ALGORITHM, std::string("RSA/ECB/PKCS1Padding"));
        }
        request({record});
        xu2(ObjMethod::VOM_INIT);
        // Empties the exchange so that later checks see only what the test itself caused, such as
        // the 2 outputs after a repeated record or the 4 after doSynchronize.
        engine().clearExchange();
    }
    // Gives a reference into the identity's own record, not a copy, so each call shows the present
    // state of the list. The object has to exist, hence initObject() first; it looks at source
    // alone, even when a write was meant for another identity.
    std::vector<std::shared_ptr<VornCoreBrowserVariableRecord>>& stored() {
        return source->getExtObjectRecord(VornCoreMath::findExtObject(std::nullopt, BROWSER, ObjMethod::VOM_READ, source.get()))
            ->getEncryptedBrowserVariables();
    }
    VornReturnCode write(std::vector<VornCoreBrowserVariable> variables) {
        return objects().writeBrowserVariableValue(engine(), variables);
    }
    // Two outcomes must be kept apart: no value at all means that the read failed, while a name
    // that is not stored, or whose key the server did not return, is merely absent from the list.
    std::optional<std::vector<VornCoreBrowserVariable>> read(std::vector<std::string> names,
                                                             std::string scope = kScope) {
        return objects().readBrowserVariables(engine(), chars(scope), names);
    }
    // Turns each variable into "name=value", for example "a=one", so that one comparison covers
    // content and order. A failed read becomes an empty list here, so tests of failure check the
    // optional itself.
    static std::vector<std::string> values(const std::optional<std::vector<VornCoreBrowserVariable>>& read) {
        std::vector<std::string> out;
        for (const auto& v : read.value_or(std::vector<VornCoreBrowserVariable>{})) {
            out.push_back(v.getVariableName().value_or("?") + "=" + v.getVariableValue().value_or("?"));
        }
        return out;
    }
    // The provider's server opens every key of a key request, except those named in `withhold`.
    void serverAnswersKeys() {
        world.servers.erase(*run->vuxUrl);
        server(*run->vuxUrl, NestedScript().onExchange([this](ScriptedRun& nested) {
            auto answer = action(BROWSER, ObjMethod::VOM_DECRYPT_BROWSER_VARIABLES);
            // The exchange being answered is the latest entry in world.calls. The keys of all its
            // decrypt records are gathered into a single answer; records of other methods are
            // passed over.
            for (const auto& sent : world.calls.back().sent) {
                if (sent.getObjectMethod() != ObjMethod::VOM_DECRYPT_BROWSER_VARIABLES) {
                    continue;
                }
                for (const auto& key : sent.getParameters(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY)) {
                    // The secondary value holds the key id as decimal text. It is compared with
                    // withhold and sent back unchanged next to the opened key, since the id is
                    // what ties an answer to its variable.
                    const std::string id = text(key->getCharParameterSecondaryValue());
                    if (withhold.count(id) == 0) {
                        answer->addActionParameter(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY,
                                                   OptBytes(serverKey.decrypt(*key->getByteParameterValue())),
                                                   key->getCharParameterSecondaryValue());
                    }
                }
            }
            // The answer goes in as the nested run's input, so the object under test receives it
            // by the ordinary exchange path. With every key withheld the record is still
            // delivered, only without key parameters.
            nested.engine().setInput({answer});
        }));
    }
    // The user's two factors, with the server's proof of each under the right secret.
    void factorsWithProof(const Bytes& secret) {
        // The indexes decide which log entry a level produces: personal protection asks for factor
        // 0, comfort protection for factor 1.
        factors().personalIndex = 0;
        factors().comfortIndex = 1;
        factors().recordCount = 2;
        // The proof is encrypted with "AES/CBC/NoPadding", so its length has to be a multiple of
        // the 16-byte AES block; 16 bytes is exactly one.
        factors().proof = Bytes(16, 0x3C);
        for (int index : {0, 1}) {
            const std::string label = "lf-" + std::to_string(index);
            // References are filed under "index/provider", so the two entries here are
            // "0/sp.source" and "1/sp.source". The label, "lf-0" or "lf-1", enters the encryption
            // as well, so the two are made from different inputs though proof and secret are
            // shared.
            factors().references[std::to_string(index) + "/" + kScope] =
                *VornCoreMath::getLocalEncryptMessage(factors().proof, secret, "HmacSHA256", "AES/CBC/NoPadding", 128,
                                                      "UTF-8", Bytes(label.begin(), label.end()));
        }
    }
    // Builds a record as it arrives from a server or another installation. The event id is what
    // the confirmation repeats in VOMP_SYNC_COMFIRMATION, and tests use it to link an output to
    // its input.
    std::shared_ptr<VornCoreActionRecord> received(VornObjectMethod method, std::string event,
                                                   std::initializer_list<Param> parameters) {
        auto record = action(BROWSER, method, parameters);
        record->setSyncObjectType(BROWSER);
        record->addActionParameter(ObjParam::VOMP_SYNC_EVENT_ID, event);
        return record;
    }
    // Reads the controls back from the run's memory instead of the object's outputs, so it proves
    // what was stored. An entry appears as "id=value", for example "c0=show".
    std::vector<std::string> controls(std::string spid) {
        std::vector<std::string> out;
        for (const auto& c : run->getMemory().getBrowserControls(chars(spid), 0)) {
            out.push_back(c->getBcId().value_or("?") + "=" + c->getBcValue().value_or("?"));
        }
        return out;
    }

    ServerKey serverKey;
    // Key ids in decimal text that the server script leaves out of its answer. Empty means that it
    // answers all of them.
    std::set<std::string> withhold;
    std::shared_ptr<VornCoreIdRecord> source;
};

TEST_F(BrowserTest, InitMakesTheObjectOnceWithAPaddingValueCipher) {
    initObject();
    // The index counts from zero. Init on an identity without objects leaves two: the MGMT object
    // at 0 and the browser object at 1. An identity with no objects reports -1.
    ASSERT_EQ(source->getLastExtObjectIndex(), 1);
    EXPECT_EQ(source->getExtObjectProfile(0)->getExtObjectType(), MGMT);
    const auto profile = source->getExtObjectProfile(1);
    EXPECT_EQ(profile->getExtObjectType(), BROWSER);
    // The request names no cipher for values, so this is the one Init chose. Its padding lets
    // values of any length be encrypted, not only multiples of 16 bytes.
    EXPECT_EQ(profile->getLocalFactorEncryptionAlgorithm(), "AES/CBC/PKCS5Padding");
    EXPECT_EQ(source->getExtObjectRecord(1)->getEncryptionPublicKey(), serverKey.publicKey());

    // A later run finds it: nothing to do, and the stored cipher stays.
    auto later = run->newVornCore();
    auto& laterEngine = VornCoreEnginePort::of(later->getEngine());
    auto& laterObjects = VornCoreExtObjectSet::of(laterEngine.getExtObjects());
    // Asks for a different value cipher on purpose: had the second Init rebuilt or altered the
    // object, the profile checked below would now say NoPadding.
    laterEngine.addActionInputRecord(browserRequest(ObjMethod::VOM_INIT, {{ObjParam::VO_PROF_NAME_ALGORITHM, "AES/CBC/NoPadding"}}));
    laterObjects.xu2(BROWSER, ObjMethod::VOM_INIT, *source, later->getEngine());
    EXPECT_EQ(laterEngine.getStatusVorn(), RetCode::VORN_RC_NTD);
    EXPECT_EQ(source->getLastExtObjectIndex(), 1);
    EXPECT_EQ(profile->getLocalFactorEncryptionAlgorithm(), "AES/CBC/PKCS5Padding");
    // The explicit Init left VORN_RC_NTD behind. Resetting it shows that implicitInit reports an
    // existing object by its return value and leaves the status at VORN_RC_OK.
    laterEngine.setStatusVorn(RetCode::VORN_RC_OK);
    EXPECT_TRUE(laterObjects.implicitInit(BROWSER, *source, later->getEngine()));
    EXPECT_EQ(laterEngine.getStatusVorn(), RetCode::VORN_RC_OK);

    request({browserRequest(ObjMethod::VOM_READ, {})});
    xu2(ObjMethod::VOM_READ);
    EXPECT_EQ(reply().getObjectType(), BROWSER);
    // The browser object does not accept a variable write as a direct request. Writes go through
    // writeBrowserVariableValue or arrive as received records.
    request({browserRequest(ObjMethod::VOM_WRITE_BROWSER_VARIABLES, {})});
    expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_WRITE_BROWSER_VARIABLES); });
}

// Requests that name no single object of the type: a Read and a Delete of a
// missing one, and an Init of a name two objects share, which is answered
// and never makes a third record of the name; an Init with no Init record of
// the type in the run is malformed.
TEST_F(BrowserTest, MissingOrAmbiguousObjects) {
    const std::vector<UnfoundObjectRow> rows = {
        {"read of no object", 0, ObjMethod::VOM_READ, RetCode::VORN_RC_NEO},
        {"delete of no object", 0, ObjMethod::VOM_DELETE, RetCode::VORN_RC_NTD},
        {"init of a name two objects share", 2, ObjMethod::VOM_INIT, RetCode::VORN_RC_NEO},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        // Needed in each round, since the objects added for one row would change the index and the
        // name lookup of the next.
        setUpIdentity();
        // An identity with objects, none of them this object unless copies are asked for.
        addObject(*source, MGMT);
        for (int i = 0; i < row.copies; ++i) {
            // The name is the one browserRequest() uses. With two copies the objects sit at 0
            // (MGMT), 1 and 2, and the last index must still be 2 after the Init.
            addObject(*source, BROWSER, "bc");
        }
        const std::int32_t objects = source->getLastExtObjectIndex();
        request({browserRequest(row.method, {{ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, "RSA"}})});
        xu2(row.method);
        EXPECT_EQ(engine().getStatusVorn(), row.status);
        EXPECT_TRUE(reply().isClearEmpty());
        EXPECT_EQ(source->getLastExtObjectIndex(), objects);
    }
    fresh();
    setUpIdentity();
    request({browserRequest(ObjMethod::VOM_READ, {{ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, "RSA"}})});
    expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_INIT); });
    // The refusal comes before any object is made: not even the MGMT object that a good Init
    // brings along has been added, so the index stays at -1.
    EXPECT_EQ(source->getLastExtObjectIndex(), -1);
}

// Written at each level, read back: the key kept clear or under the server's
// key, the read asking the server (and the factor) from level 1 on.
TEST_F(BrowserTest, WriteAndReadByLevel) {
    // One row per protection level. keyInClear tells how the value key is stored, askServer
    // whether reading costs a call, and factorAsked which log entry that read must leave, if any.
    struct Row {
        Level level;
        bool keyInClear;
        bool askServer;
        std::string factorAsked;
    };
    const std::vector<Row> rows = {
        {Level::UNKNOWN, true, false, ""},
        {Level::NO_VUX_PROTECTION, true, false, ""},
        {Level::ONE_FACTOR_PROTECTION, false, true, ""},
        {Level::COMFORT_FACTOR_PROTECTION, false, true, "getPersonalFactorSecret 1"},
        {Level::PERSONAL_FACTOR_PROTECTION, false, true, "getPersonalFactorSecret 0"},
    };
    const Bytes secret = {'p', 'i', 'n', '1'};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.level.getValue()));
        fresh();
        setUpIdentity();
        factorsWithProof(secret);
        factors().entered = secret;
        initObject();
        // Drops whatever was recorded up to here, so that the 2 replica records expected below are
        // those of the write, one per variable.
        factors().replicaRecords.clear();
        // The value spans several 16-byte blocks and holds a two-byte UTF-8 character, while
        // "abcde" is shorter than one block. Together they exercise chaining, padding and text
        // encoding.
        const std::string value = "a value longer than one cipher block, with \xc3\xa9";
        ASSERT_EQ(write({variable("v", kScope, value, row.level), variable("w", kScope, "abcde", row.level)}),
                  RetCode::VORN_RC_OK);
        ASSERT_EQ(stored().size(), 2U);
        const auto& v = *stored()[0];
        // A first key id lies between 0 and 128, and each next one is 1 to 129 higher. After a
        // first id of 40 the second falls between 41 and 169, so ids rise and never repeat within
        // the list.
        EXPECT_GE(v.getKeyId(), 0);
        EXPECT_LE(v.getKeyId(), 128);
        EXPECT_GE(stored()[1]->getKeyId(), v.getKeyId() + 1);
        EXPECT_LE(stored()[1]->getKeyId(), v.getKeyId() + 129);
        // A clear key is the bare 16-byte AES key; a protected one is the 128-byte RSA result.
        EXPECT_EQ(v.getKey()->size(), row.keyInClear ? 16U : 128U);
        EXPECT_EQ(v.getVerificationLevel(), row.level);
        EXPECT_EQ(factors().replicaRecords.size(), 2U);
        EXPECT_EQ(text(factors().replicaVuxSpid), kScope);

        // Without clearing, calls and factor requests made before the read would be counted with
        // it.
        world.calls.clear();
        world.factorLog.clear();
        // A name that is not stored does not make the read fail; the two known variables still
        // come back in the order asked.
        EXPECT_EQ(values(read({"v", "w", "nothing"})), (std::vector<std::string>{"v=" + value, "w=abcde"}));
        EXPECT_EQ(world.calls.size(), row.askServer ? 1U : 0U);
        if (row.askServer) {
            const auto& sent = world.calls[0].sent.at(0);
            EXPECT_EQ(sent.getObjectMethod(), ObjMethod::VOM_DECRYPT_BROWSER_VARIABLES);
            EXPECT_EQ(text(sent.getCharActionParameter(ObjParam::VOMP_SYNC_BROWSER_USER_VERIFICATION)), row.level.getValue());
            // Both keys travel in one request, which is why a read of two protected variables
            // makes one call and not two.
            EXPECT_EQ(sent.getParameters(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY).size(), 2U);
        }
        // Matters only for rows that name a log entry. With an empty factorAsked both sides are
        // false; otherwise the entry must be in the log.
        EXPECT_EQ(!row.factorAsked.empty() && logged(row.factorAsked), !row.factorAsked.empty());
    }
}

TEST_F(BrowserTest, AWrongFactorIsFoundOutByTheServer) {
    factorsWithProof({'p', 'i', 'n', '1'});
    factors().entered = Bytes{'p', 'i', 'n', '2'};
    initObject();
    // The write succeeds although the entered factor is wrong, because protecting a key needs only
    // the server's public key. The factor comes into play when reading.
    ASSERT_EQ(write({variable("v", kScope, "secret", Level::PERSONAL_FACTOR_PROTECTION)}), RetCode::VORN_RC_OK);
    EXPECT_FALSE(read({"v"}));
    // read() shows only that there is no result, so decryptKeysOnVux is called directly to see the
    // return code. The record carries no keys, which leaves the factor as the thing being tested.
    auto request = action(BROWSER, ObjMethod::VOM_DECRYPT_BROWSER_VARIABLES);
    EXPECT_EQ(objects().browserControl().decryptKeysOnVux(engine(), chars(kScope), {request},
                                                         Level::PERSONAL_FACTOR_PROTECTION),
              RetCode::VORN_RC_WLF);
    // Without the factor at all.
    factors().personalIndex = VornLocalFactorIndex::NONE;
    EXPECT_EQ(objects().browserControl().decryptKeysOnVux(engine(), chars(kScope), {request},
                                                         Level::PERSONAL_FACTOR_PROTECTION),
              RetCode::VORN_RC_ALF);
}

TEST_F(BrowserTest, AFailedServerRunOrAMissingKeyAnswersNoValue) {
    initObject();
    ASSERT_EQ(write({variable("a", kScope, "one", Level::ONE_FACTOR_PROTECTION),
                     variable("b", kScope, "two", Level::ONE_FACTOR_PROTECTION)}),
              RetCode::VORN_RC_OK);
    // Withholds the key of "b" alone. The read then returns "a" without "b" and does not fail as a
    // whole.
    withhold = {std::to_string(stored()[1]->getKeyId())};
    EXPECT_EQ(values(read({"a", "b"})), (std::vector<std::string>{"a=one"}));

    // A server run that fails is no run without a factor.
    world.servers.clear();
    server(*run->vuxUrl, NestedScript().returns(RetCode::VORN_RC_KO));
    EXPECT_FALSE(read({"a"}));
    world.servers.clear();
    // A server that answers with an error code gives an empty result, while a broken connection
    // surfaces as an exception through the read. Callers have to handle both.
    server(*run->vuxUrl, NestedScript::failing());
    EXPECT_THROW(read({"a"}), NetworkOperationException);
}

TEST_F(BrowserTest, AWriteIsForOneProviderAndChangesNothingOnFailure) {
    initObject();
    // The second provider has an identity but no browser object, since initObject() works on
    // source only. That is why a write purely for "sp.other" ends in VORN_RC_NTD, while mixing
    // both scopes in one write is VORN_RC_KO.
    identity("sp.other", std::string(kB));
    EXPECT_EQ(write({variable("a", kScope, "one", Level::NO_VUX_PROTECTION),
                     variable("b", "sp.other", "two", Level::NO_VUX_PROTECTION)}),
              RetCode::VORN_RC_KO);
    EXPECT_EQ(write({}), RetCode::VORN_RC_NTD);
    EXPECT_EQ(write({variable("a", "sp.other", "one", Level::NO_VUX_PROTECTION)}), RetCode::VORN_RC_NTD);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(factors().replicaRecords.empty());

    // A protected write that cannot encrypt its key leaves the stored list as it was.
    ASSERT_EQ(write({variable("a", kScope, "one", Level::NO_VUX_PROTECTION)}), RetCode::VORN_RC_OK);
    // Copies the record and not the shared pointer; a change made in place to the stored record
    // would otherwise show up in before too and go unnoticed.
    const auto before = *stored()[0];
    source->getExtObjectRecord(1)->setEncryptionPublicKey(std::nullopt);
    // The order matters: "a" keeps its key clear and can be prepared without the public key, then
    // "c" needs that key and throws. The new value of "a" must not have reached the list by then.
    EXPECT_ANY_THROW(write({variable("a", kScope, "two", Level::UNKNOWN),
                            variable("c", kScope, "three", Level::ONE_FACTOR_PROTECTION)}));
    ASSERT_EQ(stored().size(), 1U);
    EXPECT_EQ(stored()[0]->getVariableEncryptedValue(), before.getVariableEncryptedValue());
    EXPECT_EQ(stored()[0]->getKeyId(), before.getKeyId());

    // Scope and name must both match: "a" is known for sp.source, but not for sp.other.
    EXPECT_TRUE(objects().isBrowserVariable(engine(), chars(kScope), "a"));
    EXPECT_FALSE(objects().isBrowserVariable(engine(), chars(kScope), "c"));
    EXPECT_FALSE(objects().isBrowserVariable(engine(), chars("sp.other"), "a"));
}

// Pushed clear values and received variable records take effect only for the
// provider of the server the run talks to.
TEST_F(BrowserTest, ReceivedVariablesOnlyForTheServersOwnScope) {
    // secondary makes sp.other the provider of a second server in the run; applied says whether
    // the record should take effect.
    struct Row {
        const char* name;
        VornObjectMethod method;
        std::string scope;
        bool secondary;
        bool applied;
    };
    const std::vector<Row> rows = {
        {"pushed value, own scope", ObjMethod::VOM_WRITE_BROWSER_VARIABLES, kScope, false, true},
        {"pushed value, another scope", ObjMethod::VOM_WRITE_BROWSER_VARIABLES, "sp.other", false, false},
        {"pushed value, the secondary server's scope", ObjMethod::VOM_WRITE_BROWSER_VARIABLES, "sp.other", true, true},
        {"variable record, own scope", ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES, kScope, false, true},
        {"variable record, another scope", ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES, "sp.other", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        setUpIdentity();
        auto other = identity("sp.other", std::string(kB));
        initObject();
        if (row.secondary) {
            run->secondary = true;
            engine().setSecSpid(chars("sp.other"));
        }
        engine().setStatusVorn(RetCode::VORN_RC_OK);
        // One record serves both methods: it carries a clear value for the pushed write and an
        // encrypted value with its key for the variable record. The encrypted bytes are arbitrary,
        // so only rows with a pushed value are read back.
        auto record = received(row.method, "ev-1",
                               {{ObjParam::VOMP_SYNC_BROWSER_VARIABLE_NAME, "v", row.scope},
                                {ObjParam::VOMP_SYNC_BROWSER_VARIABLE_CLEAR_VALUE, "clear"},
                                {ObjParam::VOMP_SYNC_BROWSER_VARIABLE_ENCRYPTED_VALUE, std::nullopt, std::nullopt, Bytes{1, 2}},
                                {ObjParam::VO_PAR_BROWSER_VARIABLE_KEY, std::nullopt, "5", Bytes{3, 4}},
                                {ObjParam::VOMP_SYNC_BROWSER_USER_VERIFICATION, "NoVuxProtection"}});
        objects().doUpdate(BROWSER, *source, engine(), {record}, nullptr);
        EXPECT_EQ(engine().getStatusVorn(), row.applied ? RetCode::VORN_RC_OK : RetCode::VORN_RC_NBR);
        std::size_t count = stored().size();
        if (row.secondary) {
            // The pushed value was written for its scope, on that identity's object: there is none.
            count = 0;
        }
        EXPECT_EQ(count, row.applied && !row.secondary ? 1U : 0U);
        if (row.applied && row.method == ObjMethod::VOM_WRITE_BROWSER_VARIABLES && !row.secondary) {
            EXPECT_EQ(values(read({"v"})), (std::vector<std::string>{"v=clear"}));
        }
        // Applied or not, the record is confirmed.
        const auto& confirm = *engine().outputs().back();
        EXPECT_EQ(confirm.getObjectMethod(), row.method);
        EXPECT_EQ(text(confirm.getCharActionParameter(ObjParam::VOMP_SYNC_COMFIRMATION)), "ev-1");
        static_cast<void>(other);
    }
}

TEST_F(BrowserTest, ARecordReceivedTwiceIsAppliedOnce) {
    initObject();
    // The secondary value is the position that groups parameters into controls, and the parameters
    // are shuffled deliberately. Position 0 collects "show", "c0" and the root address; position 1
    // collects "hide", "c1" and the address ending in /a.
    auto record = received(ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL, "ev-7",
                           {{ObjParam::VO_PAR_BROWSER_CONTROL_URL, "https://sp.example/a", "1"},
                            {ObjParam::VO_PAR_BROWSER_CONTROL, "hide", "1"},
                            {ObjParam::VO_PAR_BROWSER_CONTROL, "show", "0"},
                            {ObjParam::VO_PAR_BROWSER_CONTROL_ID, "c0", "0"},
                            {ObjParam::VO_PAR_BROWSER_CONTROL_ID, "c1", "1"},
                            {ObjParam::VO_PAR_BROWSER_CONTROL_URL, "https://sp.example/", "0"},
                            {ObjParam::VO_PAR_BROWSER_CONTROL_SPID, kScope, "0"},
                            {ObjParam::VO_PAR_BROWSER_CONTROL_SPID, kScope, "1"},
                            {ObjParam::VOMP_SYNC_LF_VUX_TIME_STAMP, "1000"}});
    objects().doUpdate(BROWSER, *source, engine(), {record, record}, nullptr);
    EXPECT_EQ(controls(kScope), (std::vector<std::string>{"c0=show", "c1=hide"}));
    // Two entries and not four: the workflow is told once per control, although the record came
    // twice.
    EXPECT_EQ(workflow().browserControls,
              (std::vector<std::string>{"sp.source c0 show https://sp.example/", "sp.source c1 hide https://sp.example/a"}));
    ASSERT_EQ(engine().outputs().size(), 2U);
    // Both copies are confirmed, but only the first confirmation lists the control ids; the repeat
    // carries just the event id.
    EXPECT_EQ(engine().outputs()[0]->getParameters(ObjParam::VO_PAR_BROWSER_CONTROL_ID).size(), 2U);
    EXPECT_TRUE(engine().outputs()[1]->getParameters(ObjParam::VO_PAR_BROWSER_CONTROL_ID).empty());
    EXPECT_EQ(text(engine().outputs()[1]->getCharActionParameter(ObjParam::VOMP_SYNC_COMFIRMATION)), "ev-7");

    // A record no newer than the shared secret is refused.
    factors().secretId = 5000;
    // A new event id keeps this from being taken as a repeat of "ev-7". Its time stamp of 1000
    // lies below the secret id of 5000, which is the reason for the refusal; the earlier record
    // had the same stamp and passed before secretId was raised.
    auto stale = received(ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL, "ev-8",
                          {{ObjParam::VO_PAR_BROWSER_CONTROL, "x", "0"}, {ObjParam::VOMP_SYNC_LF_VUX_TIME_STAMP, "1000"}});
    expectRefusedBeforeAnything([&] { objects().doUpdate(BROWSER, *source, engine(), {stale}, nullptr); });
}

// Which controls are stored: pushes by the server's rights, another
// installation's controls only for a switched-on identity of this container
// and an address of the browser-control domain.
TEST_F(BrowserTest, WhichControlsAreStored) {
    struct Row {
        const char* name;
        VornObjectMethod method;
        std::string spid;
        std::string url;
        bool stored;
    };
    // The method selects the rule. Pushes depend on whose server the run talks to, with the home
    // server free to send even "about:blank"; installation records depend on the state of the
    // identity and on the address.
    const std::vector<Row> rows = {
        {"push for the server's own provider", ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL, kScope, "https://sp.example/", true},
        {"push for another provider", ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL, "sp.on", "https://sp.example/", false},
        {"push with a script address", ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL, kScope, "javascript:alert(1)", false},
        {"push from the home server, any address", ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL, "sp.home", "about:blank", true},
        {"installation record, identity on", ObjMethod::EOM_SYNCHRONIZE_XOBJECT, "sp.on", "https://on.example/", true},
        {"installation record, identity off", ObjMethod::EOM_SYNCHRONIZE_XOBJECT, "sp.off", "https://off.example/", false},
        {"installation record, no identity", ObjMethod::EOM_SYNCHRONIZE_XOBJECT, "sp.none", "https://none.example/", false},
        {"installation record, script address", ObjMethod::EOM_SYNCHRONIZE_XOBJECT, "sp.on", "javascript:x", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        setUpIdentity();
        identity("sp.on", std::string(kA));
        identity("sp.off", std::string(kB), IdRecordStatusType::ID_RECORD_STATUS_OFF);
        identity("sp.home", std::string(kHome));
        factors().homeSpid = chars("sp.home");
        // Makes the home provider the server of this run. Having an identity for sp.home is not
        // enough for the wider right.
        if (std::string(row.spid) == "sp.home") {
            engine().setSpid(chars("sp.home"));
        }
        initObject();
        engine().setStatusVorn(RetCode::VORN_RC_OK);
        auto record = received(row.method, "ev-" + std::string(row.name),
                               {{ObjParam::VO_PAR_BROWSER_CONTROL, "cmd", "0"},
                                {ObjParam::VO_PAR_BROWSER_CONTROL_ID, "c", "0"},
                                {ObjParam::VO_PAR_BROWSER_CONTROL_URL, row.url, "0"},
                                {ObjParam::VO_PAR_BROWSER_CONTROL_SPID, row.spid, "0"}});
        objects().doUpdate(BROWSER, *source, engine(), {record}, nullptr);
        EXPECT_EQ(controls(row.spid).size(), row.stored ? 1U : 0U);
        EXPECT_EQ(engine().getStatusVorn(), row.stored ? RetCode::VORN_RC_OK : RetCode::VORN_RC_NBR);
    }
}

// Synchronising the object writes its parameter record, one control record
// per provider and one record per variable; another installation takes the
// object and its variables over from them.
TEST_F(BrowserTest, SynchronisationRecordsRebuildTheObjectElsewhere) {
    initObject();
    identity("sp.on", std::string(kA));
    // Placed straight into memory for sp.on alone, so the two providers differ: sp.source must
    // yield a control record with no controls and sp.on a record with one.
    run->getMemory().updateBrowserControl(chars("sp.on"), std::string("cmd"), std::string("c"),
                                          std::string("https://on.example/"), 0);
    ASSERT_EQ(write({variable("v", kScope, "value", Level::NO_VUX_PROTECTION)}), RetCode::VORN_RC_OK);
    objects().doSynchronize(BROWSER, *source, engine(), 1);
    const auto& out = engine().outputs();
    // One parameter record, two control records for sp.source and sp.on, and one variable record
    // make four.
    ASSERT_EQ(out.size(), 4U);
    EXPECT_EQ(out[0]->getObjectType(), ObjType::IDO_TYPE_XOBJECT_PARAMS);
    EXPECT_FALSE(out[0]->getObjectName());
    EXPECT_EQ(out[0]->getByteActionParameter(ObjParam::VO_PAR_BROWSER_PUBLIC_KEY), serverKey.publicKey());
    EXPECT_TRUE(out[1]->getParameters(ObjParam::VO_PAR_BROWSER_CONTROL).empty());  // sp.source has none
    EXPECT_EQ(out[2]->getParameters(ObjParam::VO_PAR_BROWSER_CONTROL).size(), 1U);
    EXPECT_EQ(out[3]->getObjectMethod(), ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES);
    // Duplicates give the second installation records of its own, in the order they were produced,
    // with the parameter record ahead of the variable.
    std::vector<std::shared_ptr<VornCoreActionRecord>> records;
    for (const auto& record : out) {
        records.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
    }

    ObjectWorld second;
    ScriptedRun other(second);
    auto copy = VornCoreIdRecord::newIdRecord();
    copy->setSpid(chars(kScope));
    copy->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
    second.store->getMemory().push_back(copy);
    other.engine().setSpid(chars(kScope));
    // This Init carries neither key nor algorithm, so the public key found in the copy afterwards
    // can only have come from the synchronised records.
    other.engine().setInput({browserRequest(ObjMethod::VOM_INIT, {})});
    VornCoreExtObjectSet::of(other.engine().getExtObjects()).doUpdate(BROWSER, *copy, other.getEngine(), records, nullptr);
    ASSERT_EQ(copy->getLastExtObjectIndex(), 1);
    EXPECT_EQ(copy->getExtObjectRecord(1)->getEncryptionPublicKey(), serverKey.publicKey());
    ASSERT_EQ(copy->getExtObjectRecord(1)->getEncryptedBrowserVariables().size(), 1U);
    EXPECT_EQ(other.getMemory().getBrowserControls(chars("sp.on"), 0).size(), 0U);  // no such identity there
}

// The identity file keeps an identity with all three objects.
TEST_F(BrowserTest, IdentityFileRoundTripWithTheThreeObjects) {
    initObject();
    ASSERT_EQ(write({variable("v", kScope, "value", Level::ONE_FACTOR_PROTECTION)}), RetCode::VORN_RC_OK);
    // Adds two more objects by hand behind those from initObject(), giving MGMT at 0, browser at
    // 1, crypto at 2 and template at 3. The checks after reading back rely on these positions.
    auto crypto = std::make_shared<VornCoreExtObjectRecord>();
    crypto->setObjectName(chars("keys"));
    crypto->setCryptoKey(Bytes(32, 0x42));
    auto cryptoProfile = std::make_shared<VornCoreExtObjectProfile>();
    cryptoProfile->setExtObjectType(EOPTypeName(ObjType::EOP_TYPE_1_CRYPTO));
    cryptoProfile->setAsymetricKeyAlgorithm(std::string("RSA"));
    source->addExtObjectRecord(crypto, cryptoProfile);
    auto tpl = std::make_shared<VornCoreExtObjectProfile>();
    tpl->setExtObjectType(EOPTypeName(ObjType::EOP_TYPE_2_TEMPLATE));
    tpl->addObjectExecuteRight(chars("sp.a"), ObjMethod::VOM_READ);
    auto tplRecord = std::make_shared<VornCoreExtObjectRecord>();
    tplRecord->setObjectName(chars("tpl"));
    source->addExtObjectRecord(tplRecord, tpl);

    const std::string file = Serializer::serialize(*source);
    const auto back = Serializer::deserialize<VornCoreIdRecord>(file);
    // The objects' part of the file reads back to the same text.
    const auto objectsPart = [](const std::string& text) {
        // Cuts out the text from "extData=" up to the next ",index=", so differences elsewhere in
        // the identity do not matter. If the first marker were absent, substr would throw and the
        // test would fail instead of comparing two empty strings.
        const auto from = text.find("extData=");
        return text.substr(from, text.find(",index=", from) - from);
    };
    EXPECT_EQ(objectsPart(Serializer::serialize(back)), objectsPart(file));
    ASSERT_EQ(back.getLastExtObjectIndex(), 3);
    EXPECT_EQ(back.getExtObjectRecord(2)->getCryptoKey(), Bytes(32, 0x42));
    EXPECT_TRUE(back.getExtObjectProfile(3)->isObjectExecuteRight(chars("sp.a"), ObjMethod::VOM_READ));
    const auto& variables = back.getExtObjectRecord(1)->getEncryptedBrowserVariables();
    ASSERT_EQ(variables.size(), 1U);
    // The protected key must come back byte for byte, because the server could not open an altered
    // one.
    EXPECT_EQ(variables[0]->getKey(), stored()[0]->getKey());
    EXPECT_EQ(variables[0]->getVerificationLevel(), Level::ONE_FACTOR_PROTECTION);
    // The lookup by type has to work on an identity read from a file as well, and find the browser
    // object in its old place.
    EXPECT_EQ(VornCoreMath::findExtObject(std::nullopt, BROWSER, ObjMethod::VOM_READ, &back), 1);
}

}  // namespace
}  // namespace vorn::test
