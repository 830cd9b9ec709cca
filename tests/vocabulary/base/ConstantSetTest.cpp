#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "ConstantSetTestSupport.h"
#include "vocabulary/base/ConstantSet.h"

namespace vorn {
namespace {

using constanttest::Field;
using constanttest::Kind;
using constanttest::nameOf;
using constanttest::Place;

// A small set of the kit's shape, with names that differ only in case.
#define TEST_SHADE_ROWS(X)      \
    X(Dark, nullptr, -1)        \
    X(DARK, "Dark", 0)          \
    X(light, "LIGHT", 1)

enum class ShadeId : std::uint8_t { TEST_SHADE_ROWS(VORN_ENUM_ID) };

constexpr std::array kShadeRows{TEST_SHADE_ROWS(VORN_ENUM_ROW)};

class Shade : public ConstantSet<Shade, ShadeId> {
public:
    using enum ShadeId;
    using ConstantSet::ConstantSet;
    static std::span<const EnumRow> table() { return kShadeRows; }
    std::optional<std::string> valueForm() const { return valueText(); }
};

TEST(ConstantSetTest, LookupByExactNameOnly) {
    struct Case {
        const char* name;
        std::optional<std::string_view> text;
        std::optional<std::string_view> expected;
    } cases[] = {
        {"first name", "Dark", "Dark"},
        {"a name differing only in case is another constant", "DARK", "DARK"},
        {"lower case of both", "dark", std::nullopt},
        {"a value string is no name", "LIGHT", std::nullopt},
        {"the value of one is the name of another", "Dark", "Dark"},
        {"exact lower-case name", "light", "light"},
        {"no trimming", " light", std::nullopt},
        {"empty", "", std::nullopt},
        {"no name", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameOf(Shade::byName(c.text)), c.expected);
    }
}

TEST(ConstantSetTest, ConstantsNamesAndTextForms) {
    const auto all = Shade::values();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], Shade::Dark);
    EXPECT_EQ(all[2], Shade::light);
    EXPECT_EQ(Shade(Shade::light).ordinal(), 2);
    EXPECT_EQ(Shade(Shade::DARK).toString(), "DARK");
    EXPECT_EQ(Shade(Shade::DARK).valueForm(), "Dark");
    EXPECT_EQ(Shade(Shade::Dark).valueForm(), std::nullopt);
    const std::optional<Shade> found = Shade::byName("light");
    ASSERT_TRUE(found.has_value());
    switch (*found) {
        case Shade::Dark:
        case Shade::DARK:
            ADD_FAILURE();
            break;
        case Shade::light:
            break;
    }
}

// Cells that the tables require to hold the same text although each is left
// to the implementation.
const std::vector<std::vector<Place>> kEqualGroups = {
    {{"HmacAlgorithm", 1, Field::Name}, {"SignatureAlgorithm", 8, Field::Name}},
    {{"CipherTransformation", 4, Field::Name}, {"SessionCipherTransformation", 4, Field::Name}},
    {{"CipherTransformation", 6, Field::Name}, {"SessionCipherTransformation", 2, Field::Name}},
    {{"CipherTransformation", 6, Field::Value}, {"SessionCipherTransformation", 2, Field::Value}},
    {{"AsymmetricKeyAlgorithm", 5, Field::Name}, {"AsymmetricKeyAlgorithm", 5, Field::Value}},
    {{"LocalFactorType", 2, Field::Value}, {"AntiCopyModeType", 1, Field::Value}},
    {{"AntiCopyModeType", 2, Field::Value}, {"AntiCopyResultType", 3, Field::Value}},
    {{"AntiCopyModeType", 3, Field::Value}, {"AntiCopyResultType", 2, Field::Value}},
};

const constanttest::RegisteredCell* cellAt(const Place& place) {
    for (const auto& cell : constanttest::registry()) {
        if (cell.place == place) {
            return &cell;
        }
    }
    return nullptr;
}

bool sameGroup(const Place& a, const Place& b) {
    return std::any_of(kEqualGroups.begin(), kEqualGroups.end(), [&](const auto& group) {
        return std::find(group.begin(), group.end(), a) != group.end() &&
               std::find(group.begin(), group.end(), b) != group.end();
    });
}

TEST(ConstantSetTest, EverySetIsChecked) {
    std::set<std::string> sets;
    for (const auto& cell : constanttest::registry()) {
        sets.insert(cell.place.set);
    }
    EXPECT_EQ(sets.size(), 29u);
}

TEST(ConstantSetTest, RequiredEqualTextsAcrossSets) {
    for (const auto& group : kEqualGroups) {
        const auto* first = cellAt(group.front());
        ASSERT_NE(first, nullptr) << group.front().set << " " << group.front().ordinal;
        for (const auto& place : group) {
            const auto* cell = cellAt(place);
            ASSERT_NE(cell, nullptr) << place.set << " " << place.ordinal;
            EXPECT_EQ(cell->kind, Kind::Free);
            EXPECT_EQ(cell->text, first->text) << place.set << " " << place.ordinal;
        }
    }
}

TEST(ConstantSetTest, ChosenTextsAreEqualOnlyWhereRequired) {
    const auto& cells = constanttest::registry();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].kind != Kind::Free) {
            continue;
        }
        EXPECT_FALSE(constanttest::isFixedAnywhere(cells[i].text)) << cells[i].place.set << ": " << cells[i].text;
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            if (cells[j].kind == Kind::Free && cells[j].text == cells[i].text) {
                EXPECT_TRUE(sameGroup(cells[i].place, cells[j].place))
                    << "\"" << cells[i].text << "\" in " << cells[i].place.set << " and " << cells[j].place.set;
            }
        }
    }
}

}  // namespace
}  // namespace vorn
