/*
 * Checks the records that hold a user's local factors: their stored form, how older forms are
 * read, and the rules for merging, finding and revoking references. A memory record holds factors,
 * a factor holds one provider record per server and type, and a provider record may hold a time
 * lock. The full builders nest in the same way, and their records are written to text and read
 * back. Hand-built nodes stand for older or damaged stored forms. The later tests work on records
 * in memory, where lists and shared pointers let a test see changes made inside a factor.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "RecordTestSupport.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorSecretArchiveRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"

namespace vorn {
namespace {

using test::chars;
using test::expectUnsupported;
using test::fromTree;
using test::keysOf;
using test::throughText;
using Provider = VornLocalFactorProviderRecord;
using Base = VornLocalFactorBaseRecord;
using Tech = LocalFactorTechnology;

// The smallest value of each integer type marks a number that was not set. Zero can't serve for
// that, since it is a real value elsewhere, such as the number of the management object type.
constexpr std::int32_t kUnset = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kUnsetTime = std::numeric_limits<std::int64_t>::min();

// Text is the common measure of these tests: two records count as equal when they serialize to the
// same string.
std::string text(const Mapable& record) { return Serializer::serialize(record); }

std::shared_ptr<VornLocalFactorTimeLock> usedLock() {
    auto lock = std::make_shared<VornLocalFactorTimeLock>();
    // The delay comes first and the bundle count second; the field-by-field test reads them back
    // as 120 and 3. All the numbers in this lock differ, so two swapped fields would show.
    lock->createTimeLock(120, 3);
    lock->setSpFailureCount(2);
    lock->setOtherSpFailureCount(5);
    lock->setLastAttempTime(1700);
    return lock;
}

// Sets a value for every key that the provider record stores, with different numbers and byte
// strings, so that a field lost or read into its neighbour shows up. A new stored field needs a
// value here too, or the round trip would only compare defaults.
std::shared_ptr<Provider> fullProvider() {
    auto p = std::make_shared<Provider>();
    p->setSpid(chars("sp.one"));
    p->setVuxUrl(std::string("https://one.example/VUX/services/R3"));
    p->setVoName(chars("mgmt"));
    p->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    p->setReferenceAuthValue(Bytes{1, 2, 3});
    p->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    p->setLocalFactorType(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    p->setTimeLock(usedLock());
    p->setLocalFactorBufferTime(300);
    p->setLocalFactorBufferRefreshEnabled(true);
    p->setNewReferenceAuthValue(Bytes{4, 5});
    p->setNewReferenceTimeStamp(11);
    p->setLastLfChangeTimeStamp(12);
    p->setReferenceId(7);
    p->setNewReferenceId(8);
    p->setRevokedRfId(9);
    p->setRevokedRfUid(Bytes{6});
    p->setOldRevokedRfId(10);
    return p;
}

std::shared_ptr<Base> fullBase() {
    auto b = std::make_shared<Base>();
    b->setLfId(std::string("lf-1"));
    b->setLfDisplayName(std::string("My keyboard"));
    b->setLfInternalId(std::string("0a1b2c3d-0000-4000-8000-00000000abcd"));
    b->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    // The getter hands out the factor's own list, so pushing to it changes the record.
    b->getSpRecordList().push_back(fullProvider());
    b->setAlternativeLf(1);
    return b;
}

std::shared_ptr<VornLocalFactorMemRecord> fullMemory() {
    auto m = std::make_shared<VornLocalFactorMemRecord>();
    m->getLFRecord().push_back(fullBase());
    m->setVornSharedSecret(Bytes(32, 0x5A));
    m->setHomeSpid(chars("home.spid"));
    // This URL is stored under the key "homeVuxUrl"; the R3 of the setter's name does not appear
    // in the stored form.
    m->setHomeVuxR3Url(std::string("https://home.example/r3"));
    m->setHomeVuxGuiUrl(std::string("https://home.example/gui"));
    m->setReplicaVuxSpid(chars("replica.spid"));
    m->setReplicaType(ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN);
    m->setVornSharedSecretId(42);
    // The archived secrets have ids 40 and 41, next to the current 42. Their order in the list
    // matters, because the test below reads them back by position.
    m->addVornSharedSecretArchiveItem(std::make_shared<VornLocalFactorSecretArchiveRecord>(Bytes(32, 1), 40));
    m->addVornSharedSecretArchiveItem(std::make_shared<VornLocalFactorSecretArchiveRecord>(Bytes(32, 2), 41));
    return m;
}

// --- the stored forms of every record: exact keys in order, and the text
// read back gives the same text (so every field survives).
TEST(LocalFactorRecords, EveryRecordKeepsItsKeysInOrderAndSurvivesItsText) {
    struct Case {
        std::string name;
        std::function<std::shared_ptr<Mapable>()> make;
        std::vector<std::string> keys;
        // Parses the text as the record's own type and serializes the result again. It is a
        // function per row because deserialize needs the concrete type, which the shared Mapable
        // pointer no longer shows.
        std::function<std::string(const std::string&)> reread;
    };
    const std::vector<Case> cases = {
        {"time lock", [] { return std::static_pointer_cast<Mapable>(usedLock()); },
         {"spFailureCount", "lastSpFailureCount", "otherSpFailureCount", "lastAttempTime", "attempTimeBuffer",
          "bundleLockLimit", "lockDelay", "lockBundleCount"},
         [](const std::string& t) { return text(Serializer::deserialize<VornLocalFactorTimeLock>(t)); }},
        {"provider record", [] { return std::static_pointer_cast<Mapable>(fullProvider()); },
         {"spid", "vuxUrl", "voName", "extObjectTypeString", "referenceAuthValue", "indexString", "localFactorType",
          "timeLock", "localFactorBufferTime", "localFactorBufferRefreshEnabled", "newReferenceAuthValue",
          "newReferenceTimeStamp", "lastLfChangeTimeStamp", "referenceId", "newReferenceId", "revokedRfId",
          "revokedRfUid", "oldRevokedRfId"},
         [](const std::string& t) { return text(Serializer::deserialize<Provider>(t)); }},
        {"base record", [] { return std::static_pointer_cast<Mapable>(fullBase()); },
         {"lfId", "lfDisplayName", "lfInternalId", "localFactorTechnologyIndex", "spRecord", "alternativeLf"},
         [](const std::string& t) { return text(Serializer::deserialize<Base>(t)); }},
        {"archive record",
         [] { return std::static_pointer_cast<Mapable>(std::make_shared<VornLocalFactorSecretArchiveRecord>(Bytes{9}, 3)); },
         {"secret", "secretId"},
         [](const std::string& t) { return text(Serializer::deserialize<VornLocalFactorSecretArchiveRecord>(t)); }},
        {"memory record", [] { return std::static_pointer_cast<Mapable>(fullMemory()); },
         {"userId", "lfRecord", "vornSharedSecret", "homeSpid", "homeVuxUrl", "homeVuxGuiUrl", "replicaVuxSpid",
          "replicaType", "vornSharedSecretId", "vornSharedSecretArchive"},
         [](const std::string& t) { return text(Serializer::deserialize<VornLocalFactorMemRecord>(t)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = c.make();
        EXPECT_EQ(keysOf(*record), c.keys);
        const std::string written = text(*record);
        // A key that is written but not read would fall back to its default, and the second text
        // would then differ from the first.
        EXPECT_EQ(c.reread(written), written);
    }
}

// Complements the text comparison, which would not notice two fields swapped both on writing and
// on reading. Here each checked getter must return what its own setter received in the builders.
TEST(LocalFactorRecords, AFullMemoryRecordReadsBackFieldByField) {
    const auto m = throughText(*fullMemory());
    EXPECT_EQ(m.getVornSharedSecret(), Bytes(32, 0x5A));
    EXPECT_EQ(m.getVornSharedSecretId(), 42);
    EXPECT_EQ(m.getHomeSpid(), chars("home.spid"));
    EXPECT_EQ(m.getReplicaType(), ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN);
    ASSERT_EQ(m.getVornSharedSecretArchive().size(), 2u);
    EXPECT_EQ(m.getVornSharedSecretArchive()[0]->getSecretId(), 40);
    EXPECT_EQ(m.getVornSharedSecretArchive()[1]->getSecret(), Bytes(32, 2));
    // The temporary factors have no key in the stored form, so a record that was read back starts
    // with none.
    EXPECT_TRUE(m.getTmpLfRecord().empty());
    ASSERT_EQ(m.getLFRecord().size(), 1u);
    const auto& factor = *m.getLFRecord()[0];
    EXPECT_EQ(factor.getLfInternalId(), std::string("0a1b2c3d-0000-4000-8000-00000000abcd"));
    EXPECT_EQ(factor.getAlternativeLf(), 1);
    ASSERT_EQ(factor.getSpRecordList().size(), 1u);
    const auto& p = *factor.getSpRecordList()[0];
    EXPECT_EQ(p.getExtObjectType(), EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    EXPECT_EQ(p.getAuthVectorType(), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    EXPECT_EQ(p.getRevokedRfUid(), Bytes{6});
    ASSERT_TRUE(p.getTimeLock());
    EXPECT_EQ(p.getTimeLock()->getLockDelay(), 120);
    EXPECT_EQ(p.getTimeLock()->getLockBundleCount(), 3);
    EXPECT_EQ(p.getTimeLock()->getOtherSpFailureCount(), 5);
}

// Pins how absence is stored: texts, bytes and the replica type have no value, lists are empty
// sequences rather than null, and a missing secret id is the smallest 64-bit number.
TEST(LocalFactorRecords, AFreshMemoryRecordMapsToItsDefaults) {
    MappedObject node(VornLocalFactorMemRecord{});
    EXPECT_EQ(node.getInt("userId"), 0);
    EXPECT_TRUE(node.getFromMap("lfRecord")->isSequence());
    EXPECT_TRUE(node.getFromMap("lfRecord")->asSequence().getSequence().empty());
    for (const char* key : {"vornSharedSecret", "homeSpid", "homeVuxUrl", "homeVuxGuiUrl", "replicaVuxSpid",
                            "replicaType"}) {
        EXPECT_FALSE(node.getString(key).has_value()) << key;
    }
    EXPECT_EQ(node.getLong("vornSharedSecretId"), kUnsetTime);
    EXPECT_TRUE(node.getFromMap("vornSharedSecretArchive")->asSequence().getSequence().empty());
}

// --- older and odd stored forms
TEST(LocalFactorRecords, OlderFormsAndUnknownCodesStillRead) {
    {
        SCOPED_TRACE("internal id under the older key");
        MappedObject node;
        node.add("lfHashHelp", "old-id");
        // An unknown technology number must not stop the read; it becomes the unknown technology,
        // and the rest of the record is kept.
        node.add("localFactorTechnologyIndex", 9);  // no such technology
        const auto b = fromTree<Base>(node);
        EXPECT_EQ(b.getLfInternalId(), std::string("old-id"));
        EXPECT_EQ(b.getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN);
        // The key is absent from this node, so the field falls back to the unset mark and not to
        // zero.
        EXPECT_EQ(b.getAlternativeLf(), kUnset);
    }
    {
        SCOPED_TRACE("both keys: the current one holds");
        MappedObject node;
        // The current key is added first and the older one last, so a reader that simply let the
        // last key win would return "old-id".
        node.add("lfInternalId", "new-id");
        node.add("lfHashHelp", "old-id");
        EXPECT_EQ(fromTree<Base>(node).getLfInternalId(), std::string("new-id"));
    }
    {
        SCOPED_TRACE("integer vector and object types of an older file");
        MappedObject node;
        node.add("vuxUrl", "https://old.example");
        // Older files hold the vector type as a number under "index" instead of a text under
        // "indexString". Taking the number from getOldValue ties the test to the mapping that the
        // type itself defines.
        node.add("index", AuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR).getOldValue());
        node.add("extObjectType", 0);  // the management object's number
        const auto p = fromTree<Provider>(node);
        EXPECT_EQ(p.getAuthVectorType(), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        EXPECT_EQ(p.getExtObjectType(), EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        // A missing buffer time reads as 1, unlike the missing ids and time stamps, which read as
        // unset.
        EXPECT_EQ(p.getLocalFactorBufferTime(), 1);
        EXPECT_EQ(p.getReferenceId(), kUnset);
        EXPECT_EQ(p.getNewReferenceTimeStamp(), kUnsetTime);
        EXPECT_FALSE(p.getTimeLock());
    }
    {
        SCOPED_TRACE("a placeholder");
        MappedObject node;
        // The key is there but holds null, and that is accepted. A node without the key at all is
        // refused, as the test on missing keys shows.
        node.add("vuxUrl", nullptr);
        node.add("extObjectTypeString", "kelmar###vorn-mgmt");  // case ignored
        node.add("indexString", "UNUSED");
        const auto p = fromTree<Provider>(node);
        EXPECT_EQ(p.getAuthVectorType(), AuthVectorType::AUTH_VECTOR_UNUSED);
        EXPECT_EQ(p.getExtObjectType(), EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    }
    {
        SCOPED_TRACE("replica roles in other letter case, or unknown");
        MappedObject node;
        node.add("replicaType", "localreplicaprimaryvorn");
        EXPECT_EQ(fromTree<VornLocalFactorMemRecord>(node).getReplicaType(),
                  ReplicaType::REPLICA_TYPE_LOCAL_PRIMARY_VORN);
        MappedObject other;
        // An unknown role reads as the unknown type, just like an unknown technology. The same
        // node has no archive key, and its archive comes back as an empty list.
        other.add("replicaType", "Twin");
        EXPECT_EQ(fromTree<VornLocalFactorMemRecord>(other).getReplicaType(), ReplicaType::REPLICA_TYPE_UNKNOWN);
        EXPECT_TRUE(fromTree<VornLocalFactorMemRecord>(other).getVornSharedSecretArchive().empty());
    }
}

// Null under a type key is a valid way to say unknown, whereas a missing type key makes the read
// fail. A writer that left the keys out would therefore produce text that it can't read back.
TEST(LocalFactorRecords, UnknownTypesAreWrittenAsNullAndReadBackAsUnknown) {
    // Such a record once made the whole identity file unreadable.
    Provider p;
    p.setVuxUrl(std::string("https://x.example"));
    const auto back = throughText(p);
    EXPECT_EQ(back.getAuthVectorType(), AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN);
    EXPECT_EQ(back.getExtObjectType(), EOPTypeName::EOP_TYPE_UNKNOWN);
}

TEST(LocalFactorRecords, ARecordWithoutUrlOrAnyTypeKeyIsRefused) {
    MappedObject noUrl;
    noUrl.add("indexString", "UNUSED");
    noUrl.add("extObjectTypeString", "KELMAR###VORN-MGMT");
    EXPECT_ANY_THROW(fromTree<Provider>(noUrl));
    // The vector type is present, but neither "extObjectTypeString" nor the older "extObjectType"
    // is, and there is no default for that.
    MappedObject noType;
    noType.add("vuxUrl", "https://x.example");
    noType.add("indexString", "UNUSED");
    expectUnsupported([&] { fromTree<Provider>(noType); });
    MappedObject badNumber;
    badNumber.add("vuxUrl", "https://x.example");
    badNumber.add("extObjectTypeString", "KELMAR###VORN-MGMT");
    // The older key must hold a number. A text there is refused even though the rest of the node
    // is complete, rather than being read as an unknown type.
    badNumber.add("index", "seven");
    expectUnsupported([&] { fromTree<Provider>(badNumber); });
}

// --- merging a provider record into a factor
TEST(LocalFactorRecords, AddSpRecordMergesByTheStateOfTheFirstRecordOfTheServer) {
    enum class State { PLACEHOLDER, REVOKED, EMPTY, REFERENCED, CHANGING };
    struct Case {
        std::string name;
        State state;
        bool force;
        bool refused;
        OptBytes value;  // afterwards
        std::int32_t id;
        OptBytes newValue;
        std::int32_t newId;
        AuthVectorType type;
    };
    const auto P = AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;
    const auto U = AuthVectorType::AUTH_VECTOR_UNUSED;
    const std::vector<Case> cases = {
        {"placeholder keeps its reference, takes the pending one", State::PLACEHOLDER, false, false, Bytes{7}, 70,
         Bytes{9, 9}, 99, P},
        {"revoked takes the reference", State::REVOKED, false, false, Bytes{1}, 1, std::nullopt, kUnset, P},
        {"empty takes everything", State::EMPTY, false, false, Bytes{1}, 1, Bytes{9, 9}, 99, P},
        {"referenced refuses", State::REFERENCED, false, true, Bytes{7}, 70, std::nullopt, kUnset, P},
        {"changing refuses", State::CHANGING, false, true, Bytes{7}, 70, Bytes{8}, 80, P},
        {"referenced and forced takes the reference only", State::REFERENCED, true, false, Bytes{1}, 1,
         std::nullopt, kUnset, P},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Base factor;
        auto entry = std::make_shared<Provider>();
        entry->setSpid(chars("sp"));
        // The stored and the incoming URL differ on purpose: the records belong together by their
        // spid, so the merge must happen in spite of the URL.
        entry->setVuxUrl(std::string("https://old"));
        entry->setVoName(chars("kept"));
        entry->setAuthVectorType(P);
        switch (c.state) {
            case State::PLACEHOLDER:
                // A placeholder is known by its unused vector type, not by an empty reference: it
                // holds reference 70 and keeps it. It gets the pending 99 and the personal factor
                // type from the incoming record.
                entry->setAuthVectorType(U);
                entry->setReferenceAuthValue(Bytes{7});
                entry->setReferenceId(70);
                break;
            // The revoked id is all that separates this state from the empty one, and it keeps the
            // pending reference from being taken over.
            case State::REVOKED: entry->setRevokedRfId(5); break;
            case State::EMPTY: break;
            case State::REFERENCED:
                entry->setReferenceAuthValue(Bytes{7});
                entry->setReferenceId(70);
                break;
            case State::CHANGING:
                entry->setReferenceAuthValue(Bytes{7});
                entry->setReferenceId(70);
                entry->setNewReferenceAuthValue(Bytes{8});
                entry->setNewReferenceId(80);
                break;
        }
        // The list and the test share this entry, so the checks below see what the merge does to
        // it in place.
        factor.getSpRecordList().push_back(entry);
        auto incoming = std::make_shared<Provider>();
        incoming->setSpid(chars("sp"));
        incoming->setVuxUrl(std::string("https://new"));
        incoming->setVoName(chars("other"));
        incoming->setAuthVectorType(P);
        incoming->setReferenceAuthValue(Bytes{1});
        incoming->setReferenceId(1);
        incoming->setNewReferenceAuthValue(Bytes{9, 9});
        incoming->setNewReferenceId(99);
        if (c.refused) {
            // The checks below run after a refusal as well: the call has to throw before it
            // changes anything, so the old values must still be there.
            expectUnsupported([&] { factor.addSpRecord(incoming, c.force); });
        } else {
            factor.addSpRecord(incoming, c.force);
        }
        // In no row is the incoming record appended as a second entry.
        ASSERT_EQ(factor.getSpRecordList().size(), 1u);
        EXPECT_EQ(entry->getReferenceAuthValue(), c.value);
        EXPECT_EQ(entry->getReferenceId(), c.id);
        EXPECT_EQ(entry->getNewReferenceAuthValue(), c.newValue);
        EXPECT_EQ(entry->getNewReferenceId(), c.newId);
        EXPECT_EQ(entry->getAuthVectorType(), c.type);
        EXPECT_EQ(entry->getVoName(), chars("kept"));  // never merged
    }
}

// One server may have several entries in a factor, told apart by their vector type, so a lookup
// for one entry takes both spid and type. isSpRecordBySpid asks for the spid alone.
TEST(LocalFactorRecords, LookupsBySpidAndTypeOnSharedServers) {
    Base factor;
    EXPECT_FALSE(factor.getSpRecordBySpid(chars("a"), AuthVectorType::AUTH_VECTOR_UNUSED));
    // Not found is the unset mark, not -1, so a caller must compare with that value before using
    // the result as an index.
    EXPECT_EQ(factor.getSpRecordIndexBySpid(chars("a"), AuthVectorType::AUTH_VECTOR_UNUSED), kUnset);
    EXPECT_FALSE(factor.isSpRecordBySpid(chars("a")));
    auto newProvider = [](const char* spid, AuthVectorType type) {
        auto p = std::make_shared<Provider>();
        p->setSpid(chars(spid));
        p->setAuthVectorType(type);
        return p;
    };
    factor.addSpRecord(newProvider("a", AuthVectorType::AUTH_VECTOR_UNUSED), false);
    // Pushed straight into the list, because addSpRecord would merge a record with the same spid
    // into the placeholder, and this test needs two entries.
    factor.getSpRecordList().push_back(newProvider("a", AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR));
    EXPECT_EQ(factor.getSpRecordIndexBySpid(chars("a"), AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR), 1);
    EXPECT_EQ(factor.getSpRecordIndexBySpid(chars("a"), AuthVectorType::AUTH_VECTOR_UNUSED), 0);
    EXPECT_TRUE(factor.isSpRecordBySpid(chars("a")));
    // Spids are compared with regard to letter case, unlike the object type and replica names in
    // the stored form.
    EXPECT_FALSE(factor.isSpRecordBySpid(chars("A")));
}

// Removing a reference clears it together with the pending one and notes its id and the given uid
// as revoked. With the forget flag the note is dropped as well, including the older one: the 3 set
// below ends up unset.
TEST(LocalFactorRecords, RemoveRfRevokesOnlyAReference) {
    struct Case {
        std::string name;
        std::int32_t referenceId;
        bool forget;
        std::int32_t revokedId;
        OptBytes revokedUid;
    };
    const std::vector<Case> cases = {
        {"no reference: nothing", kUnset, true, 3, Bytes{3}},
        {"revoked and noted", 7, false, 7, Bytes{0xAA}},
        {"revoked and forgotten", 7, true, kUnset, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Base factor;
        auto p = std::make_shared<Provider>();
        p->setReferenceId(c.referenceId);
        // The value is set in the first row too, so it is the reference id alone that decides
        // whether there is something to revoke.
        p->setReferenceAuthValue(Bytes{1});
        p->setNewReferenceId(8);
        p->setRevokedRfId(3);
        p->setRevokedRfUid(Bytes{3});
        factor.getSpRecordList().push_back(p);
        factor.removeRf(0, Bytes{0xAA}, c.forget);
        EXPECT_EQ(p->getRevokedRfId(), c.revokedId);
        EXPECT_EQ(p->getRevokedRfUid(), c.revokedUid);
        if (c.referenceId != kUnset) {
            EXPECT_EQ(p->getReferenceId(), kUnset);
            EXPECT_EQ(p->getNewReferenceId(), kUnset);
            EXPECT_FALSE(p->getReferenceAuthValue());
        } else {
            // Without a reference the call changes nothing: the pending 8 stays, and so does the
            // earlier revoked note.
            EXPECT_EQ(p->getNewReferenceId(), 8);
        }
    }
}

TEST(LocalFactorRecords, SettersKeepCopiesAndANewExchangeIsEmpty) {
    VornLocalFactorMemRecord m;
    OptBytes secret = Bytes{1, 2, 3};
    CharArray spid = chars("home");
    m.setVornSharedSecret(secret);
    m.setHomeSpid(spid);
    // The caller's bytes and characters are changed after the setters ran; a record that kept a
    // view of them would now return 9 and "Xome".
    secret->at(0) = 9;
    spid[0] = u'X';
    EXPECT_EQ(m.getVornSharedSecret(), (Bytes{1, 2, 3}));
    EXPECT_EQ(m.getHomeSpid(), chars("home"));
    m.getLFRecord().push_back(std::make_shared<Base>());
    EXPECT_EQ(m.getLFRecord().size(), 1u);  // the list itself

    VornLocalFactorExchange exchange;
    // A new exchange reports an unknown return code, so it can't be taken for a success before
    // someone sets a result.
    EXPECT_EQ(exchange.getReturnCode(), VornReturnCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(exchange.getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN);
    EXPECT_EQ(exchange.getLfType(), LocalFactorIndex::UNKNOWN);
    EXPECT_FALSE(exchange.getLocalFactorSecret());
    EXPECT_FALSE(exchange.getIsNew());
    EXPECT_FALSE(exchange.isBioVerificationOk());
    OptBytes entered = Bytes{4, 5};
    exchange.setLocalFactorSecret(entered);
    entered->at(0) = 0;
    ASSERT_TRUE(exchange.getLocalFactorSecret());
    EXPECT_EQ(Bytes(exchange.getLocalFactorSecret()->begin(), exchange.getLocalFactorSecret()->end()), (Bytes{4, 5}));
    // Null clears the secret of an exchange, whereas in the temporary buffer a null secret leaves
    // the earlier one in place.
    exchange.setLocalFactorSecret(std::nullopt);
    EXPECT_FALSE(exchange.getLocalFactorSecret());
}

}  // namespace
}  // namespace vorn
