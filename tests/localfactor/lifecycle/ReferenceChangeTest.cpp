#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "foundation/text/NumberFormatException.h"
#include "localfactor/sync/VornLocalFactorUpdate.h"

namespace vorn {
namespace {

using test::chars;
using RetCode = VornReturnCode;
using ObjParam = VornObjectParameter;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;
constexpr std::int32_t NOT_FOUND = VornLocalFactorMain::NOT_FOUND;

// A new init secret as a server sends it: under the current init secret,
// with the new item's name as the IV source.
Bytes wire(const Bytes& fresh, const Bytes& current, VecType item) {
    const std::string label(item.getValue().value_or(""));
    return *VornCoreMath::getLocalEncryptMessage(fresh, current, "HmacSHA256", "AES/CBC/NoPadding", 128, "UTF-8",
                                                 Bytes(label.begin(), label.end()));
}

// One announced change: the id, type and value parameters, paired as the
// server writes them for that kind.
struct Change {
    Change(VecType k, std::int32_t n, std::int32_t o, Bytes v, std::optional<std::int32_t> type = std::nullopt,
           std::optional<std::int32_t> number = std::nullopt)
        : kind(k), newId(n), replacedId(o), value(std::move(v)), typeNumber(type), valueNumber(number) {}
    VecType kind;
    std::int32_t newId;
    std::int32_t replacedId;
    Bytes value;
    // Overrides of the numbers the type and value parameters carry.
    std::optional<std::int32_t> typeNumber;
    std::optional<std::int32_t> valueNumber;
};

std::shared_ptr<VornCoreActionRecord> announce(const std::vector<Change>& changes) {
    auto record = std::make_shared<VornCoreActionRecord>();
    auto text = [](std::int32_t n) { return chars(std::to_string(n)); };
    for (const Change& c : changes) {
        const bool personal = c.kind == VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR;
        const std::int32_t link = personal ? c.replacedId : c.newId;
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_ID, text(c.newId), text(c.replacedId));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_TYPE,
                                   chars(std::string(c.kind.getValue().value_or(""))),
                                   text(c.typeNumber.value_or(link)));
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_VALUE, text(c.valueNumber.value_or(link)),
                                   OptBytes(c.value));
    }
    return record;
}

// The personal factor at "alpha" (reference id 7 over `init` under "1234").
class ReferenceChange : public test::ControlTest {
public:
    ReferenceChange() {
        personalAt({"alpha"});
        alpha = addIdentity("alpha");
        run().engine().setSpid(chars("alpha"));
        manager = controlManager();
    }

    void receive(const std::vector<std::shared_ptr<VornCoreActionRecord>>& records) {
        run().engine().setAllActionInputRecords(records);
        manager->getUtils().doChangeLfReference(*alpha, run().engine());
    }
    RetCode verifyPersonal(const std::string& entered = "1234") {
        io->answers = {code(entered)};
        return manager->verifyLocalFactor(*alpha, run().engine(), ObjParam::VOMP_USE_PERSONAL_FACTOR, false, false);
    }
    std::vector<std::shared_ptr<VornCoreAuthVector>> vectorsOf(VecType item) {
        std::vector<std::shared_ptr<VornCoreAuthVector>> found;
        for (const auto& vector : run().engine().getInputAuthVector()) {
            if (vector->getType() == item) {
                found.push_back(vector);
            }
        }
        return found;
    }
    VornLocalFactorProviderRecord& pfProvider() { return *memoryRecord().getLFRecord().at(0)->getSpRecord(0); }
    // A comfort factor (index 1) whose reference at "alpha" is `cfInit` under "bt", id 12.
    std::shared_ptr<VornLocalFactorProviderRecord> comfortAtAlpha(const Bytes& cfInit) {
        auto comfort = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "cf-0001");
        auto provider = addProvider(*comfort, "alpha", reference(cfInit, "bt", "cf-0001"));
        provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
        provider->setReferenceId(12);
        return provider;
    }
    // The comfort factor's verification at "alpha" with "bt" entered, opening `cfInit`.
    RetCode proveComfort(const Bytes& cfInit) {
        cfEntry.setLocalFactorSecret(digest("bt"));
        return manager->getUtils().doLfReferenceChange(*alpha, run().engine(), 1, 12, cfEntry, cfInit);
    }

    Bytes fresh = Bytes(16, 0x6B);
    VornLocalFactorExchange cfEntry;
    std::shared_ptr<VornCoreIdRecord> alpha;
    std::unique_ptr<VornLocalFactorMain> manager;
};

