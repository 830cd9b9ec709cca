#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "vocabulary/objects/BrowserVariableVerificationLevel.h"
#include "vocabulary/client/IdRecordStatusType.h"
#include "vocabulary/localfactor/LocalFactorIndex.h"
#include "vocabulary/localfactor/LocalFactorStatus.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"
#include "vocabulary/client/ReplicaType.h"
#include "ResultEnumTestSupport.h"

namespace vorn {
namespace {

static_assert(!testing::TakesNullPointer<IdRecordStatusType>);
static_assert(!testing::TakesNullPointer<ReplicaType>);
static_assert(!testing::TakesNullPointer<BrowserVariableVerificationLevel>);

TEST(RecordStatesTest, ListShapes) {
    EXPECT_EQ(IdRecordStatusType::values().size(), 12u);
    EXPECT_EQ(ReplicaType::values().size(), 5u);
    EXPECT_EQ(LocalFactorTechnology::values().size(), 7u);
    EXPECT_EQ(LocalFactorStatus::values().size(), 4u);
    EXPECT_EQ(BrowserVariableVerificationLevel::values().size(), 6u);

    EXPECT_EQ(IdRecordStatusType::values().front(), IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN);
    EXPECT_EQ(IdRecordStatusType::values().back(), IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED);
    EXPECT_EQ(ReplicaType::values().front(), ReplicaType::REPLICA_TYPE_UNKNOWN);
    EXPECT_EQ(ReplicaType::values().back(), ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN);
    EXPECT_EQ(LocalFactorTechnology::values().front(), LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN);
    EXPECT_EQ(LocalFactorTechnology::values().back(), LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    EXPECT_EQ(LocalFactorStatus::values().front(), LocalFactorStatus::LOCAL_FACTOR_STATUS_UNKNOWN);
    EXPECT_EQ(LocalFactorStatus::values().back(), LocalFactorStatus::LOCAL_FACTOR_STATUS_ON_OTHER_VUX);
    EXPECT_EQ(BrowserVariableVerificationLevel::values().front(), BrowserVariableVerificationLevel::UNKNOWN);
    EXPECT_EQ(BrowserVariableVerificationLevel::values().back(), BrowserVariableVerificationLevel::ERROR);
}

TEST(RecordStatesTest, EveryStoredValueMapsBackIgnoringCase) {
    // Within each of these the values are distinct, so each maps to itself.
    testing::expectEveryValueMapsBack<IdRecordStatusType>([](IdRecordStatusType c) { return c.getValue(); });
    testing::expectEveryValueMapsBack<ReplicaType>([](ReplicaType c) { return c.getStringValue(); });
    testing::expectEveryValueMapsBack<BrowserVariableVerificationLevel>(
        [](BrowserVariableVerificationLevel c) { return std::optional<std::string_view>(c.getValue()); });
}

TEST(IdRecordStatusTypeTest, StoredForms) {
    struct Row {
        IdRecordStatusType status;
        std::optional<std::string_view> value;
    } rows[] = {
        {IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN, std::nullopt},  // written as a null "idStatus"
        {IdRecordStatusType::ID_RECORD_STATUS_OFF, "OFF"},
        {IdRecordStatusType::ID_RECORD_STATUS_ON, "ON"},
        {IdRecordStatusType::ID_RECORD_STATUS_COPY_DETECTED, "COPY_DETECTED"},
        {IdRecordStatusType::ID_RECORD_STATUS_LF_ATTACKER_DETECTED, "LF_ATTACKER_DETECTED"},
        {IdRecordStatusType::ID_RECORD_STATUS_REMOVED, "REMOVED"},
        {IdRecordStatusType::ID_RECORD_STATUS_REVOKED, "REVOKED"},
        {IdRecordStatusType::ID_RECORD_STATUS_REFRESH_ENABLED, "REFRESH_ENABLED"},
        {IdRecordStatusType::ID_RECORD_STATUS_TOBE_REMOVED, "TOBE_REMOVED"},
        {IdRecordStatusType::ID_RECORD_STATUS_EMPTY_SOCKET, "EMPTY_SOCKET"},
        {IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID, "EMPTY_CID"},
        {IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED, "TMP_REMOVED"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.status.name()));
        EXPECT_EQ(row.status.getValue(), row.value);
        // a stored status reads back as itself
        EXPECT_EQ(IdRecordStatusType::create(row.status.getValue()), row.status);
    }
}

TEST(IdRecordStatusTypeTest, CreateCases) {
    struct Row {
        const char* name;
        std::optional<std::string_view> text;
        IdRecordStatusType expected;
    } rows[] = {
        {"upper", "ON", IdRecordStatusType::ID_RECORD_STATUS_ON},
        {"lower", "on", IdRecordStatusType::ID_RECORD_STATUS_ON},
        {"mixed", "oN", IdRecordStatusType::ID_RECORD_STATUS_ON},
        {"stored spelling in lower case", "empty_cid", IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID},
        {"constant spelling is not stored", "EMPTY_CYID", IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN},
        {"constant name", "ID_RECORD_STATUS_ON", IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN},
        {"absent", std::nullopt, IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN},
        {"empty", "", IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN},
        {"blank kept", "ON ", IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IdRecordStatusType::create(row.text), row.expected);
    }
}

TEST(ReplicaTypeTest, StoredFormsAndLookups) {
    struct Row {
        const char* name;
        std::optional<std::string_view> text;
        ReplicaType expected;
    } rows[] = {
        {"no replica", "NoReplica", ReplicaType::REPLICA_TYPE_NONE},
        {"global", "GlobalReplica", ReplicaType::REPLICA_TYPE_GLOBAL},
        {"primary", "LocalReplicaPrimaryVorn", ReplicaType::REPLICA_TYPE_LOCAL_PRIMARY_VORN},
        {"secondary, stored spelling", "LocalReplicaSecondarVorn", ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN},
        {"secondary, lower case", "localreplicasecondarvorn", ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN},
        {"secondary, corrected spelling", "LocalReplicaSecondaryVorn", ReplicaType::REPLICA_TYPE_UNKNOWN},
        {"absent", std::nullopt, ReplicaType::REPLICA_TYPE_UNKNOWN},
        {"empty", "", ReplicaType::REPLICA_TYPE_UNKNOWN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReplicaType::create(row.text), row.expected);
    }
    EXPECT_FALSE(ReplicaType(ReplicaType::REPLICA_TYPE_UNKNOWN).getStringValue().has_value());
    EXPECT_EQ(ReplicaType(ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN).getStringValue(),
              "LocalReplicaSecondarVorn");
}

TEST(LocalFactorTechnologyTest, NumbersRunOneBehindTheOrdinals) {
    struct Row {
        LocalFactorTechnology technology;
        std::int32_t number;
        std::optional<std::string_view> display;
    } rows[] = {
        {LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN, -1, std::nullopt},
        {LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, 0, "Picture Keyboard"},
        {LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG, 1, "NFC Tag"},
        {LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, 2, "BlueTooth Device"},
        {LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, 3, "TouchID"},
        {LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, 4, "FaceID"},
        {LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_REPLICA, 5, "Replica"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.technology.name()));
        EXPECT_EQ(row.technology.getIntValue(), row.number);
        EXPECT_EQ(row.technology.ordinal(), row.number + 1);
        EXPECT_EQ(row.technology.getStringValue(), row.display);
        EXPECT_EQ(LocalFactorTechnology::create(row.number), row.technology);
    }
}

TEST(LocalFactorTechnologyTest, CreateCases) {
    struct Row {
        const char* name;
        std::int32_t code;
        LocalFactorTechnology expected;
    } rows[] = {
        {"0 is the picture keyboard, not the unknown", 0,
         LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD},
        {"5 is the replica", 5, LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_REPLICA},
        {"6 is past the end", 6, LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN},
        {"-1", -1, LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN},
        {"lowest", INT32_MIN, LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN},
        {"highest", INT32_MAX, LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LocalFactorTechnology::create(row.code), row.expected);
    }
}

TEST(LocalFactorStatusTest, OrderAndNames) {
    const auto all = LocalFactorStatus::values();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1], LocalFactorStatus::LOCAL_FACTOR_STATUS_NONE);
    EXPECT_EQ(all[2], LocalFactorStatus::LOCAL_FACTOR_STATUS_ON_THE_VUX);
    EXPECT_EQ(all[3].toString(), "LOCAL_FACTOR_STATUS_ON_OTHER_VUX");
}

