#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "StoreTestSupport.h"
#include "core/VornCoreChars.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/records/VornCoreVornManagementRecord.h"
#include "env/VornSaveLoadTexts.h"
#include "env/VornStoreDisc.h"
#include "foundation/records/KSONWriter.h"
#include "foundation/records/Serializer.h"

namespace vorn {
namespace {

using test::identity;

std::string rawOf(const Mapable& record) {
    std::string raw;
    EXPECT_TRUE(KSONWriter::writeRaw(record, raw));
    return raw;
}

// The body's parts behind the header's places, joined.
std::string joined(std::span<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts.subspan(VornStoreDisc::HEADER_PARTS)) {
        out += part;
    }
    return out;
}

// The identities told they may have changed; every other one is told it has not.
struct Told {
    std::vector<const VornCoreIdRecord*> records;
    bool operator()(const VornCoreIdRecord& record) const {
        return std::find(records.begin(), records.end(), &record) != records.end();
    }
};

VornSaveLoad bodyOf(const VornCoreStoreEnv::IdRecords& records) {
    VornSaveLoad body;
    body.setHashMethod(std::string("SHA-256"));
    body.setMemVersion(std::string("4.0"));
    VornSaveLoad::Items items;
    for (const auto& record : records) {
        items.emplace_back(record);
    }
    body.setItems(std::move(items));
    return body;
}

// Whatever a stored field holds, another value of it changes the raw form:
// each quoted value of the record's text is changed in turn, and every
// change that reaches the text reaches the raw form too.
TEST(VornSaveLoadTexts, EveryStoredValueOfAnIdentityIsInItsRawForm) {
    const auto record = identity("bank.example");
    const std::string text = Serializer::serialize(*record);
    const std::string raw = rawOf(*record);
    EXPECT_EQ(rawOf(*record), raw);  // the same record, the same raw form
    int reached = 0;
    for (std::size_t open = text.find("=\""); open != std::string::npos; open = text.find("=\"", open + 1)) {
        const std::size_t at = open + 2;
        if (at >= text.size() || text[at] == '"' || text[at] == '\\') {
            continue;
        }
        std::string changed = text;
        const char c = changed[at];
        changed[at] = (c >= '0' && c <= '8') || (c >= 'A' && c <= 'Y') || (c >= 'a' && c <= 'y') ? char(c + 1) : 'A';
        std::shared_ptr<VornCoreIdRecord> other;
        try {
            other = std::make_shared<VornCoreIdRecord>(Serializer::deserialize<VornCoreIdRecord>(changed));
        } catch (const std::exception&) {
            continue;  // not a value of that field
        }
        if (Serializer::serialize(*other) == text) {
            continue;  // read back as the same value
        }
        ++reached;
        EXPECT_NE(rawOf(*other), raw) << "the value at " << at << ": " << changed.substr(open > 30 ? open - 30 : 0, 60);
    }
    EXPECT_GE(reached, 25);
}

// The place of the `n`th (from 0) `what` in `text`.
std::size_t nth(const std::string& text, const std::string& what, int n) {
    std::size_t at = text.find(what);
    while (n-- > 0 && at != std::string::npos) {
        at = text.find(what, at + 1);
    }
    EXPECT_NE(at, std::string::npos) << what;
    return at;
}

void replaceAt(std::string& text, const std::string& what, const std::string& with, int n = 0) {
    text.replace(nth(text, what, n), what.size(), with);
}

// Whatever the file's text of three identities holds, the first text after
// the load is the full serialisation of what the load made of it, with no
// identity told it may have changed; an identity keeps the file's text only
// where the serialiser writes it so, the others are serialised for it.
TEST(VornSaveLoadTexts, AFilesTextsAreKeptOnlyWhereTheSerialiserWritesThem) {
    struct Row {
        const char* label;
        std::function<void(std::string&)> edit;
        std::size_t kept;
    };
    // Each edit is made in the second identity, unless the row says otherwise.
    const Row rows[] = {
        {"as the serialiser writes it", [](std::string&) {}, 3},
        {"another writer's spacing", [](std::string& t) { replaceAt(t, "spid=\"b\"", "spid = \"b\""); }, 2},
        {"an older order of the members",
         [](std::string& t) {
             replaceAt(t, ",spid=\"b\"", "");
             replaceAt(t, "{memRecord={", "{memRecord={spid=\"b\",", 1);
         },
         2},
        {"a member the serialiser does not write",
         [](std::string& t) { replaceAt(t, "{memRecord={", "{memRecord={retired=\"yes\",", 1); }, 2},
        {"a member it writes missing", [](std::string& t) { replaceAt(t, ",swVersion=\"9\"", "", 1); }, 2},
        {"a number written otherwise", [](std::string& t) { replaceAt(t, "index=\"2\"", "index=\"02\"", 1); }, 2},
        {"an escape the serialiser does not write",
         [](std::string& t) { replaceAt(t, "vuxUrl=\"https://b", "vuxUrl=\"\\https://b"); }, 2},
        {"a status it does not know", [](std::string& t) { replaceAt(t, "idStatus=\"", "idStatus=\"X", 1); }, 2},
        {"spacing between the first two", [](std::string& t) { replaceAt(t, "}},{memRecord=", "}}, {memRecord="); }, 2},
        {"an element the load drops before them", [](std::string& t) { replaceAt(t, "Items=[", "Items=[null,"); }, 2},
        {"the body's head written otherwise", [](std::string& t) { replaceAt(t, "{hashMethod=", "{ hashMethod="); }, 0},
        {"no identities", [](std::string& t) { t = Serializer::serialize(bodyOf({})); }, 0},
    };
    const std::string canonical = Serializer::serialize(bodyOf({identity("a"), identity("b"), identity("c")}));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string text = canonical;
        row.edit(text);
        ASSERT_NE(text == canonical, row.kept != 3);
        const VornSaveLoad body = Serializer::deserialize<VornSaveLoad>(text);
        const std::size_t items = body.getItems()->size();
        VornSaveLoadTexts texts;
        EXPECT_EQ(texts.keepFromFile(body, "{version=\"4.0\"}#" + text), row.kept);
        const std::string first = joined(texts.compose(body, [](const VornCoreIdRecord&) { return false; }));
        EXPECT_EQ(first, Serializer::serialize(body));
        EXPECT_EQ(texts.serialised(), items - row.kept);
    }
}

