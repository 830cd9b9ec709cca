#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SyncFixture.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"

namespace vorn {
namespace {

using test::chars;
using test::SyncTest;
using test::T0;
using VecType = AuthVectorType;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;
using Tech = LocalFactorTechnology;

// --- a confirmed personal-factor reference reaches the user's other servers

// The personal factor at "alpha" with a new reference pending (id 8 beside
// the current 7), the replica server "sp.r".
class ConfirmedReferenceAnnounce : public SyncTest {
public:
    ConfirmedReferenceAnnounce() {
        alpha = addIdentity("alpha");
        addIdentity("sp.r");
        memoryRecord().setReplicaVuxSpid(chars("sp.r"));
        auto factor = boardFactor({"alpha"});
        pending = factor->getSpRecord(0);
        pending->setNewReferenceAuthValue(Bytes(32, 0xB2));
        pending->setNewReferenceId(8);
        run().engine().setSpid(chars("alpha"));
    }
    // The server's answer to the verification, with its verdict on the new reference.
    void answer(std::optional<RetCode> status) {
        auto record = std::make_shared<VornCoreActionRecord>();
        if (status) {
            record->addStatusParameter(ObjParam::VO_PROF_LF_NEW_REFERENCE_STATUS, *status);
        }
        run().engine().setAllActionInputRecords({record});
    }
    void confirm(VornLocalFactorMain& m, ObjParam role = ObjParam::VOMP_NONE) {
        m.getUtils().setPersonalFactorReferenceChange(true);
        m.getUtils().confirmPersonalFactorSuccess(*alpha, run().engine(),
                                                  VornLocalFactorIndex(0, RetCode::VORN_RC_OK, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR),
                                                  role);
    }

    std::shared_ptr<VornCoreIdRecord> alpha;
    std::shared_ptr<VornLocalFactorProviderRecord> pending;
};

TEST_F(ConfirmedReferenceAnnounce, OneConfirmationSendsTheNewReferenceOnceToTheReplicaServer) {
    withSecret();
    answer(RetCode::VORN_RC_OK);
    auto m = syncManager();
    confirm(*m);
    EXPECT_EQ(pending->getReferenceId(), 8);
    EXPECT_EQ(pending->getReferenceAuthValue(), OptBytes(Bytes(32, 0xB2)));
    ASSERT_EQ(replicas->sent.size(), 1u);
    EXPECT_EQ(replicas->sent[0].spid, "sp.r");
    ASSERT_EQ(replicas->sent[0].records.size(), 1u);
    const VornCoreActionRecord& record = replicas->sent[0].records[0];
    EXPECT_EQ(record.getAction(), ObjMethod::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE);
    EXPECT_EQ(record.getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID), OptChars(chars("alpha")));
    EXPECT_EQ(record.getCharActionParameter(ObjParam::VOMP_VERIFY_LF_ID), OptChars(chars(PF)));
    // The promoted reference travels, encrypted for that server.
    readCurrentVersion(*m);
    EXPECT_EQ(m->getUpdate().doVornDecryption(record.getByteActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE),
                                              chars("alpha"), record.getVornTimeStamp(), 0),
              Bytes(32, 0xB2));

    // Nothing is pending any more: a second confirmation announces nothing.
    confirm(*m);
    EXPECT_EQ(replicas->sent.size(), 1u);
}

TEST_F(ConfirmedReferenceAnnounce, NothingIsAnnouncedWithoutSecretRoleOrTheServersOk) {
    struct Row {
        const char* name;
        bool secret;
        ObjParam role;
        std::optional<RetCode> status;
        bool promoted;
    };
    const std::vector<Row> rows = {
        {"no shared secret", false, ObjParam::VOMP_NONE, RetCode::VORN_RC_OK, true},
        {"a role outside the replica roles", true, ObjParam::VOMP_USE_PERSONAL_FACTOR, RetCode::VORN_RC_OK, true},
        {"the server refused the new reference", true, ObjParam::VOMP_NONE, RetCode::VORN_RC_KO, false},
        {"the server said nothing of it", true, ObjParam::VOMP_NONE, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pending->setReferenceId(7);
        pending->setReferenceAuthValue(Bytes(32, 0xA1));
        pending->setNewReferenceAuthValue(Bytes(32, 0xB2));
        pending->setNewReferenceId(8);
        replicas->sent.clear();
        replicas->cores = 0;
        if (row.secret) {
            withSecret();
        } else {
            memoryRecord().setVornSharedSecret(std::nullopt);
            memoryRecord().setVornSharedSecretId(VornLocalFactorMemRecord::UNSET_ID);
        }
        answer(row.status);
        auto m = syncManager();
        confirm(*m, row.role);
        EXPECT_EQ(pending->getReferenceId(), row.promoted ? 8 : 7);
        EXPECT_TRUE(replicas->sent.empty());
        EXPECT_EQ(replicas->cores, 0);
    }
}

TEST_F(ConfirmedReferenceAnnounce, TheReplicaRolesAnnounce) {
    withSecret();
    for (const ObjParam role : {ObjParam::VOMP_PRIMARY_REPLICA, ObjParam::VOMP_SECONDARY_REPLICA}) {
        SCOPED_TRACE(std::string(role.getValue().value_or("")));
        pending->setNewReferenceAuthValue(Bytes(32, 0xB2));
        pending->setNewReferenceId(8);
        replicas->sent.clear();
        answer(RetCode::VORN_RC_OK);
        auto m = syncManager();
        confirm(*m, role);
        EXPECT_EQ(replicas->sent.size(), 1u);
    }
}

// --- the personal factor standing in for the comfort factor

// A personal factor (position 0) and a Bluetooth comfort factor (1), each
// with its buffer of what the user last entered.
class SubstituteComfortBuffer : public SyncTest {
public:
    SubstituteComfortBuffer() {
        boardFactor({"alpha"});
        addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "cf-0001")->setLfDisplayName(std::string("my device"));
        for (const Tech t : {Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE}) {
            auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
            tmp->setLocalFactorTechnologyIndex(t);
            memoryRecord().getTmpLfRecord().push_back(tmp);
        }
    }
    VornLocalFactorTemporaryBaseRecord& personalBuffer() { return *memoryRecord().getTmpLfRecord().at(0); }
    VornLocalFactorTemporaryBaseRecord& comfortBuffer() { return *memoryRecord().getTmpLfRecord().at(1); }
    static OptBytes held(const VornLocalFactorTemporaryBaseRecord& r) {
        const auto view = r.getLocalFactorSecret();
        return view ? OptBytes(Bytes(view->begin(), view->end())) : std::nullopt;
    }
};