TEST(BrowserVariableVerificationLevelTest, LevelsAndValues) {
    struct Row {
        BrowserVariableVerificationLevel level;
        std::string_view value;
        std::int32_t number;
    } rows[] = {
        {BrowserVariableVerificationLevel::UNKNOWN, "Unknown", -1},
        {BrowserVariableVerificationLevel::NO_VUX_PROTECTION, "NoVuxProtection", 0},
        {BrowserVariableVerificationLevel::ONE_FACTOR_PROTECTION, "OneFactorProtection", 1},
        {BrowserVariableVerificationLevel::COMFORT_FACTOR_PROTECTION, "ComfortFactorProtection", 2},
        {BrowserVariableVerificationLevel::PERSONAL_FACTOR_PROTECTION, "PersonalFactorProtection", 3},
        {BrowserVariableVerificationLevel::ERROR, "Error", -100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.level.name()));
        EXPECT_EQ(row.level.getValue(), row.value);
        EXPECT_EQ(row.level.getLevel(), row.number);
        EXPECT_EQ(BrowserVariableVerificationLevel::create(row.number), row.level);
        EXPECT_EQ(BrowserVariableVerificationLevel::create(row.value), row.level);
    }
}

TEST(BrowserVariableVerificationLevelTest, CreateCases) {
    using Level = BrowserVariableVerificationLevel;
    struct TextRow {
        const char* name;
        std::optional<std::string_view> text;
        Level expected;
    } texts[] = {
        {"error in lower case", "error", Level::ERROR},
        {"unknown by its own value", "Unknown", Level::UNKNOWN},
        {"comfort mixed case", "comfortfactorPROTECTION", Level::COMFORT_FACTOR_PROTECTION},
        {"constant name", "COMFORT_FACTOR_PROTECTION", Level::UNKNOWN},
        {"absent", std::nullopt, Level::UNKNOWN},
        {"empty", "", Level::UNKNOWN},
        {"other text", "Strong", Level::UNKNOWN},
    };
    for (const auto& row : texts) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Level::create(row.text), row.expected);
    }
    struct NumberRow {
        const char* name;
        std::int32_t number;
        Level expected;
    } numbers[] = {
        {"-100 is the error level", -100, Level::ERROR},
        {"4 is past the highest", 4, Level::UNKNOWN},
        {"-2", -2, Level::UNKNOWN},
        {"0", 0, Level::NO_VUX_PROTECTION},
    };
    for (const auto& row : numbers) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Level::create(row.number), row.expected);
    }
}

