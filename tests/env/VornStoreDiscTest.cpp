#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EnvTestSupport.h"
#include "core/VornCoreChars.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornStoreDisc.h"
#include "env/VornStoreDiscPlatform.h"
#include "env/VornStoreUtils.h"
#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "foundation/text/Base64.h"
#include "foundation/records/KSONStringMapable.h"
#include "foundation/records/KSONWriter.h"
#include "foundation/records/Serializer.h"
#include "foundation/records/MappedObject.h"
#include "platform/storage/MemoryStorage.h"
#include "vocabulary/errors/IOException.h"

namespace vorn {
namespace {

using test::bytesOf;

std::shared_ptr<VornBuildParams> deviceParams() { return std::make_shared<VornBuildParamsInstalled>(); }

// A disc whose writes answer from a script and whose read-backs can be made
// to differ; it counts both.
class ScriptedDisc : public VornStoreDisc {
public:
    ScriptedDisc() : VornStoreDisc(deviceParams()) {}

    std::deque<std::int32_t> writeScript;  // results of writeFile, then 1
    int corruptReads = 0;                  // this many read-backs differ
    int writes = 0;
    int reads = 0;
    std::vector<std::string> written;      // names, in order
    std::map<std::string, std::string> files;

    OptBytes readFile(const std::string&) override { return std::nullopt; }
    std::int32_t writeFile(const std::string& name, const Bytes& bytes) override {
        ++writes;
        written.push_back(name);
        std::int32_t result = 1;
        if (!writeScript.empty()) {
            result = writeScript.front();
            writeScript.pop_front();
        }
        if (result == 1) {
            files[name] = std::string(bytes.begin(), bytes.end());
        }
        return result;
    }
    std::optional<std::string> readTxtFile(const std::string& name) override {
        ++reads;
        const auto found = files.find(name);
        if (found == files.end()) {
            return std::nullopt;
        }
        if (corruptReads > 0) {
            --corruptReads;
            return found->second + "x";
        }
        return found->second;
    }
    bool writeSync(const std::string&, const Bytes&) override { return true; }
    bool deleteFile(const std::string& name) override { return files.erase(name) > 0; }
    bool ExistsFile(const std::string& name) override {
        asked.push_back(name);
        return files.contains(name);
    }
    std::vector<std::string> asked;
};

TEST(VornStoreDisc, SecureWriteAttempts) {
    struct Case {
        const char* label;
        std::deque<std::int32_t> script;
        int corruptReads;
        std::int32_t result;
        int writes;
        int reads;
    } cases[] = {
        {"good at once", {1}, 0, 1, 1, 1},
        {"read-back differs once", {1, 1}, 1, 1, 2, 2},
        {"never verifies", {1, 1}, 2, -1, 2, 2},
        {"write refused twice", {-1, -1}, 0, -1, 2, 0},
        {"write error twice", {-9, -9}, 0, -9, 2, 0},
        {"error then good", {-9, 1}, 0, 1, 2, 1},
        {"differs then error", {1, -9}, 1, -9, 2, 1},
        {"refused then good", {-1, 1}, 0, 1, 2, 1},
    };
    for (const auto& c : cases) {
        ScriptedDisc disc;
        disc.writeScript = c.script;
        disc.corruptReads = c.corruptReads;
        EXPECT_EQ(disc.secureWriteTxtFile("f", "text"), c.result) << c.label;
        EXPECT_EQ(disc.writes, c.writes) << c.label;
        EXPECT_EQ(disc.reads, c.reads) << c.label;
    }
}

VornSaveLoad sampleBody(std::optional<std::string> vuxUrl = std::string("https://vux.example/R3")) {
    auto record = VornCoreIdRecord::newIdRecord();
    record->setSpid(VornCoreChars::fromUtf8("sp-1"));
    record->setVuxUrl(std::move(vuxUrl));
    record->setIndex(0);
    VornSaveLoad body;
    body.setHashMethod(std::string("SHA-256"));
    body.setMemVersion(std::string("4.0"));
    body.setItems(VornSaveLoad::Items{VornSaveLoadItem(record)});
    return body;
}

TEST(VornStoreDisc, MainFileFirstAndTheSecondaryOnlyAfterAGoodOne) {
    struct Case {
        const char* label;
        std::deque<std::int32_t> script;
        std::int32_t result;
        std::vector<std::string> written;
    } cases[] = {
        {"good", {}, 1, {"M", "S"}},
        {"main refused", {-1, -1}, -1, {"M", "M"}},
        {"main error", {-9, -9}, -9, {"M", "M"}},
        {"secondary fails", {1, -9, -9}, 1, {"M", "S", "S"}},
    };
    for (const auto& c : cases) {
        test::PoolScope pool;
        ScriptedDisc disc;
        disc.files["S"] = "previous secondary";
        disc.writeScript = c.script;
        EXPECT_EQ(disc.saveVorn(sampleBody(), "M", "S"), c.result) << c.label;
        EXPECT_EQ(disc.written, c.written) << c.label;
        if (c.result != 1) {
            EXPECT_EQ(disc.files["S"], "previous secondary") << c.label;
        }
    }
}

TEST(VornStoreDisc, ExistenceTestsAskTheSecondNameOnlyWhenNeeded) {
    ScriptedDisc disc;
    disc.files["a"] = "";
    EXPECT_TRUE(disc.ExistsAnyFile("a", "b"));
    EXPECT_EQ(disc.asked, std::vector<std::string>{"a"});
    disc.asked.clear();
    EXPECT_FALSE(disc.ExistsBothFiles("b", "a"));
    EXPECT_EQ(disc.asked, std::vector<std::string>{"b"});
    disc.asked.clear();
    EXPECT_TRUE(disc.ExistsAnyFile("b", "a"));
    EXPECT_FALSE(disc.ExistsBothFiles("a", "b"));
    EXPECT_EQ(disc.asked, (std::vector<std::string>{"b", "a", "a", "b"}));
}

TEST(VornStoreDisc, TokenIdentificationIsACopy) {
    ScriptedDisc disc;
    EXPECT_EQ(disc.getTokenIdentification(), std::nullopt);
    Bytes token = bytesOf("uuid");
    disc.setTokenIdentification(token);
    token[0] = 'X';
    EXPECT_EQ(disc.getTokenIdentification(), bytesOf("uuid"));
    EXPECT_EQ(disc.getActualStoreVersion(), "4.0");
    EXPECT_EQ(disc.get31StoreVersion(), "3.1_NONE");
    EXPECT_EQ(disc.createSignature(token), token);
}

// --- the identity file itself, over the platform disc

class IdentityFile : public ::testing::Test {
protected:
    std::string contentOf(const std::string& name) {
        const Bytes b = storage_->read(name);
        return std::string(b.begin(), b.end());
    }
    void put(const std::string& name, const std::string& text) { storage_->write(name, bytesOf(text)); }
    // The file text for a body text, with a header holding the given digest.
    static std::string fileOf(const std::string& bodyText, const std::string& hashKson) {
        return "{version=\"4.0\"" + hashKson + ",globalacu=null}#" + bodyText;
    }
    std::string hashKsonOf(const std::string& bodyText, const char* method = "SHA-256") {
        return ",hash=\"" + Base64::encode(disc_.createHash(bodyText, std::string(method))) + "\"";
    }

