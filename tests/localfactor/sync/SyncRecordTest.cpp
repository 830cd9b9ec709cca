/*
 * Builds synchronization records with the static functions of VornLocalFactorSyncRecord, renders
 * them as text lines and compares these with hand-written lines. In the table test each row fills
 * the store through the fixture, builds a batch, and then states its expected lines from that same
 * fixture, so ids and encrypted references agree. Whole vectors are compared, so a parameter that
 * is extra, absent or out of place fails a row. The remaining tests call the builder directly, for
 * the shared secret sent over a link and for factors whose board is absent or does not apply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SyncFixture.h"

namespace vorn {
namespace {

using test::SyncTest;
using Builder = VornLocalFactorSyncRecord;
using Lines = std::vector<std::string>;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using Tech = LocalFactorTechnology;

// These five lines open most of the records below, in this order. The time stamp is the text of
// test::T0, which the rows pass in their context. The event id differs from record to record, so a
// fixed mark is compared in its place.
Lines head(const std::string& type, const std::string& method) {
    return {"VoPar##ObjectType=" + type, "VoPar##Method=" + method, "LF##VornSyncTimeStamp=1600000000000",
            "Event##EventId=<uuid>", "VornVersion=1.2"};
}
// The left side is taken by value and returned, so neither operand changes and a chain of + keeps
// the reading order of the record. Lines is an alias of a std type, so argument lookup would
// search std; the operator is found because it is declared in this namespace ahead of its uses.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SyncRecordTest : public SyncTest {
public:
    // Expected lines for one server of a factor. The defaults describe a personal factor of type 0
    // without a URL. The replica row turns lockAndBuffer off and passes its own item and type,
    // giving eight lines less the four Prof_ lines and the URL, which is seven.
    Lines providerBlock(const std::string& spid, bool url = false, bool lockAndBuffer = true,
                        const std::string& item = "VPO/LocalFactor", const std::string& type = "0") {
        Lines lines{"LF##Spid=" + spid};
        if (url) {
            // The URL has its place directly after the server id and before the object name;
            // appending it at the end would fail the ordered comparison.
            lines.push_back("LF##VuxUrl=https://" + spid + "/VUX/services/R3");
        }
        // The reference is encrypted for this server's id, so the same 32 bytes read differently
        // for sp.a and sp.b. The text must therefore come from enc with the matching spid and
        // cannot be shared between servers.
        lines = lines + Lines{"LF##ObjectName=mgmt-" + spid, "LF##ObjectTypeName=KELMAR###VORN-MGMT",
                              "LF##SynchronizedReference=" + enc(Bytes(32, 0xA1), spid) + "|7", "VornSecret##Id=0",
                              "LF##AuthVectorItem=" + item, "LF##InternalType=" + type};
        if (lockAndBuffer) {
            lines = lines + Lines{"Prof_LfLockDelay=600", "Prof_LfLockBundleCount=3", "Prof_LfBufferTime=30",
                                  "Prof_LfBufferRefreshEnabled=false"};
        }
        return lines;
    }
    // The board's pictures come in the order of each load: a picture line
    // counts when it is one of the stored pairs, its hash encrypted for sp.a.
    Lines pictureBlock(const std::string&) {
        // Gives 1 + 16 + 1 = 18 lines. The sixteen picture lines are equal marks because
        // normalized() turns each recognised picture line of the built record into the same mark,
        // which takes their order out of the comparison.
        return Lines{std::string("LF##InternalId=") + test::BOARD_ID} + Lines(16, "LF##PictureKey=<pair>") +
               Lines{"VornSecret##Id=0"};
    }
    // Replaces a picture line by its mark when it equals one of the stored pairs for sp.a. A
    // picture line with a wrong hash or encrypted for another server matches no pair, stays as it
    // is, and so fails the comparison.
    Lines normalized(Lines lines) {
        // Without a stored board there are no pairs to ask for, so the lines pass through
        // unchanged.
        if (!boardStored_) {
            return lines;
        }
        const Lines pairs = pictureLines("sp.a");
        for (auto& line : lines) {
            // rfind with start position 0 can match at the very beginning alone, which makes it a
            // prefix test. It runs first, so the list of pairs is searched just for picture lines.
            if (line.rfind("LF##PictureKey=", 0) == 0 && std::find(pairs.begin(), pairs.end(), line) != pairs.end()) {
                line = "LF##PictureKey=<pair>";
            }
        }
        return lines;
    }
    // Joins the records of a batch into one list so that a row can compare them at once. A "--"
    // line stands between two records: one record gives none, two give one, as in the row with two
    // servers.
    static Lines renderAll(const Builder::Batch& batch) {
        Lines out;
        for (const auto& record : batch) {
            // An empty list marks the first record. This works as long as the first record renders
            // at least one line.
            if (!out.empty()) {
                out.push_back("--");
            }
            out = out + test::render(*record);
        }
        return out;
    }
};

// One case of the table. build may change the store and the run and returns the batch; expected is
// called afterwards and gets the fixture but not the batch, so it cannot copy its answer from what
// was built.
struct Row {
    std::string name;
    std::function<Builder::Batch(SyncRecordTest&, VornLocalFactorMain&)> build;
    std::function<Lines(SyncRecordTest&)> expected;
};

// An index entry for the factor at position 0, used by the two link rows. The provider number
// picks the server: with servers {"sp.a", "sp.b"}, personalIndex(1) leads to LF##Spid=sp.b, and
// the default 0 to sp.a.
VornLocalFactorIndex personalIndex(std::int32_t provider = 0) {
    VornLocalFactorIndex index;
    index.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    index.setLocalFactorMethodAttribute(ObjParam::VOMP_USE_PERSONAL_FACTOR);
    index.setLocalFactorIndex(0);
    index.setProviderIndex(provider);
    // The data set link writes this status as Prof_LfStatus=OK. The link of a new factor is given
    // its status as an argument and writes that one instead.
    index.setStatus(VornReturnCode::VORN_RC_OK);
    return index;
}

TEST_F(SyncRecordTest, EveryRecordKindHasItsParametersInOrder) {
    const std::vector<Row> rows = {
        {"new factor with its board, version 10: no server URL",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             // Stores the factor together with its board, which is why the expected record has the
             // internal id and the sixteen pictures after the server lines.
             t.boardFactor({"sp.a"});
             return Builder::Batch{Builder::newFactor({m, &t.run().engine(), test::T0}, 0, 0, ObjMethod::VOM_SYNCHRONIZE_NEW_LF)};
         },
         [](SyncRecordTest& t) {
             return head("LF###SYNCHRO", "SynchronizeNew##LF") +
                    Lines{std::string("LF##Id=") + SyncTest::PF, "LF##DisplayName=Pictures", "LF##Technology=0"} +
                    t.providerBlock("sp.a") + t.pictureBlock("sp.a");
         }},
        {"new factor without a display name, version 5: the server URL",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             t.run().outVersion = 5;
             t.addIdentity("sp.a");
             // No display name and no internal id: the record then has neither the LF##DisplayName
             // line nor the picture block. That leaves the server URL as the point of interest
             // here.
             t.boardFactor({"sp.a"}, std::nullopt)->setLfInternalId(std::nullopt);
             return Builder::Batch{Builder::newFactor({m, &t.run().engine(), test::T0}, 0, 0, ObjMethod::VOM_SYNCHRONIZE_NEW_LF)};
         },
         [](SyncRecordTest& t) {
             return head("LF###SYNCHRO", "SynchronizeNew##LF") +
                    Lines{std::string("LF##Id=") + SyncTest::PF, "LF##Technology=0"} + t.providerBlock("sp.a", true);
         }},
        {"new factor, secondary version 0 and out version 0: no server URL",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             // The setup equals that of the row above except for this value, 0 instead of 5, so
             // the URL line that disappears depends on it alone.
             t.run().outVersion = 0;
             t.addIdentity("sp.a");
             t.boardFactor({"sp.a"}, std::nullopt)->setLfInternalId(std::nullopt);
             return Builder::Batch{Builder::newFactor({m, &t.run().engine(), test::T0}, 0, 0, ObjMethod::VOM_SYNCHRONIZE_NEW_LF)};
         },
         [](SyncRecordTest& t) {
             return head("LF###SYNCHRO", "SynchronizeNew##LF") +
                    Lines{std::string("LF##Id=") + SyncTest::PF, "LF##Technology=0"} + t.providerBlock("sp.a");
         }},
        {"link record of a new factor",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             t.boardFactor({"sp.a", "sp.b"});
             // The entry carries status OK while NTD is passed beside it. The expected
             // Prof_LfStatus=NTD shows that the argument wins.
             return Builder::Batch{Builder::newFactorLink({m, &t.run().engine(), test::T0}, 0, personalIndex(1),
                                                          VornReturnCode::VORN_RC_NTD)};
         },
         [](SyncRecordTest&) {
             return head("LF###LINK", "SynchronizeNew##LF") +
                    Lines{"LF##AuthVectorItem=VPO/LocalFactor", "LF##MethodAttribute=UsePersonalFactor",
                          std::string("LF##Id=") + SyncTest::PF, "LF##Spid=sp.b", "Prof_LfStatus=NTD"};
         }},
        {"changed factor at two servers: the board once per batch",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             t.boardFactor({"sp.a", "sp.b"});
             const Builder::Context c{m, nullptr, test::T0};
             Builder::Batch batch;
             // The batch built so far is handed to each call, so a record can tell whether the
             // board is already on its way. The first call sees an empty batch and writes the
             // pictures; the second sees the first record and leaves them out.
             batch.push_back(Builder::changedFactor(c, 0, 0, batch));
             batch.push_back(Builder::changedFactor(c, 0, 1, batch));
             return batch;
         },
         [](SyncRecordTest& t) {
             const Lines factor{std::string("LF##Id=") + SyncTest::PF, "LF##DisplayName=Pictures", "LF##Technology=0"};
             // The board comes before the server lines here and appears in the first record alone.
             // Each record still has its own reference, encrypted for its own server.
             return head("LF###SYNCHRO", "SynchronizeChanged##LF") + factor + t.pictureBlock("sp.a") +
                    Lines{"LF##Spid=sp.a", "LF##SynchronizedReference=" + SyncTest::enc(Bytes(32, 0xA1), "sp.a") + "|7",
                          "VornSecret##Id=0", "--"} +
                    head("LF###SYNCHRO", "SynchronizeChanged##LF") + factor +
                    Lines{"LF##Spid=sp.b", "LF##SynchronizedReference=" + SyncTest::enc(Bytes(32, 0xA1), "sp.b") + "|7",
                          "VornSecret##Id=0"};
         }},
        {"changed reference of the replica factor",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             auto rf = t.addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA, "rf-1");
             // With the provider switched to the replica item, the record names VPO/ReplicaFactor
             // where a personal factor has VPO/LocalFactor. The id rf-1 comes from the stored
             // factor.
             t.pfProvider(*rf, "sp.a", Bytes(32, 0xA1))->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
             return Builder::Batch{Builder::changedReference({m, nullptr, test::T0}, 0, 0)};
         },
         [](SyncRecordTest&) {
             return head("LF###SYNCHRO", "SynchronizeChanged##LfReference") +
                    Lines{"UseReplicaFactor=", "LF##Id=rf-1", "LF##AuthVectorItem=VPO/ReplicaFactor", "LF##Spid=sp.a",
                          "LF##SynchronizedReference=" + SyncTest::enc(Bytes(32, 0xA1), "sp.a") + "|7",
                          "VornSecret##Id=0"};
         }},
        {"merged factor",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             t.boardFactor({"sp.a"});
             // Two ids travel together: LF##Id is the factor held in the store and LF##MergedId is
             // the id passed in. Display name, technology and pictures are left out.
             return Builder::Batch{Builder::mergedFactor({m, nullptr, test::T0}, 0, std::string("old-pf"), 0)};
         },
         [](SyncRecordTest&) {
             return head("LF###SYNCHRO", "SynchronizeMerged##LF") +
                    Lines{std::string("LF##Id=") + SyncTest::PF, "LF##MergedId=old-pf", "LF##Spid=sp.a",
                          "LF##SynchronizedReference=" + SyncTest::enc(Bytes(32, 0xA1), "sp.a") + "|7",
                          "VornSecret##Id=0"};
         }},
        {"deleted factor: no factor id",
         [](SyncRecordTest&, VornLocalFactorMain& m) {
             // No factor is added to the store for this row. The deleted id is passed in, so the
             // record can be built after the factor itself is gone.
             return Builder::Batch{Builder::deletedFactor({m, nullptr, test::T0}, std::string("old-pf"))};
         },
         [](SyncRecordTest&) { return head("LF###SYNCHRO", "SynchronizeDeleted##LF") + Lines{"LF##MergedId=old-pf"}; }},
        {"secret record of the full data set, no link asked, confirmed",
         [](SyncRecordTest&, VornLocalFactorMain& m) {
             // The null pointer stands for no link, so no secret line is expected even though the
             // loop has set a secret. The flag true adds LF##Verified, which counts by its
             // presence and has an empty value.
             return Builder::Batch{Builder::dataSetSecret({m, nullptr, test::T0}, nullptr, true)};
         },
         [](SyncRecordTest&) {
             return head("LF###SYNCHRO", "Synchronize##Object") +
                    Lines{"VoPar##SyncObjectType=KELMAR###VORN-MGMT", "PrimaryReplica=", "LF##Verified="};
         }},
        {"factor record of the full data set",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             t.boardFactor({"sp.a"});
             return Builder::Batch{Builder::dataSetFactor({m, nullptr, test::T0}, 0, 0, {})};
         },
         [](SyncRecordTest& t) {
             // The block order is the reverse of a new factor's record: pictures first, then the
             // server lines. VornSecret##Id=0 therefore occurs twice, once at the end of the
             // pictures and once after the reference.
             return head("LF###SYNCHRO", "Synchronize##Object") +
                    Lines{"VoPar##SyncObjectType=KELMAR###VORN-MGMT", "PrimaryReplica=",
                          std::string("LF##Id=") + SyncTest::PF, "LF##DisplayName=Pictures", "LF##Technology=0"} +
                    t.pictureBlock("sp.a") + t.providerBlock("sp.a");
         }},
        {"link record of the full data set: no version",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             t.boardFactor({"sp.a"});
             return Builder::Batch{Builder::dataSetLink({m, nullptr, test::T0}, 0, personalIndex())};
         },
         [](SyncRecordTest&) {
             // Written out by hand because head() does not fit: the object type of the data set
             // stands between method and time stamp, and the version line is absent.
             return Lines{"VoPar##ObjectType=LF###LINK", "VoPar##Method=Synchronize##Object",
                          "VoPar##SyncObjectType=KELMAR###VORN-MGMT", "LF##VornSyncTimeStamp=1600000000000",
                          "Event##EventId=<uuid>", "LF##AuthVectorItem=VPO/LocalFactor",
                          "LF##MethodAttribute=UsePersonalFactor", std::string("LF##Id=") + SyncTest::PF,
                          "LF##Spid=sp.a", "Prof_LfStatus=OK"};
         }},
        {"replica-factor record: no lock and buffer parameters",
         [](SyncRecordTest& t, VornLocalFactorMain& m) {
             auto rf = t.addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA, "rf-1");
             auto p = t.pfProvider(*rf, "sp.a", Bytes(32, 0xA1));
             // The provider needs both settings. The expected lines have the item
             // VPO/ReplicaFactor and the internal type 5, where the personal defaults would be
             // VPO/LocalFactor and 0.
             p->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
             p->setLocalFactorType(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
             return Builder::Batch{Builder::replicaFactor({m, nullptr, test::T0}, ObjMethod::VOM_SYNCHRONIZE_REINIT_RF, 0, 0)};
         },
         [](SyncRecordTest& t) {
             return head("LF###SYNCHRO", "SynchronizeReinit##RF") + Lines{"UseReplicaFactor=", "LF##Technology=5"} +
                    t.providerBlock("sp.a", false, false, "VPO/ReplicaFactor", "5");
         }},
        {"empty replica record",
         [](SyncRecordTest&, VornLocalFactorMain& m) {
             return Builder::Batch{Builder::emptyReplica({m, nullptr, test::T0})};
         },
         [](SyncRecordTest&) { return head("LF###SYNCHRO", "SynchronizeReplica##RF") + Lines{"UseReplicaFactor="}; }},
        {"replica acknowledgement",
         [](SyncRecordTest&, VornLocalFactorMain& m) {
             // Each server id becomes an LF##Spid line of its own, in the order given, so a reader
             // must expect the same parameter more than once.
             return Builder::Batch{Builder::replicaAck({m, nullptr, test::T0}, {test::chars("sp.a"), test::chars("sp.b")})};
         },
         [](SyncRecordTest&) {
             return head("LF###SYNCHRO", "SynchronizeReplica##RfAck") +
                    Lines{"UseReplicaFactor=", "LF##Spid=sp.a", "LF##Spid=sp.b"};
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture. Without clearing, index 0 could still mean the factor of an
        // earlier row, and an outVersion of 5 or 0 would carry over to the rows that expect no URL
        // because they run at 10.
        store->getLf().clear();
        run().outVersion = 10;
        run().secondaryVersion = 0;
        withSecret();
        // The manager exists before the row adds its factors, so the builders have to read the
        // store when called. It is held here because build receives it by reference.
        const auto m = syncManager();
        // build runs before normalized() looks at the stored board, since the built lines are its
        // argument. Asking for the expected lines must also wait until build has filled the store.
        const Lines built = normalized(renderAll(row.build(*this, *m)));
        EXPECT_EQ(built, row.expected(*this));
    }
}

TEST_F(SyncRecordTest, TheLinkGetsTheSecretOnlyUnderTheLinkKey) {
    const Bytes linkKey(32, 0x11);
    test::FixedLink link(linkKey);
    // No secret: the flag alone.
    auto m = syncManager();
    VornCoreActionRecord none;
    Builder::addSharedSecret(*m, none, link);
    EXPECT_EQ(test::render(none), Lines{"VornSecret##No="});

    // The manager made above stays in use, so the secret is looked up at each call and not kept
    // from construction.
    withSecret(42);
    VornCoreActionRecord with;
    Builder::addSharedSecret(*m, with, link);
    // Encrypting again gives comparable text because the same secret and link key yield the same
    // bytes; a random part would make this check impossible.
    const std::string key = test::hex(VornCoreMath::doLfSyncEncrypt(sharedSecret(), linkKey, "HmacSHA256",
                                                               "AES/CBC/NoPadding", 32, std::nullopt,
                                                               std::numeric_limits<std::int32_t>::min(), "UTF-8"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The single-element list above needs none.
    EXPECT_EQ(test::render(with), (Lines{"VornVersion=1.2", "LF##InternalKey=" + key, "VornSecret##RefreshId=42"}));

    // A link without a link secret: the secret is never written in the clear.
    test::FixedLink bare(std::nullopt);
    VornCoreActionRecord refused;
    EXPECT_THROW(Builder::addSharedSecret(*m, refused, bare), VornSecondarySecurityException);
    // The refusal has to come before the first parameter is added, so that a caller who catches
    // the exception does not hold a half-filled record.
    EXPECT_TRUE(refused.isClearEmpty());
}

TEST_F(SyncRecordTest, BiometricAndDeviceFactorsCarryNoBoardAndOthersAreRefused) {
    withSecret();
    for (const Tech tech : {Tech(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID), Tech(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID),
                            Tech(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE), Tech(Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG)}) {
        SCOPED_TRACE(tech.getIntValue());
        store->getLf().clear();
        withSecret();
        auto factor = addFactor(tech, "cf-1");
        pfProvider(*factor, "sp.a", Bytes(32, 0xA1));
        auto m = syncManager();
        // The batch passed in is empty, so the pictures cannot be absent merely because an earlier
        // record carried them. It is the technology that decides.
        const auto record = Builder::changedFactor({*m, nullptr, test::T0}, 0, 0, {});
        EXPECT_FALSE(record->isActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY));
        EXPECT_FALSE(record->isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID));
    }
    store->getLf().clear();
    withSecret();
    // A replica factor has record builders of its own, so newFactor throws for it instead of
    // writing a personal record with the wrong item.
    auto replica = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA, "rf-1");
    pfProvider(*replica, "sp.a", Bytes(32, 0xA1));
    auto m = syncManager();
    EXPECT_THROW(Builder::newFactor({*m, nullptr, test::T0}, 0, 0, ObjMethod::VOM_SYNCHRONIZE_NEW_LF),
                 UnsupportedOperationException);
}

TEST_F(SyncRecordTest, AChangedBoardFactorWithoutItsBoardIsRefused) {
    withSecret();
    // Unlike boardFactor in the rows above, this adds the factor without a board, so the internal
    // id set next points at nothing in the store.
    auto factor = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, PF);
    factor->setLfInternalId("9a1b2c3d-1111-4222-8333-0123456789ab");  // no such board stored
    pfProvider(*factor, "sp.a", Bytes(32, 0xA1));
    auto m = syncManager();
    EXPECT_THROW(Builder::changedFactor({*m, nullptr, test::T0}, 0, 0, {}), UnsupportedOperationException);
    // A new-factor record leaves the missing board out and is still written.
    EXPECT_FALSE(Builder::newFactor({*m, nullptr, test::T0}, 0, 0, ObjMethod::VOM_SYNCHRONIZE_NEW_LF)
                     ->isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID));
}

}  // namespace
}  // namespace vorn
