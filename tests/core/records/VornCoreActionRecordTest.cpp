#include <gtest/gtest.h>

#include <limits>

#include "CoreTestSupport.h"
#include "core/records/VornCoreActionRecord.h"
#include "foundation/text/NumberFormatException.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {
namespace {

using test::chars;
using test::expectUnsupported;

using ObjParam = VornObjectParameter;

TEST(VornCoreActionRecordTest, EmptyRecordDefaults) {
    const VornCoreActionRecord r;
    EXPECT_TRUE(r.isClearEmpty());
    EXPECT_FALSE(r.getIntListActionSecondaryParameters(ObjParam::VO_PAR_STORY_KEY).has_value());
    EXPECT_TRUE(r.getParameters(ObjParam::VO_PAR_STORY_KEY).empty());
    EXPECT_TRUE(r.getObjectAccessRight().empty());
    EXPECT_EQ(r.getExtObjectStatus(ObjParam::VO_PAR_ACTION), VornReturnCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(r.getActionWaitingCommand(), WaitMessage::WAIT_MESSAGE_UNKNOWN);
    EXPECT_FALSE(r.getStoryKeyboard().has_value());
    EXPECT_EQ(r.getIntegerActionParameter(ObjParam::VO_PAR_ACTION), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(r.getVornTimeStamp(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(r.getObjectType(), EOPTypeName::EOP_TYPE_UNKNOWN);
    EXPECT_EQ(r.getObjectMethod(), VornObjectMethod::VOM_UNKNOWN);
    EXPECT_FALSE(r.getBooleanActionParameter(ObjParam::VO_PAR_ACTION));
}

TEST(VornCoreActionRecordTest, NonEmptyRecordWithoutTheParameter) {
    VornCoreActionRecord r;
    r.addActionParameter(ObjParam::VO_PAR_OBJECT_NAME, chars("n"));
    expectUnsupported([&] { (void)r.getExtObjectStatus(ObjParam::VO_PAR_ACTION); });
    expectUnsupported([&] { (void)r.getActionWaitingCommand(); });
    EXPECT_TRUE(r.getIntListActionSecondaryParameters(ObjParam::VO_PAR_STORY_KEY)->empty());
    EXPECT_EQ(r.getAuthVectorItem(), AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN);
}

TEST(VornCoreActionRecordTest, NumbersBooleansAndOccurrences) {
    VornCoreActionRecord r;
    r.addActionParameter(ObjParam::VO_PAR_STORY_KEY, std::int32_t{-5});
    r.addActionParameter(ObjParam::VO_PAR_STORY_KEY, chars("second"), std::int32_t{12});
    r.addActionParameter(ObjParam::VO_PAR_ACCESS_RIGHT, true);
    r.addActionParameter(ObjParam::VO_PAR_OBJECT_OWNER_NAME, std::string("TRUE"));
    r.addActionParameter(ObjParam::VO_PAR_OBJECT_NAME, std::string("yes"));
    EXPECT_EQ(r.getStringActionParameter(ObjParam::VO_PAR_STORY_KEY), std::optional<std::string>("-5"));
    EXPECT_EQ(r.getIntegerActionParameter(ObjParam::VO_PAR_STORY_KEY), -5);
    EXPECT_EQ(r.getStringActionParameter(ObjParam::VO_PAR_STORY_KEY, 1), std::optional<std::string>("second"));
    EXPECT_FALSE(r.getStringActionParameter(ObjParam::VO_PAR_STORY_KEY, -1).has_value());
    EXPECT_EQ(r.getIntegerSecondaryActionParameter(ObjParam::VO_PAR_STORY_KEY, 1), 12);
    EXPECT_TRUE(r.getBooleanActionParameter(ObjParam::VO_PAR_ACCESS_RIGHT));
    EXPECT_TRUE(r.getBooleanActionParameter(ObjParam::VO_PAR_OBJECT_OWNER_NAME));
    EXPECT_FALSE(r.getBooleanActionParameter(ObjParam::VO_PAR_OBJECT_NAME));
    EXPECT_THROW((void)r.getIntegerActionParameter(ObjParam::VO_PAR_OBJECT_NAME), NumberFormatException);
    EXPECT_FALSE(r.isActionParameter(ObjParam::VO_PAR_STORY_KEY, 5));
    EXPECT_FALSE(r.isActionParameter(ObjParam::VO_PAR_STORY_KEY, -1));
    EXPECT_TRUE(r.isActionParameter(ObjParam::VO_PAR_STORY_KEY, 1));
    EXPECT_EQ(r.getLfStatus(5), VornReturnCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(r.getLfIndex(-1), AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN);
}

TEST(VornCoreActionRecordTest, ReplaceOrAppendAndCopies) {
    VornCoreActionRecord r;
    r.setObjectType(EOPTypeName::EOP_TYPE_1_CRYPTO);
    EXPECT_EQ(r.getParameters().size(), 1u);
    r.addActionParameter(ObjParam::VO_PAR_OBJECT_TYPE, chars("x"), Bytes{1});
    r.setObjectType(EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL);
    ASSERT_EQ(r.getParameters().size(), 2u);
    for (const auto& p : r.getParameters(ObjParam::VO_PAR_OBJECT_TYPE)) {
        EXPECT_EQ(p->getCharParameterValue(), chars(*EOPTypeName(EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL).getValue()));
    }
    EXPECT_EQ(r.getParameters()[1]->getByteParameterSecondaryValue(), (OptBytes{Bytes{1}}));
    EXPECT_EQ(r.getObjectType(), EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL);

    r.setObjectMethod(VornObjectMethod::VOM_DELETE);
    EXPECT_EQ(r.getAction(), VornObjectMethod::VOM_DELETE);

    Bytes value{5, 5};
    r.addActionParameter(ObjParam::VO_PAR_STORY_KEY, OptBytes(value));
    value[0] = 9;
    auto got = r.getByteActionParameter(ObjParam::VO_PAR_STORY_KEY);
    EXPECT_EQ(got, (OptBytes{Bytes{5, 5}}));
    (*got)[1] = 9;
    EXPECT_EQ(r.getByteActionParameter(ObjParam::VO_PAR_STORY_KEY), (OptBytes{Bytes{5, 5}}));
    r.getParameters(ObjParam::VO_PAR_STORY_KEY)[0]->setByteParameterValue(Bytes{7});
    EXPECT_EQ(r.getByteActionParameter(ObjParam::VO_PAR_STORY_KEY), (OptBytes{Bytes{7}}));

    VornCoreActionRecord copy = r.duplicate();
    copy.getParameters()[0]->setCharParameterValue(chars("changed"));
    EXPECT_EQ(r.getObjectType(), EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL);
}

TEST(VornCoreActionRecordTest, WellKnownReaders) {
    VornCoreActionRecord r;
    r.addActionParameter(ObjParam::VO_PAR_ACTION, std::string("nonsense"));
    r.addStatusParameter(ObjParam::VO_PAR_ACTION, VornReturnCode::VORN_RC_OK);
    EXPECT_EQ(r.getExtObjectStatus(ObjParam::VO_PAR_ACTION), VornReturnCode::VORN_RC_OK);
    VornCoreActionRecord none;
    none.addActionParameter(ObjParam::VO_PAR_ACTION, std::string("nonsense"));
    EXPECT_EQ(none.getExtObjectStatus(ObjParam::VO_PAR_ACTION), VornReturnCode::VORN_RC_UNKNOWN);

    VornCoreActionRecord keys;
    keys.addActionParameter(ObjParam::VO_PAR_STORY_KEY, chars("0"), Bytes{1});
    keys.addActionParameter(ObjParam::VO_PAR_STORY_KEY, chars("0"), Bytes{2});
    keys.addActionParameter(ObjParam::VO_PAR_STORY_KEY, chars("5"), Bytes{3});
    const auto board = keys.getStoryKeyboard();
    ASSERT_TRUE(board.has_value());
    ASSERT_EQ(board->size(), 3u);
    EXPECT_EQ((*board)[0], (OptBytes{Bytes{2}}));
    EXPECT_FALSE((*board)[1].has_value());
    EXPECT_FALSE((*board)[2].has_value());

    VornCoreActionRecord rights;
    rights.addObjectAccessRight(chars("sp"), VornObjectMethod::VOM_DELETE);
    const auto list = rights.getObjectAccessRight();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->getEnabledMethod(), VornObjectMethod::VOM_DELETE);
    EXPECT_EQ(list[0]->getEnabledSpid(), OptChars(chars("sp")));
    rights.addActionParameter(ObjParam::VO_PAR_ACCESS_RIGHT, chars("sp"), chars("NoSuchMethod"));
    expectUnsupported([&] { (void)rights.getObjectAccessRight(); });

    VornCoreActionRecord lf;
    lf.addActionParameter(ObjParam::VO_PAR_ACTION, std::string("x"));
    lf.addActionParameter(ObjParam::VO_PROF_LF_STATUS, chars("OK"), chars("CORE/Anticopy"));
    lf.addActionParameter(ObjParam::VO_PROF_LF_STATUS, chars("BAD"), chars("CORE/Anticopy"));
    EXPECT_EQ(lf.getLfStatus(0), VornReturnCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(lf.getLfStatus(1), VornReturnCode::VORN_RC_OK);
    EXPECT_EQ(lf.getLfIndex(1).getValue(), std::optional<std::string_view>("CORE/Anticopy"));
    expectUnsupported([&] { (void)lf.getLfStatus(2); });

    VornCoreActionRecord wait;
    wait.addActionParameter(ObjParam::VO_PAR_WAITING_MESSAGE, std::string("xw"));
    EXPECT_EQ(wait.getActionWaitingCommand(), WaitMessage::WAIT_MESSAGE_XW);
    wait.addVornTimestampParameter(-7);
    EXPECT_EQ(wait.getVornTimeStamp(), -7);
    wait.addSyncConfirmation(chars("c"), 99);
    EXPECT_EQ(wait.getStringSecondaryActionParameter(ObjParam::VOMP_SYNC_COMFIRMATION), std::optional<std::string>("99"));
}

}  // namespace
}  // namespace vorn