TEST_F(ReferenceChange, ANewPersonalReferenceIsProvedAndKeptPendingBesideTheCurrentOne) {
    const Bytes current = *pfProvider().getReferenceAuthValue();
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, wire(fresh, init, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR)}})});
    EXPECT_TRUE(manager->getUtils().isLfReferenceChange());
    EXPECT_EQ(verifyPersonal(), RetCode::VORN_RC_UNKNOWN);

    const auto old = vectorsOf(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0]->getAuthValue(), OptBytes(init));
    EXPECT_EQ(old[0]->getSecondaryIndex(), 7);
    const auto proof = vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR);
    ASSERT_EQ(proof.size(), 1u);
    EXPECT_EQ(proof[0]->getAuthValue(), OptBytes(fresh));
    EXPECT_EQ(proof[0]->getSecondaryIndex(), 8);

    // Pending in the same form as the current reference; the current one stays.
    ASSERT_TRUE(pfProvider().getNewReferenceAuthValue());
    EXPECT_EQ(open(*pfProvider().getNewReferenceAuthValue(), "1234", PF_ID), fresh);
    EXPECT_EQ(pfProvider().getNewReferenceId(), 8);
    EXPECT_EQ(pfProvider().getReferenceAuthValue(), OptBytes(current));
    EXPECT_EQ(pfProvider().getReferenceId(), 7);
}

TEST_F(ReferenceChange, WhatIsCollectedFollowsThePairingOfEachKind) {
    const Bytes value = wire(fresh, init, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR);
    struct Row {
        const char* name;
        std::vector<std::vector<Change>> records;
        bool collected;
        std::int32_t pendingId;
    };
    const Row rows[] = {
        {"the personal factor links type and value by the replaced id",
         {{{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, value}}}, true, 8},
        {"a personal type carrying the new id does not match",
         {{{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, value, 8, std::nullopt}}}, false, NOT_FOUND},
        {"a personal value carrying the new id is not taken",
         {{{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, value, std::nullopt, 8}}}, true, NOT_FOUND},
        {"a new id equal to the current one was applied already",
         {{{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 7, 7, value}}}, false, NOT_FOUND},
        {"the first of two announcements wins",
         {{{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, value}},
          {{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 9, 7, value}}},
         true, 8},
        {"a value for another replaced id is not used",
         {{{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 5, value}}}, true, NOT_FOUND},
        {"only a replica change does not count",
         {{{VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR, 21, 20, value}}}, false, NOT_FOUND},
        {"a comfort change to the personal factor's current id is ignored too",
         {{{VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR, 7, 12, value}}}, false, NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store->getLf().clear();
        personalAt({"alpha"});
        run().engine().cleanInputAuthVector();
        manager = controlManager();
        std::vector<std::shared_ptr<VornCoreActionRecord>> records;
        for (const auto& changes : row.records) {
            records.push_back(announce(changes));
        }
        receive(records);
        EXPECT_EQ(manager->getUtils().isLfReferenceChange(), row.collected);
        EXPECT_EQ(verifyPersonal(), RetCode::VORN_RC_UNKNOWN);
        EXPECT_EQ(pfProvider().getNewReferenceId(), row.pendingId);
        EXPECT_EQ(pfProvider().getNewReferenceAuthValue().has_value(), row.pendingId != NOT_FOUND);
        EXPECT_EQ(vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR).size(), row.pendingId != NOT_FOUND ? 1u : 0u);
        EXPECT_EQ(vectorsOf(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR).size(), 1u);
    }
}

