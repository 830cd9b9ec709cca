/*
 * Pins down the small value types behind the GUI: the enumerations with their text lookups, the
 * action record, the URL splitter and the preferences record. Most tests walk a table of rows and
 * compare exact names, ordinals or texts, so a renamed or reordered constant fails here. The
 * preferences tests go through a subclass that counts saves and records switch changes, then send
 * the record through the serializer to see what is kept.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"
#include "gui/pages/ButtonType.h"
#include "gui/commands/CommandType.h"
#include "gui/commands/ControlType.h"
#include "gui/views/DisplayMode.h"
#include "gui/screens/Prefs.h"
#include "gui/navigation/UrlEntity.h"
#include "gui/screens/VornCommand.h"
#include "gui/navigation/WebGuiAction.h"
#include "gui/navigation/WebGuiActionType.h"

namespace vorn {
namespace {

// Joins the constants' names with blanks in the order of values(), so one comparison covers
// spelling, order and completeness. The separator is left out while the result is still empty,
// which is the case for the first name.
template <class E>
std::string names() {
    std::string out;
    for (const E& value : E::values()) {
        out += (out.empty() ? "" : " ") + value.toString();
    }
    return out;
}

TEST(VornCommandTest, FortySixConstantsInTheirOrder) {
    EXPECT_EQ(names<VornCommand>(),
              "SETTINGS TABS_MOBILE SET_NAME AUTH WORKING MAIN FINISH DELETE_SERVICE DELETE_PROVIDER SCAN STOP_SCAN "
              "BROWSER MYVORN BACKUP SET_LANGUAGE RECOVER_VORN CHANGE_PF RECOVER_PF VALUE ADD_CF REMOVE_CF "
              "CONFIRMATION ACTIVATE_BROWSER_TAB CLOSE_BROWSER_TAB CLOSE_BROWSER BROWSER_BOOKMARK "
              "CHANGE_PROVIDER_LEVEL CHANGE_SERVICE_VISIBILITY CHANGE_SERVICE_VALUES DELETE_SERVICE_VALUES "
              "UBC_SHOW_DIALOG UBC_INIT_CAPTURE POSITION CF_BIOMETRIC CF_BLUETOOTH CF_NFC SHOW_BROWSER BROWSER_BACK "
              "BROWSER_FORWARD BROWSER_RELOAD ADD_BROWSER_TAB WELCOME WORKSPACE REMOVE_STAR "
              "SOUND_SWITCH ENTER_CODE");
    EXPECT_EQ(VornCommand::values().size(), 46u);
    // Ordinals count from zero: SETTINGS is 0, so MAIN, the sixth name, is 5.
    EXPECT_EQ(VornCommand(VornCommand::MAIN).ordinal(), 5);
    EXPECT_EQ(VornCommand(VornCommand::WELCOME).ordinal(), 41);
    EXPECT_EQ(VornCommand(VornCommand::REMOVE_STAR).ordinal(), 43);
}

// An unknown text gives no command at all, unlike the type lookups further down, which fall back
// to a constant.
TEST(VornCommandTest, CreateFoldsOnlyAsciiLettersAndHasNoFallback) {
    struct Row {
        std::optional<std::string> text;
        std::optional<VornCommand> command;
    };
    // Case is ignored but blanks are not trimmed, and an empty text is as unknown as an absent
    // one. The long s folds to a plain s under Unicode rules, so its row would match SETTINGS if
    // more than ASCII were folded. Its literal is split in two because the e that follows would
    // otherwise be read as another hex digit.
    const std::vector<Row> rows = {
        {"main", VornCommand::MAIN},
        {"MAIN", VornCommand::MAIN},
        {"Settings", VornCommand::SETTINGS},
        {"settings", VornCommand::SETTINGS},
        {"SETTINGS", VornCommand::SETTINGS},
        {"value", VornCommand::VALUE},
        {"activate_browser_tab", VornCommand::ACTIVATE_BROWSER_TAB},
        {"settings ", std::nullopt},
        {" main", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"M\xC3\x81IN", std::nullopt},        // a non-ASCII letter is not folded
        {"\xC5\xBF" "ettings", std::nullopt},  // nor is a long s
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.value_or("<none>"));
        EXPECT_EQ(VornCommand::create(row.text), row.command);
    }
    // The explicit length keeps the trailing NUL in the text; a comparison that stopped at the NUL
    // would wrongly find MAIN.
    EXPECT_EQ(VornCommand::create(std::string_view("MAIN\0", 5)), std::nullopt);
}

TEST(GuiEnumerationsTest, NamesAndOrdinals) {
    EXPECT_EQ(names<ButtonType>(), "NUMBER TEXT WORKSPACE KEYBOARD REPLICA COMMAND SELECTION NAVIGATION");
    EXPECT_EQ(names<WebGuiActionType>(), "PASS NTD OPEN XOPEN EMPTY KELMAR RECOVER REFRESH");
    EXPECT_EQ(names<DisplayMode>(), "DEFAULT BROWSER AUTH MYVORN");
    EXPECT_EQ(names<ControlType>(),
              "DEFAULT BROWSER REFRESH BROWSER_TITLE COMMAND TEMPLATE PROOFING WORKSPACE REPLICA_PATH INDIVIDUAL "
              "USER USER_TEST AUTHENTICATION");
    EXPECT_EQ(names<CommandType>(), "NONE LOGIN SCRIPT SERVER_LOGIN PREAUTH UPLOAD DOWNLOAD VALIDATE ENFORCE");
    EXPECT_EQ(ControlType(ControlType::USER).ordinal(), 10);
    EXPECT_EQ(ControlType(ControlType::AUTHENTICATION).ordinal(), 12);
    EXPECT_EQ(CommandType(CommandType::ENFORCE).ordinal(), 8);
}

// The underscore is part of the name, so "usertest" and "PRE AUTH" match nothing and give DEFAULT
// and NONE, as an absent text does.
TEST(GuiEnumerationsTest, TypeLookupsFallBack) {
    EXPECT_EQ(ControlType::create("user_test"), ControlType::USER_TEST);
    EXPECT_EQ(ControlType::create("Browser_Title"), ControlType::BROWSER_TITLE);
    EXPECT_EQ(ControlType::create("usertest"), ControlType::DEFAULT);
    EXPECT_EQ(ControlType::create(std::nullopt), ControlType::DEFAULT);
    EXPECT_EQ(CommandType::create("preauth"), CommandType::PREAUTH);
    EXPECT_EQ(CommandType::create("PRE AUTH"), CommandType::NONE);
    EXPECT_EQ(CommandType::create(std::nullopt), CommandType::NONE);
}

// An unset URL reads as an empty string but an unset second URL as no value, so the two need
// different checks.
TEST(WebGuiActionTest, AFreshActionHasNoTypeAnEmptyUrlAndNoSecondUrl) {
    const WebGuiAction action;
    EXPECT_EQ(action.getActionType(), std::nullopt);
    EXPECT_EQ(action.getUrl(), "");
    EXPECT_EQ(action.getXUrl(), std::nullopt);
}

TEST(UrlEntityTest, ParsesAndRebuildsAsItsRulesSay) {
    using Params = UrlEntity::Params;
    struct Row {
        const char* text;
        std::string prefix;
        Params params;
        std::string rebuilt;
    };
    // In these rows a text yields a prefix and parameters only if the question marks leave exactly
    // two non-empty pieces; otherwise the entity stays empty, prefix included. A parameter splits
    // at its first equals sign, a repeated name keeps the last value, and a fragment stays inside
    // the value. An encoded blank is held as a plus, and rebuilding encodes that plus: "b%20c"
    // becomes "b+c", then "b%2Bc".
    const std::vector<Row> rows = {
        {"a?x=1&y=2", "a", {{"x", "1"}, {"y", "2"}}, "a?x=1&y=2"},
        {"a", "", {}, ""},
        {"a?", "", {}, ""},
        {"?x=1", "", {}, ""},
        {"a?b?c", "", {}, ""},
        {"a??x=1", "a", {{"x", "1"}}, "a?x=1"},
        {"a?flag", "a", {{"flag", ""}}, "a?flag="},
        {"a?x=1=2", "a", {{"x", "1=2"}}, "a?x=1%3D2"},
        {"a?x=b+c", "a", {{"x", "b+c"}}, "a?x=b%2Bc"},
        {"a?x=b%20c", "a", {{"x", "b+c"}}, "a?x=b%2Bc"},
        {"a?x=1&&y=2", "a", {{"x", "1"}, {"y", "2"}}, "a?x=1&y=2"},
        {"a?x=1#top", "a", {{"x", "1#top"}}, "a?x=1%23top"},
        {"a?x=1&x=2", "a", {{"x", "2"}}, "a?x=2"},
        {"a?x=%C3%A9", "a", {{"x", "\xC3\xA9"}}, "a?x=%C3%A9"},
        // a piece that is no UTF-8 ends the parse; what came before stays
        {"a?x=1&y=%FF&z=3", "a", {{"x", "1"}}, "a?x=1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const UrlEntity entity = UrlEntity::parse(row.text);
        EXPECT_EQ(entity.getPrefix(), row.prefix);
        EXPECT_EQ(entity.getParams(), row.params);
        EXPECT_EQ(entity.stringValue(), row.rebuilt);
    }
    EXPECT_EQ(UrlEntity::parse(std::nullopt).stringValue(), "");
}

TEST(UrlEntityTest, RemovingParameters) {
    UrlEntity entity = UrlEntity::parse("https://x.example/p?xopen=1&xurl=https%3A%2F%2Fy.example%2F&k=v");
    EXPECT_TRUE(entity.containsParam("xopen"));
    // The value is held decoded, so it compares with the plain address.
    EXPECT_EQ(entity.getParam("xurl"), std::optional<std::string>("https://y.example/"));
    entity.removeParam("xopen");
    entity.removeParam("xurl");
    // Removing a name that is not there changes nothing.
    entity.removeParam("absent");
    EXPECT_EQ(entity.stringValue(), "https://x.example/p?k=v");
    entity.removeParam("k");
    // With the last parameter gone the question mark goes too, but the prefix stays. Parsing this
    // text again would give an empty entity, as the row "a" above shows.
    EXPECT_EQ(entity.stringValue(), "https://x.example/p");
}

// Counts the saves a platform subclass would write, and the switch it passes on.
class CountingPrefs : public Prefs {
public:
    void saveSettings() override { ++saves; }
    int saves = 0;
    std::vector<bool> switches;

protected:
    // Reached both from setOn and from reading a record, so the list shows how often the switch
    // was passed on and with which value.
    void onSwitchChanged(bool on) override { switches.push_back(on); }
};

TEST(PrefsTest, NewAndReadRecordsHaveTheirOwnDefaults) {
    const Prefs fresh;
    Prefs read;
    // Reading an empty object is the case where no key is present, which brings out the defaults
    // used for missing keys.
    read.unmap(MappedObject());
    // Booleans are widened to integers so that numbers and switches fit one table.
    struct Row {
        const char* field;
        std::int64_t fresh;
        std::int64_t read;
    };
    const std::vector<Row> rows = {
        {"version", fresh.getVersion(), read.getVersion()},
        {"securityLevel", fresh.getSecurityLevel(), read.getSecurityLevel()},
        {"appColor", fresh.getAppColor(), read.getAppColor()},
        {"setup", fresh.getSetup(), read.getSetup()},
        {"width", fresh.getWidth(), read.getWidth()},
        {"height", fresh.getHeight(), read.getHeight()},
        {"x", fresh.getX(), read.getX()},
        {"y", fresh.getY(), read.getY()},
        {"isOn", fresh.isOn(), read.isOn()},
        {"usbAllowed", fresh.isUsbAllowed(), read.isUsbAllowed()},
        {"firstRun", fresh.isFirstRun(), read.isFirstRun()},
    };
    // Pairs of new and read values, matched to the rows by position alone; a field added above
    // needs its pair at the same place. The level and the colour are 0 when new but -1 when read
    // without a key, and for x and y it is the other way round.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {
        {0, 0}, {0, -1}, {0, -1}, {0, 0}, {0, 0}, {0, 0}, {-1, 0}, {-1, 0}, {1, 1}, {0, 0}, {1, 1},
    };
    // Stops the test before the loop could index past the shorter table.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].field);
        EXPECT_EQ(rows[i].fresh, expected[i].first);
        EXPECT_EQ(rows[i].read, expected[i].second);
    }
    EXPECT_EQ(fresh.getLanguage(), "en");
    EXPECT_EQ(read.getLanguage(), "en");
    EXPECT_EQ(read.getAppName(), std::nullopt);
    // The sound switch: on in a new record, off when read without its key,
    // and never answered as on.
    EXPECT_EQ(fresh.toString(),
              "Prefs{language='en', securityLevel=0, appColor=0, appName='null', isOn=true, soundSwitch=true}");
    EXPECT_EQ(read.toString(),
              "Prefs{language='en', securityLevel=-1, appColor=-1, appName='null', isOn=true, soundSwitch=false}");
    EXPECT_FALSE(fresh.isSound());
}

TEST(PrefsTest, SavingSettersSaveAndThePositionWaits) {
    CountingPrefs prefs;
    prefs.setLanguage("cz");
    prefs.setSecurityLevel(2);
    prefs.setAppColor(3);
    prefs.setAppName(std::string("Desk"));
    prefs.setSound(true);
    prefs.setUsbAllowed(true);
    prefs.setFirstRun(false);
    prefs.setSetup(1);
    // One save for each of the eight setters above.
    EXPECT_EQ(prefs.saves, 8);
    prefs.setVersion(5);
    prefs.setWidth(800);
    prefs.setHeight(600);
    prefs.setX(5);
    prefs.setY(7);
    // Version, size and position change the record without a save, so they reach storage only when
    // something else saves.
    EXPECT_EQ(prefs.saves, 8);
    // Turning the switch saves like the other settings and also notifies the subclass.
    prefs.setOn(false);
    EXPECT_EQ(prefs.saves, 9);
    EXPECT_EQ(prefs.switches, std::vector<bool>{false});
    EXPECT_FALSE(prefs.isSound());
    EXPECT_EQ(prefs.getRealColor(), 3);
    EXPECT_EQ(prefs.toString(),
              "Prefs{language='cz', securityLevel=2, appColor=3, appName='Desk', isOn=false, soundSwitch=true}");
    // The stored text keeps what the user set, the sound switch included.
    const auto back = Serializer::deserialize<Prefs>(Serializer::serialize(prefs));
    EXPECT_EQ(back.toString(), prefs.toString());
    EXPECT_EQ(back.getX(), 5);
    EXPECT_EQ(back.getY(), 7);
    EXPECT_EQ(back.getVersion(), 5);
    EXPECT_EQ(back.getWidth(), 800);
    EXPECT_TRUE(back.isUsbAllowed());
    EXPECT_FALSE(back.isFirstRun());
    EXPECT_EQ(back.getSetup(), 1);
}

TEST(PrefsTest, ReadingPassesTheSwitchOnWithoutSaving) {
    CountingPrefs prefs;
    // The values arrive as quoted texts and must still be read as booleans. Reading goes round the
    // saving setters, otherwise loading a record would at once write it again.
    prefs.unmap(*Serializer::parse("{isOn=\"false\",usbAllowed=\"true\",firstRun=\"false\"}"));
    EXPECT_EQ(prefs.saves, 0);
    EXPECT_EQ(prefs.switches, std::vector<bool>{false});
    EXPECT_FALSE(prefs.isOn());
    MappedObject node(prefs);
    std::string keys;
    for (const auto& entry : node.getMap()) {
        keys += entry.first + " ";
    }
    // The exact order in which the record writes its keys. The input held three of them, yet the
    // others are written too, with their defaults.
    EXPECT_EQ(keys, "version language securityLevel appColor appName isOn sound usbAllowed firstRun setup width height x y ");
    EXPECT_TRUE(node.getBoolean("usbAllowed"));
    EXPECT_FALSE(node.getBoolean("firstRun"));
}

}  // namespace
}  // namespace vorn
