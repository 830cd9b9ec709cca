/*
 * Checks the small value types a run works with: version tables, wait and local-control records,
 * the input, the result, the in-memory store, and the object port used without an object layer.
 * Most tests build a value directly and compare its getters, with no engine or server exchange
 * involved. A recurring question is what is shared and what is copied: a parameter list taken
 * earlier keeps its length, wiping an input also reaches the parameter values of its copies, and
 * two memories over one store use the same lock. Calls that must be refused go through
 * expectUnsupported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "core/VornCoreConstants.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/run/VornCoreInput.h"
#include "core/records/VornCoreLocalControlRecord.h"
#include "core/ports/VornCoreMemory.h"
#include "core/run/VornCoreResult.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/VornCoreWaitControlRecord.h"

namespace vorn {
namespace {

using test::expectUnsupported;

TEST(VornCoreConstantsTest, ServerVersionsGiveTheirIndex) {
    // The index is not the minor version number: 1.8 gives 8, but 1.9 gives 10 and 1.10 gives 11.
    // An absent version gives 0, while a text that matches nothing falls back to 10, the index of
    // 1.9. The entry with a trailing blank shows that the text is matched without trimming.
    const std::pair<std::optional<std::string>, int> table[] = {
        {std::nullopt, 0}, {"1.1", 1},      {"1.5", 5},     {"1.8", 8},  {"1.9", 10}, {"1.10", 11},
        {"UNKNOWN", 10},   {"unknown", 10}, {"2.0", 10},    {"", 10},    {"1.8 ", 10},
    };
    for (const auto& [version, index] : table) {
        EXPECT_EQ(VornCoreConstants::getCompatibleVersion(version), index) << version.value_or("<absent>");
    }
}

TEST(VornCoreConstantsTest, TablesAndTheirLookups) {
    // Index 11 is the last named entry of this table. An index past the end or below zero must
    // yield UNKNOWN instead of reading outside the table.
    EXPECT_EQ(VornCoreConstants::versionAt(VornCoreConstants::SPAR_VERSIONS, 11), "1.2");
    EXPECT_EQ(VornCoreConstants::versionAt(VornCoreConstants::SPAR_VERSIONS, 13), "UNKNOWN");
    EXPECT_EQ(VornCoreConstants::versionAt(VornCoreConstants::SPAR_VERSIONS, -1), "UNKNOWN");
    // Presence flips between two neighbouring indices, so moving an entry of the management table
    // by one place breaks one of these two lines.
    EXPECT_FALSE(VornCoreConstants::isElementPresent(VornCoreConstants::MGMT_VORN_VERSIONS, 2));
    EXPECT_TRUE(VornCoreConstants::isElementPresent(VornCoreConstants::MGMT_VORN_VERSIONS, 3));
    EXPECT_EQ(VornCoreConstants::CURRENT_VORN_VERSION, "1.2");
    // The interface tables share one index scheme, with UNKNOWN at 0 and at 12. Index 0 is also
    // what an absent version maps to, so such a peer gets no version name from these tables.
    for (const auto* table : {&VornCoreConstants::R2_INTERFACE_VERSIONS, &VornCoreConstants::R3_INTERFACE_VERSIONS,
                              &VornCoreConstants::LOCAL_INTERFACE_VERSIONS, &VornCoreConstants::SPAR_VERSIONS,
                              &VornCoreConstants::R3_BINDING_INTERFACE_VERSIONS}) {
        EXPECT_EQ((*table)[0], "UNKNOWN");
        EXPECT_EQ((*table)[12], "UNKNOWN");
    }
}

TEST(VornCoreWaitControlRecordTest, DelaysAreSecondsBelowIndexSevenAndNeverOverflow) {
    // Below outVersion 7 the delay counts seconds and is multiplied by 1000; from 7 on it is taken
    // as milliseconds, so 3 gives 3000 at 6 and 3 at 7. Negative delays become 0. The product
    // needs 64 bits: 2147484 is the smallest number of seconds whose milliseconds, 2147484000,
    // exceed a 32-bit int. The minimum is written as a subtraction because 2147483648 is no int
    // literal.
    struct Case {
        std::int32_t delay;
        std::int32_t outVersion;
        std::int64_t millis;
    } cases[] = {
        {3, 6, 3000},
        {3, 7, 3},
        {3, 11, 3},
        {0, 6, 0},
        {-1, 7, 0},
        {-2147483647 - 1, 6, 0},
        {2147483647, 6, 2147483647000LL},
        {2147483647, 7, 2147483647},
        {2147484, 0, 2147484000LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VornCoreWaitControlRecord::delayMillis(c.delay, c.outVersion), c.millis)
            << c.delay << " at " << c.outVersion;
    }
    const VornCoreWaitControlRecord fresh;
    EXPECT_FALSE(fresh.isWaitingRequest());
    EXPECT_FALSE(fresh.isDisplayRequest());
    EXPECT_EQ(fresh.getCommand(), WaitMessage::WAIT_MESSAGE_UNKNOWN);
    // An unset delay is -1, not 0. Passed to delayMillis it comes out as 0, so a record that was
    // never filled causes no wait.
    EXPECT_EQ(fresh.getDelay(), -1);
    EXPECT_EQ(fresh.getPersonalObjectType(), EOPTypeName::EOP_TYPE_UNKNOWN);
    EXPECT_EQ(fresh.getPersonalObjectMethod(), VornObjectMethod::VOM_UNKNOWN);
}

TEST(VornCoreResultTest, ANewResultHoldsNothingAndParametersGrowInOrder) {
    VornCoreResult result;
    EXPECT_FALSE(result.getAuthId());
    EXPECT_FALSE(result.getAuthKey());
    EXPECT_FALSE(result.getAuthIdAsString());
    EXPECT_FALSE(result.getVornReturnName());
    EXPECT_FALSE(result.getVornFinalAction());
    // Before the first add there is no list at all, so a caller has to test the pointer before it
    // asks for a size.
    EXPECT_EQ(result.getLocalParameters(), nullptr);
    LocalParameterType p;
    for (const char* name : {"a", "b", "c"}) {
        p.setParameterName(std::string(name));
        result.addLocalParameters(p);
        // The list exists from the first add on and then holds just that one entry.
        if (std::string(name) == "a") {
            const auto first = result.getLocalParameters();
            ASSERT_EQ(first->size(), 1u);
        }
    }
    const auto list = result.getLocalParameters();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[2].getParameterName(), std::optional<std::string>("c"));
    // The bits 11111011 11111111 split into 62, 63 and 60, which encode as '+', '/' and '8'. These
    // bytes therefore tell the standard Base64 alphabet from the URL variant, which has other
    // characters at 62 and 63.
    result.setAuthKey(Bytes{0xFB, 0xFF});
    EXPECT_EQ(result.getAuthKeyAsString(), std::optional<std::string>("+/8="));
}

TEST(VornCoreInputTest, ANewInputHoldsNothing) {
    const VornCoreInput input;
    EXPECT_FALSE(input.getAuthId());
    EXPECT_FALSE(input.getVuxUrl());
    EXPECT_FALSE(input.getVersion());
    EXPECT_FALSE(input.getBindingId());
    EXPECT_FALSE(input.getBindingKey());
    EXPECT_FALSE(input.getLocalIndex());
    EXPECT_EQ(input.getLocalParameters(), nullptr);
    EXPECT_FALSE(input.getTlsBindingCert());
    EXPECT_FALSE(input.getGuiControl());
    // The text getters of unset byte fields are absent too, rather than an empty text.
    EXPECT_FALSE(input.getAuthIdAsString());
    EXPECT_FALSE(input.getBindingIdAsString());
}

TEST(VornCoreInputTest, Base64SettersDecodeOrRefuseLeavingTheFieldAsItWas) {
    VornCoreInput input;
    // The three texts decode to 1,2,3 and 4,5 and 6,7. Each field has bytes of its own, so a
    // setter that wrote to the wrong field would show up in the checks that follow.
    input.setAuthId("AQID");
    input.setBindingId("BAU=");
    input.setBindingKeyString("Bgc=");
    EXPECT_EQ(input.getAuthId(), OptBytes(Bytes{1, 2, 3}));
    EXPECT_EQ(input.getAuthIdAsString(), std::optional<std::string>("AQID"));
    EXPECT_EQ(input.getBindingIdAsString(), std::optional<std::string>("BAU="));
    EXPECT_EQ(input.getBindingKey(), OptBytes(Bytes{6, 7}));
    // Non-canonical text decodes and reads back canonical.
    input.setAuthId(" AQID\r\n");
    EXPECT_EQ(input.getAuthIdAsString(), std::optional<std::string>("AQID"));

    // The refused texts cover a lone character that yields no full byte, data after padding, a
    // character outside the alphabet, non-ASCII bytes, padding alone, and padding after a complete
    // group. The 0x80 bytes are negative where char is signed, so a table lookup has to go through
    // an unsigned value.
    for (const char* bad : {"A", "AQ=D", "A?ID", "AQ\xC3\xA9", "\x80\x80\x80\x80", "====", "AQID="}) {
        SCOPED_TRACE(bad);
        expectUnsupported([&] { input.setAuthId(bad); });
        expectUnsupported([&] { input.setBindingId(bad); });
        expectUnsupported([&] { input.setBindingKeyString(bad); });
        // A setter must finish decoding before it touches its field; clearing first and then
        // failing would lose the earlier value.
        EXPECT_EQ(input.getAuthId(), OptBytes(Bytes{1, 2, 3}));
        EXPECT_EQ(input.getBindingId(), OptBytes(Bytes{4, 5}));
        EXPECT_EQ(input.getBindingKey(), OptBytes(Bytes{6, 7}));
    }
    // Empty bytes read back as an absent text, just as an unset field does.
    input.setAuthId(Bytes{});
    EXPECT_FALSE(input.getAuthIdAsString());
}

TEST(VornCoreInputTest, LocalParametersAppendAndEarlierListsKeepTheirLength) {
    VornCoreInput input;
    LocalParameterType p;
    p.setParameterName(std::string("p1"));
    input.addLocalParameters(p);
    // This list is held while two more parameters are added. It has to stay at one entry, so an
    // add must not append to a list that was already handed out.
    const auto afterOne = input.getLocalParameters();
    p.setParameterName(std::string("p2"));
    input.addLocalParameters(p);
    // The same parameter goes in twice on purpose: equal entries are kept, which makes three in
    // total.
    input.addLocalParameters(p);
    ASSERT_EQ(afterOne->size(), 1u);
    const auto all = input.getLocalParameters();
    ASSERT_EQ(all->size(), 3u);
    // The object p was renamed after the first add, yet the first entry still reads p1, so the
    // input keeps its own value of what was added.
    EXPECT_EQ((*all)[0].getParameterName(), std::optional<std::string>("p1"));
    EXPECT_EQ((*all)[2].getParameterName(), std::optional<std::string>("p2"));
}

// At a run's end the input's keys go, in every copy that shares its
// parameters too, and so do the result's key and its keyed return name; what
// names the request and how it ended stay. A plain copy holds its own secrets
// (wiped when it goes).
TEST(SecretsAfterTheRun, TheInputAndTheResultWipeTheirSecretsAndKeepTheRest) {
    VornCoreInput input;
    input.setAuthId(OptBytes(Bytes{1, 2, 3}));
    input.setBindingKeyString("AQID");
    input.setVuxUrl(std::string("https://vux.example/R3"));
    LocalParameterType secret;
    secret.setParameterName(std::string("LocalLinkSecret"));
    secret.setParameterValue(std::string("s3cret"));
    input.addLocalParameters(secret);
    // The copy is made before the wipe. Its binding key is its own and survives, whereas its
    // parameters are the very ones the input holds.
    const VornCoreInput copy = input;
    input.wipeSecrets();
    EXPECT_FALSE(input.getAuthId());
    EXPECT_FALSE(input.getBindingKey());
    EXPECT_EQ(input.getVuxUrl(), std::optional<std::string>("https://vux.example/R3"));
    const auto shared = copy.getLocalParameters();
    ASSERT_EQ(shared->size(), 1u);
    EXPECT_EQ((*shared)[0].getParameterName(), std::optional<std::string>("LocalLinkSecret"));
    EXPECT_FALSE((*shared)[0].getParameterValue()) << "the parameters are shared: wiped for the copy too";
    EXPECT_EQ(copy.getBindingKey(), OptBytes(Bytes{1, 2, 3}));

    VornCoreResult result;
    result.setAuthId(OptBytes(Bytes{7}));
    result.setAuthKey(OptBytes(Bytes{9, 9, 9}));
    // The address repeats both values in Base64: Bw== is the byte 7 and CQkJ is 9,9,9. Wiping the
    // key alone would leave it readable here, which is why the return name has to go with it.
    result.setVornReturnName(std::string("https://shop.example/?authId=Bw%3D%3D&authKey=CQkJ"));
    result.setVornFinalAction(VornFinalActionType::OPEN_URL);
    const VornCoreResult kept = result;
    result.wipeSecrets();
    EXPECT_FALSE(result.getAuthKey());
    EXPECT_FALSE(result.getVornReturnName());
    EXPECT_EQ(result.getAuthId(), OptBytes(Bytes{7}));
    EXPECT_EQ(result.getVornFinalAction(), VornFinalActionType::OPEN_URL);
    EXPECT_EQ(kept.getAuthKey(), OptBytes(Bytes{9, 9, 9}));
}

TEST(VornCoreLocalControlRecordTest, ANewRecordAndItsOwnCopyOfTheIndex) {
    VornCoreLocalControlRecord record;
    EXPECT_NE(record.getIdRecord(), nullptr);
    EXPECT_EQ(record.getExtObjectIndex(), -1);
    EXPECT_EQ(record.getExtObjectMethod(), VornObjectMethod::VOM_UNKNOWN);
    EXPECT_FALSE(record.getLocalIndex());
    // The test changes the first character of its own index after handing it over; the record must
    // still return the text as it was when set.
    OptChars index = test::chars("KELMAR###VORN-MGMT/fixCode");
    record.setLocalIndex(index);
    (*index)[0] = u'x';
    EXPECT_EQ(record.getLocalIndex(), test::chars("KELMAR###VORN-MGMT/fixCode"));
}

TEST(VornCoreStoreEnvTest, ANewStoreHoldsFourEmptyListsThatCallersChangeInPlace) {
    VornCoreInMemoryStore store;
    EXPECT_TRUE(store.getMemory().empty());
    EXPECT_TRUE(store.getLf().empty());
    EXPECT_TRUE(store.getEvent().empty());
    EXPECT_TRUE(store.getBrowserControl().empty());
    // The getter gives access to the live list, so this push is visible in the next call.
    // Returning a copy would break callers that change the store this way.
    store.getMemory().push_back(std::make_shared<VornCoreIdRecord>());
    EXPECT_EQ(store.getMemory().size(), 1u);
    store.setMemory({});
    EXPECT_TRUE(store.getMemory().empty());
    // A sync returns 1, or -1 in standby mode. Both attempts are counted, the one in standby
    // included.
    EXPECT_EQ(store.syncStore(), 1);
    store.setStandbyMode(true);
    EXPECT_EQ(store.syncStore(), -1);
    EXPECT_EQ(store.getSyncCount(), 2);
}

// Memories of two runs over one store share the store's lock: concurrent
// adds and reads leave every record in place (and ASan/TSan see no race).
TEST(VornCoreStoreEnvTest, MemoriesOverOneStoreShareItsLock) {
    VornCoreInMemoryStore store;
    constexpr int kPerThread = 300;
    std::atomic<int> empties{0};
    // Each thread has a memory object of its own, so the store's lock is the one thing that can
    // keep their adds apart.
    const auto work = [&](int index) {
        VornCoreMemory memory(store);
        for (int i = 0; i < kPerThread; ++i) {
            auto record = std::make_shared<VornCoreIdRecord>();
            record->setIndex(index);
            memory.addRecord(record);
            // The thread has just added a record with its own index, so whatever the other thread
            // does meanwhile, the memory can't be empty for that index.
            if (memory.isEmpty(index)) {
                ++empties;
            }
            memory.findLFUser(0);
        }
    };
    std::thread a(work, 1);
    std::thread b(work, 2);
    {
        // A reader holding the lock sees a list that nobody changes meanwhile.
        std::lock_guard lock(store.getStoreLock());
        const auto size = store.getMemory().size();
        VornCoreMemory reader(store);
        // The lock is already held here and isEmpty takes it again, so a non-recursive mutex would
        // hang at this call.
        reader.isEmpty(3);  // re-entrant on the same thread
        EXPECT_EQ(store.getMemory().size(), size);
    }
    // Both threads must have ended before the unlocked size check. An add lost to a race would
    // leave fewer than 600 records.
    a.join();
    b.join();
    EXPECT_EQ(store.getMemory().size(), 2u * kPerThread);
    EXPECT_EQ(empties.load(), 0);
}

// Without the extension-object layer a run has no objects: object requests
// are unsupported, the rest does nothing.
TEST(VornCoreExtObjectPortTest, TheObjectLessPortRefusesObjectRequestsAndIgnoresTheRest) {
    // Even without an object layer the port is a real object, so a run can call it without testing
    // for null.
    const auto port = VornCoreExtObjectHandlers::get()->newObjectPort();
    ASSERT_NE(port, nullptr);
    const VornCoreInput input;
    const VornCoreEnv env(std::make_shared<VornCoreInMemoryStore>(), nullptr);
    expectUnsupported([&] { port->fixCodeQr(input, 0, env, nullptr); });
    expectUnsupported([&] { port->secondaryLocalLinkQr(input, 0, env, nullptr); });
    EXPECT_FALSE(port->getLocalLinkSecondaryVornReturnName());
}

}  // namespace
}  // namespace vorn