TEST_F(ReferenceChange, AValueThatDoesNotOpenSendsOtherBytesAndKeepsNothing) {
    // Five bytes never open under a block cipher without padding.
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, Bytes{1, 2, 3, 4, 5}}})});
    EXPECT_EQ(verifyPersonal(), RetCode::VORN_RC_UNKNOWN);
    const auto proof = vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR);
    ASSERT_EQ(proof.size(), 1u);
    ASSERT_TRUE(proof[0]->getAuthValue());
    EXPECT_EQ(proof[0]->getAuthValue()->size(), 16u);
    EXPECT_EQ(proof[0]->getSecondaryIndex(), 8);
    EXPECT_FALSE(pfProvider().getNewReferenceAuthValue());
    EXPECT_EQ(pfProvider().getNewReferenceId(), NOT_FOUND);
}

TEST_F(ReferenceChange, AWrongCodeLeavesTheDecisionToTheServer) {
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, wire(fresh, init, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR)}})});
    EXPECT_EQ(verifyPersonal("9999"), RetCode::VORN_RC_UNKNOWN);
    const auto proof = vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR);
    ASSERT_EQ(proof.size(), 1u);
    EXPECT_NE(proof[0]->getAuthValue(), OptBytes(fresh));
    EXPECT_EQ(pfProvider().getReferenceId(), 7);
}

TEST_F(ReferenceChange, WithoutAManagementObjectTheChangeIsRefused) {
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, wire(fresh, init, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR)}})});
    auto bare = VornCoreIdRecord::newIdRecord();
    bare->setSpid(chars("alpha"));
    VornLocalFactorExchange entry;
    entry.setLocalFactorSecret(digest("1234"));
    EXPECT_THROW(manager->getUtils().doLfReferenceChange(*bare, run().engine(), 0, 7, entry, init),
                 UnsupportedOperationException);
    EXPECT_FALSE(pfProvider().getNewReferenceAuthValue());
}

TEST_F(ReferenceChange, ANumberThatIsNoDecimalRaisesAndKeepsWhatWasCollected) {
    auto record = announce({{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, wire(fresh, init, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR)}});
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_ID, chars("nine"), chars("7"));
    run().engine().setAllActionInputRecords({record});
    EXPECT_THROW(manager->getUtils().doChangeLfReference(*alpha, run().engine()), NumberFormatException);
    EXPECT_TRUE(manager->getUtils().isLfReferenceChange());
}

TEST_F(ReferenceChange, ANewComfortReferenceIsKeptOnTheComfortFactorsRecord) {
    const Bytes cfInit(16, 0x2C);
    const auto provider = comfortAtAlpha(cfInit);
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR, 13, 12, wire(fresh, cfInit, VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR)},
                       {VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR, 30, 29, Bytes(16, 0)}})});
    EXPECT_TRUE(manager->getUtils().isLfReferenceChange());
    EXPECT_EQ(proveComfort(cfInit), RetCode::VORN_RC_UNKNOWN);
    const auto proof = vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR);
    ASSERT_EQ(proof.size(), 1u);
    EXPECT_EQ(proof[0]->getAuthValue(), OptBytes(fresh));
    EXPECT_EQ(proof[0]->getSecondaryIndex(), 13);
    ASSERT_TRUE(provider->getNewReferenceAuthValue());
    EXPECT_EQ(open(*provider->getNewReferenceAuthValue(), "bt", "cf-0001"), fresh);
    EXPECT_EQ(provider->getNewReferenceId(), 13);
    EXPECT_EQ(provider->getReferenceId(), 12);
    EXPECT_FALSE(pfProvider().getNewReferenceAuthValue());

    // The personal factor's verification takes no part in it: its id is another one.
    run().engine().cleanInputAuthVector();
    EXPECT_EQ(manager->getUtils().doLfReferenceChange(*alpha, run().engine(), 0, 7, cfEntry, init),
              RetCode::VORN_RC_UNKNOWN);
    EXPECT_TRUE(run().engine().getInputAuthVector().empty());
}