TEST(BrowserVariableVerificationLevelTest, ErrorAndUnknownSortBelowEveryRealLevel) {
    using Level = BrowserVariableVerificationLevel;
    EXPECT_LT(Level(Level::ERROR).getLevel(), Level(Level::UNKNOWN).getLevel());
    EXPECT_LT(Level(Level::UNKNOWN).getLevel(), Level(Level::NO_VUX_PROTECTION).getLevel());
    EXPECT_LT(Level(Level::ONE_FACTOR_PROTECTION).getLevel(), Level(Level::COMFORT_FACTOR_PROTECTION).getLevel());
    EXPECT_LT(Level(Level::COMFORT_FACTOR_PROTECTION).getLevel(), Level(Level::PERSONAL_FACTOR_PROTECTION).getLevel());
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(LocalFactorIndexTest, KindsNumbersAndNames) {
    struct Row {
        LocalFactorIndex kind;
        const char* name;
        std::int32_t number;
    } rows[] = {
        {LocalFactorIndex::UNKNOWN, "UNKNOWN", -2147483647 - 1},
        {LocalFactorIndex::REPLICA_FACTOR, "REPLICA_FACTOR", 0},
        {LocalFactorIndex::PERSONAL_FACTOR, "PERSONAL_FACTOR", 1},
        {LocalFactorIndex::COMFORT_FACTOR, "COMFORT_FACTOR", 2},
    };
    ASSERT_EQ(LocalFactorIndex::values().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].kind.ordinal(), static_cast<int>(i));
        EXPECT_EQ(rows[i].kind.name(), rows[i].name);
        EXPECT_EQ(rows[i].kind.getNumber(), rows[i].number);
        EXPECT_EQ(LocalFactorIndex::valueOf(rows[i].name), rows[i].kind);
    }
    EXPECT_EQ(LocalFactorIndex::valueOf("personal_factor"), std::nullopt);
}

}  // namespace
}  // namespace vorn