    test::ListenerScope listener_;
    std::shared_ptr<MemoryStorage> storage_ = std::make_shared<MemoryStorage>();
    VornStoreDiscPlatform disc_{deviceParams(), storage_};
};

// Digest computed outside the code under test:
//   printf '%s' "$(cat tests/env/golden/identity-body.kson)" | openssl dgst -sha256 -binary | base64
constexpr const char* GOLDEN_DIGEST = "u1Osp2tnhUPU0b3/Yk7XrjbUFzMMjczvojoANNGPApA=";

std::string golden(const char* name) {
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/env/golden/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();  // the stored form has no final line end; the fixture file may
    }
    return text;
}

TEST_F(IdentityFile, GoldenFileOfAFixedStore) {
    const Bytes acu = bytesOf("0123456789abcdefghij");
    test::PoolScope pool(acu);
    ASSERT_EQ(disc_.saveVorn(sampleBody(), "KELMAR-VORN.dat", "KELMAR-VORN.sec"), 1);
    const std::string file = contentOf("KELMAR-VORN.dat");
    const std::string body = golden("identity-body.kson");
    EXPECT_EQ(file, "{version=\"4.0\",hash=\"" + std::string(GOLDEN_DIGEST) + "\",globalacu=\"" +
                        Base64::encode(acu) + "\"}#" + body);
    EXPECT_EQ(Base64::encode(disc_.createHash(body, std::string("SHA-256"))), GOLDEN_DIGEST);
    EXPECT_EQ(file.back(), '}');  // no final line end
    EXPECT_EQ(contentOf("KELMAR-VORN.sec"), file);

    const auto back = disc_.loadVorn("KELMAR-VORN.dat");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isHashValid());
    EXPECT_EQ(back->getMemVersion(), "4.0");
    EXPECT_EQ(back->getHashMethod(), "SHA-256");
    ASSERT_TRUE(back->getItems());
    ASSERT_EQ(back->getItems()->size(), 1u);
    EXPECT_EQ(back->getItems()->front().getMemRecord()->getVuxUrl(), "https://vux.example/R3");
}