// A text kept from the file stands only while its identity is as the file
// has it.
TEST(VornSaveLoadTexts, AnIdentityChangedAfterTheLoadIsSerialisedAgain) {
    VornCoreStoreEnv::IdRecords written{identity("a"), identity("b"), identity("c")};
    const std::string text = Serializer::serialize(bodyOf(written));
    const VornSaveLoad body = Serializer::deserialize<VornSaveLoad>(text);
    VornCoreStoreEnv::IdRecords records;
    for (const auto& item : *body.getItems()) {
        records.push_back(item.getMemRecord());
    }
    VornSaveLoadTexts texts;
    ASSERT_EQ(texts.keepFromFile(body, "{version=\"4.0\"}#" + text), 3u);
    Told told;
    struct Step {
        const char* label;
        std::function<void()> change;
        std::size_t serialised;
    };
    const Step steps[] = {
        {"one changed and told",
         [&] {
             told.records = {records[1].get()};
             records[1]->getAnticopyBuffer()[0]->setAuthValue(Bytes(32, 0xEE));
         },
         1},
        {"nothing changed since", [] {}, 0},
        {"another told, unchanged", [&] { told.records = {records[2].get()}; }, 1},
        {"the last one changed and told",
         [&] {
             told.records = {records[0].get()};
             records[0]->setVuxUrl(std::string("https://moved.example/R3"));
         },
         1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        EXPECT_EQ(joined(texts.compose(body, told)), Serializer::serialize(body));
        EXPECT_EQ(texts.serialised(), step.serialised);
    }
}

// Whatever the body holds, its parts are the text Serializer gives it.
TEST(VornSaveLoadTexts, ThePartsAreTheBodysText) {
    struct Row {
        const char* label;
        std::function<VornSaveLoad()> body;
    };
    const Row rows[] = {
        {"no identities", [] { return bodyOf({}); }},
        {"one", [] { return bodyOf({identity("bank.example")}); }},
        {"several, with texts that look like the body's own",
         [] {
             auto odd = identity("Items=[],browserControl=[]");
             odd->setOffLineLoginNumber(std::string("],lfMemRecord=[{"));
             return bodyOf({identity("a"), odd, identity("c")});
         }},
        {"no digest name",
         [] {
             auto body = bodyOf({identity("a")});
             body.setHashMethod(std::nullopt);
             return body;
         }},
        {"local factors and browser controls",
         [] {
             auto body = bodyOf({identity("a"), identity("b")});
             auto memory = std::make_shared<VornLocalFactorMemRecord>();
             memory->setUserId(0);
             body.setLfMemRecord({memory});
             body.setBrowserControl({std::make_shared<BrowserControlSet>()});
             return body;
         }},
        {"a list of identities that is null",
         [] {
             auto body = bodyOf({});
             body.setItems(std::nullopt);
             return body;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        VornSaveLoadTexts texts;
        const VornSaveLoad body = row.body();
        EXPECT_EQ(joined(texts.compose(body)), Serializer::serialize(body));
        EXPECT_EQ(joined(texts.compose(body)), Serializer::serialize(body));  // from the kept texts
    }
}

TEST(VornSaveLoadTexts, OnlyTheIdentitiesThatChangedAreSerialisedAgain) {
    VornCoreStoreEnv::IdRecords records;
    for (const char* spid : {"a", "b", "c", "d"}) {
        records.push_back(identity(spid));
    }
    VornSaveLoadTexts texts;
    struct Step {
        const char* label;
        std::function<void()> change;
        std::size_t serialised;
    };
    VornSaveLoad body = bodyOf(records);
    const Step steps[] = {
        {"the first text", [] {}, 4},
        {"nothing changed", [] {}, 0},
        {"a reference value changed in place",
         [&] { records[1]->getAnticopyBuffer()[0]->setAuthValue(Bytes(32, 0xEE)); }, 1},
        {"an object's key changed in place",
         [&] { records[2]->getExtObjectRecord(0)->setCryptoKey(Bytes(32, 0x11)); }, 1},
        {"the same again", [] {}, 0},
        {"an identity removed",
         [&] {
             records.erase(records.begin());
             body = bodyOf(records);
         },
         0},
        {"two swapped",
         [&] {
             std::swap(records[0], records[1]);
             body = bodyOf(records);
         },
         0},
        {"an equal copy in place of one",
         [&] {
             records[0] = std::make_shared<VornCoreIdRecord>(Serializer::deserialize<VornCoreIdRecord>(
                 Serializer::serialize(*records[0])));
             body = bodyOf(records);
         },
         1},
        {"the local-factor memory changed",
         [&] {
             auto memory = std::make_shared<VornLocalFactorMemRecord>();
             memory->setUserId(3);
             body.setLfMemRecord({memory});
         },
         0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        EXPECT_EQ(joined(texts.compose(body)), Serializer::serialize(body));
        EXPECT_EQ(texts.serialised(), step.serialised);
    }
}

// An identity told unchanged takes its kept text unlooked at; one told it
// may have changed, or without a kept text of its own, is looked at.
TEST(VornSaveLoadTexts, OnlyTheIdentitiesThatMayHaveChangedAreLookedAt) {
    VornCoreStoreEnv::IdRecords records;
    for (const char* spid : {"a", "b", "c", "d"}) {
        records.push_back(identity(spid));
    }
    VornSaveLoadTexts texts;
    VornSaveLoad body = bodyOf(records);
    std::vector<const VornCoreIdRecord*> told;
    const auto mayHaveChanged = [&](const VornCoreIdRecord& record) {
        return std::find(told.begin(), told.end(), &record) != told.end();
    };
    struct Step {
        const char* label;
        std::function<void()> change;
        std::size_t examined;
        std::size_t serialised;
        bool same;
    };
    const Step steps[] = {
        {"the first text: none kept", [] {}, 4, 4, false},
        {"none told", [] {}, 0, 0, true},
        {"one told, and changed",
         [&] {
             told = {records[1].get()};
             records[1]->setSwVersion(21);
         },
         1, 1, false},
        {"the same told, unchanged since", [] {}, 1, 0, true},
        {"a new identity, not told",
         [&] {
             told.clear();
             records.push_back(identity("e"));
             body = bodyOf(records);
         },
         1, 1, false},
        {"an equal copy in place of one, not told",
         [&] {
             records[0] = std::make_shared<VornCoreIdRecord>(Serializer::deserialize<VornCoreIdRecord>(
                 Serializer::serialize(*records[0])));
             body = bodyOf(records);
         },
         1, 1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        EXPECT_EQ(joined(texts.compose(body, mayHaveChanged)), Serializer::serialize(body));
        EXPECT_EQ(texts.examined(), step.examined);
        EXPECT_EQ(texts.serialised(), step.serialised);
        EXPECT_EQ(texts.sameAsBefore(), step.same);
    }
}

// Only a text equal to the one before it, made of the same identities in
// the same order from their kept texts, counts as the same.
TEST(VornSaveLoadTexts, TheSameTextIsToldFromAChangedOne) {
    VornCoreStoreEnv::IdRecords records;
    for (const char* spid : {"a", "b", "c"}) {
        records.push_back(identity(spid));
    }
    VornSaveLoadTexts texts;
    VornSaveLoad body = bodyOf(records);
    struct Step {
        const char* label;
        std::function<void()> change;
        bool same;
    };
    const Step steps[] = {
        {"the first text", [] {}, false},
        {"nothing changed", [] {}, true},
        {"a value changed in place", [&] { records[1]->getAnticopyBuffer()[0]->setAuthValue(Bytes(32, 0xEE)); }, false},
        {"nothing changed since", [] {}, true},
        {"two swapped",
         [&] {
             std::swap(records[0], records[2]);
             body = bodyOf(records);
         },
         false},
        {"an equal copy in place of one",
         [&] {
             records[0] = std::make_shared<VornCoreIdRecord>(Serializer::deserialize<VornCoreIdRecord>(
                 Serializer::serialize(*records[0])));
             body = bodyOf(records);
         },
         false},
        {"one removed",
         [&] {
             records.pop_back();
             body = bodyOf(records);
         },
         false},
        {"the local-factor memory changed",
         [&] {
             auto memory = std::make_shared<VornLocalFactorMemRecord>();
             memory->setUserId(3);
             body.setLfMemRecord({memory});
         },
         false},
        {"the digest name changed", [&] { body.setHashMethod(std::string("SHA-1")); }, false},
        {"a list of identities that is null", [&] { body.setItems(std::nullopt); }, false},
        {"still null", [] {}, true},
        {"the identities back", [&] { body.setItems(bodyOf(records).getItems()); }, false},
        {"after a clear", [&] { texts.clear(); }, false},
        {"and again", [] {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        EXPECT_EQ(joined(texts.compose(body)), Serializer::serialize(body));
        EXPECT_EQ(texts.sameAsBefore(), step.same);
        // The digest noted for a text stays only with the same text.
        EXPECT_EQ(texts.digest().has_value(), step.same);
        texts.noteDigest(Bytes(32, 1));
    }
}

}  // namespace
}  // namespace vorn
