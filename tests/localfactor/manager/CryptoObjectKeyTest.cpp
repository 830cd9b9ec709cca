#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "SyncFixture.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "objects/VornCoreExtObjectSet.h"

namespace vorn {
namespace {

using ObjParam = VornObjectParameter;
constexpr EOPTypeName CRYPTO{EOPTypeName::EOP_TYPE_1_CRYPTO};

// The object key values of tests/tools/vectors, computed outside the client.
std::map<std::string, std::string> objectKeyVectors() {
    std::map<std::string, std::string> values;
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/tools/vectors/protocol-vectors.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string value;
        if (fields >> name >> value && name.rfind("objectkey.", 0) == 0) {
            values[name] = value;
        }
    }
    return values;
}

Bytes unhex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// The crypto object's key between installations, through the real object
// handlers and the real manager, against the reference value.
class CryptoObjectKey : public test::SyncTest {
public:
    CryptoObjectKey() : vectors(objectKeyVectors()) {
        EXPECT_EQ(vectors.size(), 5u) << "protocol-vectors.txt";
        VornCoreExtObjectSet::install();
        memoryRecord().setVornSharedSecret(vector("objectkey.sharedSecret"));
        memoryRecord().setVornSharedSecretId(0);
    }
    Bytes vector(const std::string& name) { return unhex(vectors[name]); }
    // The engine takes its objects and manager when it is made: after the store is set up.
    VornCoreEngine& engine() {
        if (!objectRun) {
            objectRun = std::make_unique<test::FactorRun>(store, io);
        }
        return objectRun->engine();
    }
    VornCoreExtObjectSet& objectSet() { return VornCoreExtObjectSet::of(engine().getExtObjects()); }

    std::map<std::string, std::string> vectors;
    std::unique_ptr<test::FactorRun> objectRun;
};

TEST_F(CryptoObjectKey, TheSynchronisedKeyIsTheReferenceCiphertext) {
    ASSERT_EQ(vectors["objectkey.ivNumber"], "-9223372036854775808");
    const auto identity = addIdentity("sp.crypto");
    auto record = std::make_shared<VornCoreExtObjectRecord>();
    record->setObjectName(test::chars("keys"));
    record->setCryptoKey(vector("objectkey.key"));
    auto profile = std::make_shared<VornCoreExtObjectProfile>();
    profile->setExtObjectType(CRYPTO);
    profile->setAsymetricKeyAlgorithm(std::string("RSA"));
    profile->setAsymetricKeySize(2048);
    identity->addExtObjectRecord(record, profile);

    objectSet().doSynchronize(CRYPTO, *identity, engine(), -1);
    const auto outputs = engine().getAllActionOutputRecords();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0]->getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_VORN_KEY), OptBytes(vector("objectkey.enciphered")));
    EXPECT_EQ(outputs[0]->getStringActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID), std::optional<std::string>("0"));
}

TEST_F(CryptoObjectKey, TheReferenceCiphertextGivesTheKeyToAnotherInstallation) {
    auto version = std::make_shared<VornCoreActionRecord>();
    version->addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string("1.2"));
    auto sync = std::make_shared<VornCoreActionRecord>();
    sync->setObjectType(EOPTypeName(EOPTypeName::IDO_TYPE_XOBJECT_PARAMS));
    sync->setAction(VornObjectMethod::EOM_SYNCHRONIZE_XOBJECT);
    sync->setSyncObjectType(CRYPTO);
    sync->setObjectName(test::chars("keys"));
    sync->addActionParameter(ObjParam::VOMP_REPLICA_REMOTE_VUX, test::chars("sp.crypto"),
                             test::chars("https://sp.crypto/VUX/services/R3"));
    sync->addActionParameter(ObjParam::VOMP_SYNC_CRYPTO_VORN_KEY, vector("objectkey.enciphered"));
    sync->addActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID, std::string("0"));

    objectSet().doUpdate(CRYPTO, *VornCoreIdRecord::newIdRecord(), engine(), {version, sync}, nullptr);
    const auto made = VornCoreMemory(*store).findRecord(test::chars("sp.crypto"), 0);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->getLastExtObjectIndex(), 1);
    EXPECT_EQ(made->getExtObjectRecord(1)->getCryptoKey(), OptBytes(vector("objectkey.key")));
}

}  // namespace
}  // namespace vorn