// The store's records write their text as they map themselves, and it is the
// text the record tree gives, byte for byte.
TEST(VornStoreDisc, TheBodyIsWrittenWithoutTheTreeAndAsTheTreeWritesIt) {
    VornSaveLoad body = sampleBody("https://vux.example/R3?a=\"b\"&c=\\d");
    auto& record = *body.getItems()->front().getMemRecord();
    record.setSpid(VornCoreChars::fromUtf8("pr\xC3\xA9stataire-\xF0\x9F\x94\x91"));
    auto profile = std::make_shared<VornCoreSecurityProfile>();
    profile->setSecurityProfileName(std::string("LAC"));
    profile->setECGenParameterSpec(std::string(""));
    profile->setAsymetricKeySize(256);
    record.setsProf(profile);
    auto object = std::make_shared<VornCoreExtObjectRecord>();
    object->setObjectName(VornCoreChars::fromUtf8("KELMAR###VORN-MGMT"));
    object->setCryptoKey(Bytes(4096, 0xA5));
    record.addExtObjectRecord(object, std::make_shared<VornCoreExtObjectProfile>());
    record.addExtObjectRecord(nullptr, nullptr);
    auto factors = std::make_shared<VornLocalFactorMemRecord>();
    factors->setVornSharedSecret(Bytes{1, 2, 3});
    factors->setHomeVuxR3Url(std::string());
    body.setLfMemRecord({factors, nullptr});
    auto control = std::make_shared<BrowserControlSet>();
    control->setBcValue(std::string("v\\\"\""));
    control->setBcUrl(std::string(100000, 'u'));
    body.setBrowserControl({control});

    const std::optional<std::string> text = KSONWriter::write(body);
    ASSERT_TRUE(text) << "the writer gave up on a store body";
    EXPECT_EQ(*text, KSONStringMapable::toText(*Mapped::createMappedObject(body)));
    // It loads, and the record read back writes as the tree writes it too.
    const VornSaveLoad back = Serializer::deserialize<VornSaveLoad>(*text);
    ASSERT_TRUE(back.getItems());
    EXPECT_EQ(back.getItems()->front().getMemRecord()->getExtObjectRecord(0)->getCryptoKey(), Bytes(4096, 0xA5));
    const std::optional<std::string> again = KSONWriter::write(back);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, KSONStringMapable::toText(*Mapped::createMappedObject(back)));
}

TEST_F(IdentityFile, OnlyTheFirstHashSignSplitsHeaderAndBody) {
    test::PoolScope pool;
    const std::string url = "https://vux.example/r3#part#two";
    ASSERT_EQ(disc_.saveVorn(sampleBody(url), "M", "S"), 1);
    const auto back = disc_.loadVorn("M");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isHashValid());
    EXPECT_EQ(back->getItems()->front().getMemRecord()->getVuxUrl(), url);
}

TEST_F(IdentityFile, DigestVerdicts) {
    const std::string body = R"({hashMethod="SHA-256",memVersion="4.0",Items=[],lfMemRecord=[],browserControl=[]})";
    std::string flipped = body;
    flipped[flipped.find("4.0")] = '5';
    const std::string sha1Body =
        R"({hashMethod="SHA-1",memVersion="4.0",Items=[],lfMemRecord=[],browserControl=[]})";
    const std::string lowerBody =
        R"({hashMethod="sha-256",memVersion="4.0",Items=[],lfMemRecord=[],browserControl=[]})";
    struct Case {
        const char* label;
        std::string file;
        bool valid;
    } cases[] = {
        {"intact", fileOf(body, hashKsonOf(body)), true},
        {"a body character changed", fileOf(flipped, hashKsonOf(body)), false},
        {"no hash in the header", fileOf(body, ""), false},
        {"header version changed",
         "{version=\"9.9\"" + hashKsonOf(body) + ",globalacu=null}#" + body, true},
        {"digest of another length", fileOf(body, hashKsonOf(body, "SHA-1")), false},
        {"SHA-1 file", fileOf(sha1Body, hashKsonOf(sha1Body, "SHA-1")), true},
        {"digest name in lower case", fileOf(lowerBody, hashKsonOf(lowerBody)), true},
    };
    for (const auto& c : cases) {
        put("f", c.file);
        const auto back = disc_.loadVorn("f");
        ASSERT_NE(back, nullptr) << c.label;
        EXPECT_EQ(back->isHashValid(), c.valid) << c.label;
    }
    EXPECT_TRUE(listener_.listener().reports().empty());
}

