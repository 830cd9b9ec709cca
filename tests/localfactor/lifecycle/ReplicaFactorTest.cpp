/*
 * Drives the creation, renewal and revocation of a replica factor's per-server records through the
 * control manager. The fixture gives the identity at "alpha" its algorithm and coding names and
 * points the engine at that server. A test then queues the server's answer with serverSends before
 * createReplicaFactor runs, because the new reference id is taken from that answer. The tests keep
 * shared pointers to the records, so they can set ids, let the manager act and read the same
 * objects back. A reference id moves in one direction: from current to revoked, and at a re-init
 * from revoked to old revoked.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ControlFixture.h"
#include "core/records/VornCoreSecurityProfile.h"

namespace vorn {
namespace {

using test::chars;
using ObjParam = VornObjectParameter;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;
using Provider = VornLocalFactorProviderRecord;

class ReplicaFactor : public test::ControlTest {
public:
    ReplicaFactor() {
        // replicaInit() repeats this algorithm name and the coding name below as literals.
        // Changing one side alone breaks the comparisons with the stored reference value.
        identity->getSecurityProfile()->setHmacAlgorithmName(std::string("HmacSHA256"));
        identity->getSecurityProfile()->setSignatureCodingName(std::string("UTF-8"));
        run().engine().setSpid(chars("alpha"));
        memoryRecord();
    }
    // The server's answer of an init: the replica reference id, or none.
    void serverSends(std::optional<std::int32_t> id) {
        auto answer = std::make_shared<VornCoreActionRecord>();
        // Without an id the answer is still set, just without the parameter, so the manager meets
        // an answer that lacks the id and not a missing answer. The id travels as decimal text: 7
        // is sent as "7".
        if (id) {
            answer->addActionParameter(ObjParam::VOMP_SYNC_RF_INIT_REFERENCE_ID, std::to_string(*id));
        }
        run().engine().setActionInputRecord(answer);
    }
    // Takes the first record of the replica technology. Null means that there is none, which is
    // how a test shows that a refused creation left nothing behind.
    std::shared_ptr<VornLocalFactorBaseRecord> replicaRecord() {
        for (const auto& record : memoryRecord().getLFRecord()) {
            if (record->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
                return record;
            }
        }
        return nullptr;
    }
    // The expected value is recomputed with the production function, so the comparisons show that
    // the manager used these inputs, not that the derivation itself is right.
    Bytes replicaInit() const {
        return VornCoreMath::doReplicaInitSecret(Bytes(32, 0x5A), "HmacSHA256", "UTF-8", 128);
    }
    // This initialiser runs before the constructor body, which already dereferences the pointer.
    std::shared_ptr<VornCoreIdRecord> identity = addIdentity("alpha");
};

TEST_F(ReplicaFactor, TheFirstInitCreatesTheRecordWithTheServersId) {
    serverSends(7);
    auto manager = controlManager();
    EXPECT_FALSE(manager->getControl().isReplicaFactor());
    manager->createReplicaFactor(*identity, run().engine(), false);
    const auto replica = replicaRecord();
    ASSERT_TRUE(replica);
    ASSERT_EQ(replica->getSpRecordList().size(), 1u);
    const Provider& provider = *replica->getSpRecord(0);
    EXPECT_EQ(provider.getReferenceId(), 7);
    EXPECT_EQ(provider.getSpid(), chars("alpha"));
    EXPECT_EQ(provider.getAuthVectorType(), VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
    EXPECT_EQ(provider.getReferenceAuthValue(), replicaInit());  // stored as it is
    // Creating the record must extend the temporary list too, so that it stays as long as the list
    // of stored records.
    EXPECT_EQ(memoryRecord().getTmpLfRecord().size(), memoryRecord().getLFRecord().size());
    EXPECT_TRUE(manager->isNewRf());
    EXPECT_TRUE(manager->getControl().isMyReplicaFactor(*identity));
    // Without an id from the server no replica factor can be made.
    store->getLf().clear();
    memoryRecord();
    serverSends(std::nullopt);
    // The list was emptied above, so this is a first init again, this time with an answer that
    // carries no id.
    EXPECT_THROW(controlManager()->createReplicaFactor(*identity, run().engine(), false), UnsupportedOperationException);
    EXPECT_FALSE(replicaRecord());
}

// The server record holds id 7 now, 5 as the revoked id and 3 as the one revoked before that. An
// init is refused when the server offers the live id 7 or the unknown id 8. For 5 or 3, both
// already revoked here, the call returns without an exception and leaves the live reference alone.
TEST_F(ReplicaFactor, ConflictsWithALiveReplicaFactor) {
    auto replica = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    auto provider = addProvider(*replica, "alpha", Bytes(16, 1));
    provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
    provider->setReferenceId(7);
    provider->setRevokedRfId(5);
    provider->setOldRevokedRfId(3);
    struct Row {
        std::int32_t id;
        bool conflict;
    };
    for (const Row row : {Row{7, true}, Row{8, true}, Row{5, false}, Row{3, false}}) {
        SCOPED_TRACE(row.id);
        serverSends(row.id);
        // The manager is new for each row while the provider is shared. That works because no row
        // changes the provider, which the last check of the loop confirms.
        auto manager = controlManager();
        if (row.conflict) {
            EXPECT_THROW(manager->createReplicaFactor(*identity, run().engine(), false), UnsupportedOperationException);
        } else {
            manager->createReplicaFactor(*identity, run().engine(), false);
        }
        EXPECT_EQ(provider->getReferenceId(), 7);  // unchanged either way
    }
}

TEST_F(ReplicaFactor, AReinitRenewsARevokedReference) {
    auto replica = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    auto provider = addProvider(*replica, "alpha", Bytes(16, 1));
    provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
    provider->setReferenceId(5);
    // The arguments are the position in the server list, the uid of the revocation and whether to
    // wipe the id. With false, 5 moves to the revoked id and the current id becomes NOT_FOUND.
    replica->removeRf(0, Bytes{0xAA}, false);  // the identity was deleted
    EXPECT_EQ(provider->getRevokedRfId(), 5);
    EXPECT_EQ(provider->getReferenceId(), VornLocalFactorMain::NOT_FOUND);
    serverSends(9);
    auto manager = controlManager();
    // The last argument marks a re-init. The revoked record is reused instead of a second one
    // being added: 9 becomes the current id, 5 moves on from revoked to old revoked, and the
    // revoked id is emptied.
    manager->createReplicaFactor(*identity, run().engine(), true);
    ASSERT_EQ(replica->getSpRecordList().size(), 1u);
    EXPECT_EQ(provider->getReferenceId(), 9);
    EXPECT_EQ(provider->getOldRevokedRfId(), 5);
    EXPECT_EQ(provider->getRevokedRfId(), VornLocalFactorMain::NOT_FOUND);
    EXPECT_EQ(provider->getReferenceAuthValue(), replicaInit());
    EXPECT_TRUE(run().engine().isRevokedRf());
    EXPECT_EQ(manager->getUpdate().getReinitSpid(), chars("alpha"));

    // A re-init without an id keeps a live replica factor as it is.
    serverSends(std::nullopt);
    auto again = controlManager();
    // The same missing id makes a first init throw. Here the live id 9 lets the call return with
    // nothing renewed.
    again->createReplicaFactor(*identity, run().engine(), true);
    EXPECT_EQ(provider->getReferenceId(), 9);
    EXPECT_FALSE(again->isNewRf());
}

TEST_F(ReplicaFactor, RevocationsKeepOrWipeTheOldId) {
    auto replica = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    for (const char* spid : {"alpha", "beta"}) {
        auto provider = addProvider(*replica, spid, Bytes(16, 1));
        provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        // "alpha" gets id 4 and "beta" id 6, so the checks can tell whose id was moved.
        provider->setReferenceId(spid[0] == 'a' ? 4 : 6);
    }
    auto manager = controlManager();
    // With false as the last argument the id 4 survives as the revoked id. The call for "beta"
    // below passes true, and its 6 is then found in neither field.
    manager->removeMyReplicaFactor(chars("alpha"), Bytes{1}, false);
    EXPECT_EQ(replica->getSpRecord(0)->getRevokedRfId(), 4);
    EXPECT_EQ(replica->getSpRecord(1)->getReferenceId(), 6);
    manager->removeMyReplicaFactor(chars("beta"), Bytes{2}, true);
    EXPECT_EQ(replica->getSpRecord(1)->getRevokedRfId(), VornLocalFactorMain::NOT_FOUND);
    EXPECT_EQ(replica->getSpRecord(1)->getReferenceId(), VornLocalFactorMain::NOT_FOUND);
    EXPECT_FALSE(manager->getControl().isMyReplicaFactor(*identity));
    // Removing a server from the other factors leaves the replica factor's records.
    auto personal = personalAt({"alpha"});
    manager->removeTheVuxLfs(chars("alpha"));
    EXPECT_TRUE(personal->getSpRecordList().empty());
    EXPECT_EQ(replica->getSpRecordList().size(), 2u);
}

TEST_F(ReplicaFactor, AnIdentityErasedAtAServerRevokesTheReplicaReferenceThereKeepingItsId) {
    controlManager()->removeRF(chars("alpha"));  // no factor records: nothing to do
    auto replica = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    const std::vector<std::pair<const char*, std::int32_t>> servers = {{"alpha", 4}, {"beta", 6}, {"gamma", 3}};
    for (const auto& [spid, id] : servers) {
        auto provider = addProvider(*replica, spid, Bytes(16, 1));
        provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        provider->setReferenceId(id);
    }
    // This earlier revocation leaves the uid {9} at "gamma", so the later removeRF there has
    // something it could wrongly overwrite.
    replica->removeRf(2, Bytes{9}, false);  // "gamma" was revoked before, by the user
    auto personal = personalAt({"alpha"});
    auto manager = controlManager();
    VornCoreLocalFactorPort& port = *manager;
    // The erasure of an identity revokes twice from version 10 on; the id of the first stays.
    port.removeRF(chars("alpha"));
    // By now the current id is NOT_FOUND. If the second call copied it over the revoked id, the 4
    // kept by the first call would be lost.
    port.removeRF(chars("alpha"));
    port.removeRF(chars("gamma"));
    ASSERT_EQ(replica->getSpRecordList().size(), 3u);
    const Provider& alpha = *replica->getSpRecord(0);
    EXPECT_EQ(alpha.getReferenceId(), VornLocalFactorMain::NOT_FOUND);
    EXPECT_EQ(alpha.getReferenceAuthValue(), std::nullopt);
    EXPECT_EQ(alpha.getRevokedRfId(), 4);
    // removeRF takes no uid, so "alpha" has none, while "gamma" keeps the {9} of its earlier
    // revocation.
    EXPECT_EQ(alpha.getRevokedRfUid(), std::nullopt);
    EXPECT_EQ(replica->getSpRecord(1)->getReferenceId(), 6);
    EXPECT_EQ(replica->getSpRecord(2)->getRevokedRfId(), 3);
    EXPECT_EQ(replica->getSpRecord(2)->getRevokedRfUid(), OptBytes(Bytes{9}));
    // The other factors keep the server.
    EXPECT_EQ(personal->getSpRecord(0)->getReferenceId(), 7);
}

}  // namespace
}  // namespace vorn