// The comfort factor cannot tell a wrong entry locally: a value that does not
// open is answered with other bytes, and those are kept pending like any new
// reference (the server's "OK" never comes for them).
TEST_F(ReferenceChange, AComfortValueThatDoesNotOpenSendsAndKeepsTheSameOtherBytes) {
    const Bytes cfInit(16, 0x2C);
    const auto provider = comfortAtAlpha(cfInit);
    const OptBytes current = provider->getReferenceAuthValue();
    // Five bytes never open under a block cipher without padding.
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR, 13, 12, Bytes{1, 2, 3, 4, 5}}})});
    EXPECT_EQ(proveComfort(cfInit), RetCode::VORN_RC_UNKNOWN);
    const auto proof = vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR);
    ASSERT_EQ(proof.size(), 1u);
    ASSERT_TRUE(proof[0]->getAuthValue());
    EXPECT_EQ(proof[0]->getAuthValue()->size(), 16u);
    EXPECT_EQ(proof[0]->getSecondaryIndex(), 13);
    ASSERT_TRUE(provider->getNewReferenceAuthValue());
    EXPECT_EQ(open(*provider->getNewReferenceAuthValue(), "bt", "cf-0001"), *proof[0]->getAuthValue());
    EXPECT_EQ(provider->getNewReferenceId(), 13);
    EXPECT_EQ(provider->getReferenceAuthValue(), current);
    EXPECT_EQ(provider->getReferenceId(), 12);
}

// The server's algorithms are needed only for a value that is to be opened.
TEST_F(ReferenceChange, WithoutAManagementObjectAChangeForAnotherReferenceIsNoError) {
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 5, wire(fresh, init, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR)},
                       {VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR, 13, 12, Bytes(16, 0x11)}})});
    auto bare = VornCoreIdRecord::newIdRecord();
    bare->setSpid(chars("alpha"));
    VornLocalFactorExchange entry;
    entry.setLocalFactorSecret(digest("1234"));
    EXPECT_EQ(manager->getUtils().doLfReferenceChange(*bare, run().engine(), 0, 7, entry, init), RetCode::VORN_RC_UNKNOWN);
    EXPECT_TRUE(run().engine().getInputAuthVector().empty());
    EXPECT_FALSE(pfProvider().getNewReferenceAuthValue());
    EXPECT_EQ(pfProvider().getNewReferenceId(), NOT_FOUND);
}

TEST_F(ReferenceChange, ThePersonalFactorAnsweringForTheComfortFactorKeepsTheChangeOnItsOwnRecord) {
    auto comfort = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "cf-0001");
    auto provider = addProvider(*comfort, "alpha", reference(Bytes(16, 0x2C), "bt", "cf-0001"));
    provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
    provider->setReferenceId(12);
    memoryRecord().getLFRecord().at(0)->setAlternativeLf(1);
    comfort->setAlternativeLf(0);
    manager = controlManager();
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, wire(fresh, init, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR)}})});
    io->answers = {code("1234")};  // the picture keyboard answers
    EXPECT_EQ(manager->verifyLocalFactor(*alpha, run().engine(), ObjParam::VOMP_USE_COMFORT_FACTOR, false, false),
              RetCode::VORN_RC_UNKNOWN);
    ASSERT_EQ(vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR).size(), 1u);
    ASSERT_TRUE(pfProvider().getNewReferenceAuthValue());
    EXPECT_EQ(open(*pfProvider().getNewReferenceAuthValue(), "1234", PF_ID), fresh);
    EXPECT_FALSE(provider->getNewReferenceAuthValue());
}

TEST_F(ReferenceChange, ApplyingARunsRecordsCollectsTheChange) {
    run().engine().setAllActionInputRecords(
        {announce({{VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, 8, 7, wire(fresh, init, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR)}})});
    manager->getUpdate().updateLf(alpha, run().engine(), std::make_shared<VornCoreExtObjectRecord>(),
                                  run().engine().getAllActionInputRecords(), nullptr);
    EXPECT_TRUE(manager->getUtils().isLfReferenceChange());
    EXPECT_EQ(verifyPersonal(), RetCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR).size(), 1u);
    EXPECT_EQ(pfProvider().getNewReferenceId(), 8);
}