TEST_F(IdentityFile, UnreadableFilesGiveNoneAndAReport) {
    const std::string body = R"({hashMethod="MD5",memVersion="4.0"})";
    struct Case {
        const char* label;
        std::string file;
    } cases[] = {
        {"no hash sign", R"({version="4.0"})"},
        {"empty", ""},
        {"truncated body", fileOf(R"({hashMethod="SHA-256",memVers)", "")},
        {"broken header", "{version=#{}"},
        {"unknown digest", fileOf(body, "")},
        {"an alias of the digest", fileOf(R"({hashMethod="SHA256"})", "")},
        {"no digest name", fileOf(R"({hashMethod=null})", "")},
    };
    for (const auto& c : cases) {
        const auto before = listener_.listener().reports().size();
        put("f", c.file);
        EXPECT_EQ(disc_.loadVorn("f"), nullptr) << c.label;
        EXPECT_EQ(listener_.listener().reports().size(), before + 1) << c.label;
    }
    const auto before = listener_.listener().reports().size();
    EXPECT_EQ(disc_.loadVorn("missing"), nullptr);
    EXPECT_EQ(listener_.listener().reports().size(), before);
}

TEST_F(IdentityFile, MissingKeysKeepTheDefaults) {
    put("f", fileOf("{}", hashKsonOf("{}")));
    EXPECT_EQ(disc_.loadVorn("f"), nullptr);  // no digest name: the file cannot be checked
    const std::string body = R"({hashMethod="SHA-256"})";
    put("f", fileOf(body, hashKsonOf(body)));
    const auto back = disc_.loadVorn("f");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getMemVersion(), "");
    ASSERT_TRUE(back->getItems());
    EXPECT_TRUE(back->getItems()->empty());
    const std::string nulls = R"({hashMethod="SHA-256",memVersion=null,Items=null})";
    put("f", fileOf(nulls, hashKsonOf(nulls)));
    const auto withNulls = disc_.loadVorn("f");
    ASSERT_NE(withNulls, nullptr);
    EXPECT_EQ(withNulls->getMemVersion(), std::nullopt);
    EXPECT_EQ(withNulls->getItems(), std::nullopt);
}

TEST_F(IdentityFile, LocalFactorMemoryAndBrowserControlsTravelWithTheIdentities) {
    test::PoolScope pool;
    VornSaveLoad body = sampleBody();
    body.setLfMemRecord({std::make_shared<VornLocalFactorMemRecord>(), std::make_shared<VornLocalFactorMemRecord>()});
    auto control = std::make_shared<BrowserControlSet>();
    control->setBcId(std::string("cmd-1"));
    control->setBcUrl(std::string("https://shop.example/"));
    control->setIndex(3);
    body.setBrowserControl({control});
    ASSERT_EQ(disc_.saveVorn(body, "M", "S"), 1);
    const auto back = disc_.loadVorn("M");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isHashValid());
    EXPECT_EQ(back->getLfMemRecord().size(), 2u);
    ASSERT_EQ(back->getBrowserControl().size(), 1u);
    EXPECT_EQ(back->getBrowserControl()[0]->getBcId(), "cmd-1");
    EXPECT_EQ(back->getBrowserControl()[0]->getBcUrl(), "https://shop.example/");
    EXPECT_EQ(back->getBrowserControl()[0]->getIndex(), 3);
}

