#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/records/Color.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

TEST(ColorTest, PacksComponentsAsArgb) {
    struct Row {
        const char* name;
        Color color;
        std::int32_t rgb;
    };
    const std::vector<Row> rows = {
        {"red", Color(255, 0, 0, 255), -65536},
        {"white by default", Color(), -1},
        {"black", Color::BLACK, static_cast<std::int32_t>(0xFF000000u)},
        {"crimson from its packed number", Color::CRIMSON, static_cast<std::int32_t>(0xFFD0021Bu)},
        {"pink", Color::PINK, static_cast<std::int32_t>(0xFFFFAFAFu)},
        {"orange", Color::ORANGE, static_cast<std::int32_t>(0xFFFFC800u)},
        {"dark gray", Color::DARK_GRAY, static_cast<std::int32_t>(0xFF404040u)},
        {"transparent alpha kept", Color(1, 2, 3, 0), 0x00010203},
        {"packed form is always opaque", Color(0x123456), static_cast<std::int32_t>(0xFF123456u)},
        {"packed form drops the top byte", Color(static_cast<std::int32_t>(0x7F123456)),
         static_cast<std::int32_t>(0xFF123456u)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.color.getRGB(), row.rgb);
    }
}

TEST(ColorTest, RangeErrorNamesEveryFailingComponentInOrder) {
    struct Row {
        std::int32_t red, green, blue, alpha;
        const char* message;
    };
    const std::vector<Row> rows = {
        {256, 0, -1, 255, "Color parameter outside of expected range: Red Blue"},
        {0, 0, 0, 300, "Color parameter outside of expected range: Alpha"},
        {-1, 256, 0, -5, "Color parameter outside of expected range: Alpha Red Green"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        try {
            Color(row.red, row.green, row.blue, row.alpha);
            ADD_FAILURE() << "no error";
        } catch (const IllegalArgumentException& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
    }
    EXPECT_NO_THROW(Color(0, 255, 0, 255));
}

TEST(ColorTest, EqualityAndHash) {
    EXPECT_EQ(Color::BLACK.hashCode(), -16777185);
    EXPECT_EQ(Color::WHITE.hashCode(), 30);  // 31 + -1
    EXPECT_EQ(Color(), Color::WHITE);
    EXPECT_EQ(Color(0xFFFFFF), Color::WHITE);
    EXPECT_EQ(Color(0x010203), Color(static_cast<std::int32_t>(0xAB010203u)));
    EXPECT_FALSE(Color::RED == Color::CRIMSON);
}

}  // namespace
}  // namespace vorn