// --- the replica factor

class ReplicaReferenceChange : public ReferenceChange {
public:
    ReplicaReferenceChange() {
        auto replica = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        rf = addProvider(*replica, "alpha", rfInit);
        rf->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        rf->setReferenceId(20);
        manager = controlManager();
    }
    void acknowledge(std::optional<RetCode> status) {
        auto answer = std::make_shared<VornCoreActionRecord>();
        if (status) {
            answer->addStatusParameter(ObjParam::VO_PROF_LF_NEW_REFERENCE_STATUS, *status);
        }
        run().engine().setAllActionInputRecords({answer});
        manager->confirmRfChangeSuccess(*alpha, run().engine());
    }

    Bytes rfInit = Bytes(16, 0x4D);
    std::shared_ptr<VornLocalFactorProviderRecord> rf;
};

TEST_F(ReplicaReferenceChange, TheNewValueIsSentKeptAndPromotedOnlyWithTheServersOk) {
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR, 21, 20, wire(fresh, rfInit, VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR)}})});
    EXPECT_FALSE(manager->getUtils().isLfReferenceChange());
    manager->doRfReferenceChange(*alpha, run().engine());
    const auto proof = vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR);
    ASSERT_EQ(proof.size(), 1u);
    EXPECT_EQ(proof[0]->getAuthValue(), OptBytes(fresh));
    EXPECT_EQ(proof[0]->getSecondaryIndex(), 21);
    EXPECT_EQ(rf->getNewReferenceAuthValue(), OptBytes(fresh));  // a replica reference is kept as it is
    EXPECT_EQ(rf->getNewReferenceId(), 21);

    for (const std::optional<RetCode> status : {std::optional<RetCode>(), std::optional<RetCode>(RetCode::VORN_RC_KO)}) {
        acknowledge(status);
        EXPECT_EQ(rf->getReferenceId(), 20);
        EXPECT_EQ(rf->getReferenceAuthValue(), OptBytes(rfInit));
    }
    clock.clock().set(test::T0 + 1234);
    acknowledge(RetCode::VORN_RC_OK);
    EXPECT_EQ(rf->getReferenceId(), 21);
    EXPECT_EQ(rf->getReferenceAuthValue(), OptBytes(fresh));
    EXPECT_FALSE(rf->getNewReferenceAuthValue());
    EXPECT_EQ(rf->getNewReferenceId(), NOT_FOUND);
    EXPECT_EQ(rf->getNewReferenceTimeStamp(), test::T0 + 1234);

    // A second confirmation finds nothing pending.
    clock.clock().set(test::T0 + 2234);
    acknowledge(RetCode::VORN_RC_OK);
    EXPECT_EQ(rf->getReferenceId(), 21);
    EXPECT_EQ(rf->getNewReferenceTimeStamp(), test::T0 + 1234);
}

TEST_F(ReplicaReferenceChange, AValueThatDoesNotOpenOrBelongsToAnotherIdChangesNothing) {
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR, 21, 19, wire(fresh, rfInit, VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR)}})});
    manager->doRfReferenceChange(*alpha, run().engine());
    EXPECT_TRUE(vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR).empty());
    EXPECT_FALSE(rf->getNewReferenceAuthValue());

    manager = controlManager();
    receive({announce({{VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR, 21, 20, Bytes{9, 9, 9}}})});
    EXPECT_THROW(manager->doRfReferenceChange(*alpha, run().engine()), UnsupportedOperationException);
    EXPECT_TRUE(vectorsOf(VecType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR).empty());
    EXPECT_FALSE(rf->getNewReferenceAuthValue());

    // Without an announced change nothing is confirmed either.
    manager = controlManager();
    rf->setNewReferenceAuthValue(Bytes(16, 1));
    rf->setNewReferenceId(22);
    acknowledge(RetCode::VORN_RC_OK);
    EXPECT_EQ(rf->getReferenceId(), 20);
}

}  // namespace
}  // namespace vorn