TEST_F(IdentityFile, PoolStateIsWrittenAndReturnsOnlyAsExtraInputOfAGoodFile) {
    const Bytes acu = bytesOf("accumulated-value-20");
    test::PoolScope pool(acu);
    ASSERT_EQ(disc_.saveVorn(sampleBody(), "M", "S"), 1);
    EXPECT_NE(contentOf("M").find("globalacu=\"" + Base64::encode(acu) + "\""), std::string::npos);

    // A file written elsewhere, with another pool value: good digest, then a tampered body.
    const std::string body = R"({hashMethod="SHA-256",memVersion="4.0"})";
    const Bytes foreign = bytesOf("foreign-pool-value!!");
    const std::string header = "{version=\"4.0\"" + hashKsonOf(body) + ",globalacu=\"" + Base64::encode(foreign) + "\"}";
    put("tampered", header + "#" + R"({hashMethod="SHA-256",memVersion="4.1"})");
    ASSERT_NE(disc_.loadVorn("tampered"), nullptr);
    put("good", header + "#" + body);
    ASSERT_NE(disc_.loadVorn("good"), nullptr);
    EXPECT_EQ(pool.pool().taken(1), std::vector<Bytes>{foreign});
    EXPECT_EQ(pool.storedGlobalAcu(), acu);  // never replaced by the file's value
}

TEST(VornStoreDiscPlatform, PrimitivesOverTheStorage) {
    test::LogScope log;
    auto storage = std::make_shared<MemoryStorage>();
    VornStoreDiscPlatform disc(deviceParams(), storage);
    EXPECT_EQ(disc.readFile("missing"), std::nullopt);
    EXPECT_EQ(disc.readTxtFile("missing"), std::nullopt);
    EXPECT_FALSE(disc.ExistsFile("missing"));
    EXPECT_EQ(disc.writeFile("vorn/Bank_2epng", bytesOf("png")), 1);
    EXPECT_EQ(disc.readFile("vorn/Bank_2epng"), bytesOf("png"));
    EXPECT_EQ(disc.writeFileTxt("t", "\xC4\x8D text"), 1);
    EXPECT_EQ(disc.readTxtFile("t"), "\xC4\x8D text");
    storage->write("bad", Bytes{'a', 0xFF, 'b'});
    EXPECT_EQ(disc.readTxtFile("bad"), "a\xEF\xBF\xBD" "b");
    EXPECT_TRUE(disc.deleteFile("t"));
    EXPECT_TRUE(disc.deleteFile("t"));
    EXPECT_FALSE(disc.ExistsFile("t"));
    EXPECT_NE(log.all().find("[VornStoreDiscCN1]: Reading file: vorn/Bank_2epng"), std::string::npos);
    EXPECT_NE(log.all().find("[VornStoreDiscCN1]: Writing: t"), std::string::npos);
}

// A storage whose writes fail.
class RefusingStorage : public MemoryStorage {
public:
    void write(std::string_view, std::span<const std::uint8_t>) override { throw IOException("disc full"); }
};

TEST(VornStoreDiscPlatform, FailedWritesReportMinusOne) {
    VornStoreDiscPlatform disc(deviceParams(), std::make_shared<RefusingStorage>());
    EXPECT_FALSE(disc.writeSync("a", bytesOf("x")));
    EXPECT_EQ(disc.writeFile("a", bytesOf("x")), -1);
    EXPECT_EQ(disc.writeFileTxt("a", "x"), -1);
    EXPECT_EQ(disc.secureWriteTxtFile("a", "x"), -1);
}

struct Note : Mapable {
    std::optional<std::string> text;
    void map(MappedObject& out) const override { out.add("text", text); }
    void unmap(const MappedObject& in) override { text = in.getString("text", text); }
};

TEST(VornStoreUtils, RecordsAsNamedFiles) {
    auto storage = std::make_shared<MemoryStorage>();
    VornStoreDiscPlatform disc(deviceParams(), storage);
    Note note;
    note.text = "kept";
    EXPECT_TRUE(VornStoreUtils::store("Providers.dat", note, disc));
    EXPECT_TRUE(VornStoreUtils::exists("Providers.dat", disc));
    const auto back = VornStoreUtils::load<Note>("Providers.dat", disc);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "kept");
    EXPECT_EQ(VornStoreUtils::load<Note>("missing", disc), std::nullopt);
    storage->write("broken", bytesOf("{text="));
    EXPECT_ANY_THROW(VornStoreUtils::load<Note>("broken", disc));
    EXPECT_TRUE(VornStoreUtils::remove("Providers.dat", disc));
    EXPECT_FALSE(VornStoreUtils::exists("Providers.dat", disc));
    VornStoreDiscPlatform refusing(deviceParams(), std::make_shared<RefusingStorage>());
    EXPECT_FALSE(VornStoreUtils::store("Providers.dat", note, refusing));
}

}  // namespace
}  // namespace vorn