TEST_F(SubstituteComfortBuffer, TheComfortBuffersSecretMovesIntoThePersonalBufferWhenTheFlagIsSet) {
    const Bytes comfort(32, 0xC4);
    const Bytes own(32, 0x9E);
    struct Row {
        const char* name;
        bool flag;
        bool comfortBuffered;
        bool personalBuffered;
        OptBytes personalAfter;  // what the personal factor's buffer then holds
        LocalFactorIndex personalKind;
    };
    const std::vector<Row> rows = {
        {"set, with a comfort secret", true, true, false, comfort, LocalFactorIndex::PERSONAL_FACTOR},
        {"set, over the personal factor's own secret", true, true, true, comfort, LocalFactorIndex::PERSONAL_FACTOR},
        {"set, without a comfort secret", true, false, true, own, LocalFactorIndex::PERSONAL_FACTOR},
        {"set, with nothing buffered", true, false, false, std::nullopt, LocalFactorIndex::UNKNOWN},
        {"cleared, with a comfort secret", false, true, false, std::nullopt, LocalFactorIndex::UNKNOWN},
        {"cleared, over the personal factor's own secret", false, true, true, own, LocalFactorIndex::PERSONAL_FACTOR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto& tmp = memoryRecord().getTmpLfRecord();
        tmp.at(0) = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
        tmp.at(0)->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
        tmp.at(1) = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
        tmp.at(1)->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE);
        if (row.personalBuffered) {
            personalBuffer().setLocalFactorSecret(own, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD,
                                                  LocalFactorIndex::PERSONAL_FACTOR);
        }
        if (row.comfortBuffered) {
            comfortBuffer().setLocalFactorSecret(comfort, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE,
                                                 LocalFactorIndex::COMFORT_FACTOR);
        }
        auto m = syncManager();
        m->getUtils().setPersonalFactorSubstitutesComfortFactor(row.flag);
        EXPECT_EQ(m->getUtils().isPersonalFactorSubstitutesComfortFactor(), row.flag);
        EXPECT_EQ(held(personalBuffer()), row.personalAfter);
        EXPECT_EQ(personalBuffer().getLfType(), row.personalKind);
        // The comfort factor's own buffer is left as it was.
        EXPECT_EQ(held(comfortBuffer()), row.comfortBuffered ? OptBytes(comfort) : std::nullopt);
        EXPECT_EQ(comfortBuffer().getLfType(),
                  row.comfortBuffered ? LocalFactorIndex::COMFORT_FACTOR : LocalFactorIndex::UNKNOWN);

        // Once the run confirmed the entries, the buffered lookup for the
        // comfort factor finds the moved secret under the personal factor's name.
        personalBuffer().confirmLf();
        comfortBuffer().confirmLf();
        const auto found = m->getUtils().getLocalFactorSecretFromBuffer(ObjParam::VOMP_USE_COMFORT_FACTOR, 30);
        const OptBytes expected = row.flag ? row.personalAfter : (row.comfortBuffered ? OptBytes(comfort) : std::nullopt);
        ASSERT_EQ(found != nullptr, expected.has_value());
        if (found) {
            const auto secret = found->getLocalFactorSecret();
            EXPECT_EQ(secret ? OptBytes(Bytes(secret->begin(), secret->end())) : std::nullopt, expected);
            EXPECT_EQ(found->getLfId(), row.flag ? std::optional<std::string>(PF) : std::optional<std::string>("cf-0001"));
        }
    }
}

TEST_F(SubstituteComfortBuffer, CopyingTheFlagFromAnotherRunLeavesTheBuffersAlone) {
    comfortBuffer().setLocalFactorSecret(Bytes(32, 0xC4), Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE,
                                         LocalFactorIndex::COMFORT_FACTOR);
    auto m = syncManager();
    m->getUtils().copyPersonalFactorSubstitutesComfortFactor(true);
    EXPECT_TRUE(m->getUtils().isPersonalFactorSubstitutesComfortFactor());
    EXPECT_FALSE(held(personalBuffer()));
    EXPECT_EQ(personalBuffer().getLfType(), LocalFactorIndex::UNKNOWN);
}

}  // namespace
}  // namespace vorn
