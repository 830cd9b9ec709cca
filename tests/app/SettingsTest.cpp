/*
 * Checks how the settings file, the platform preferences and the language texts keep in step when
 * settings are loaded or changed. The fixture puts a counting disc under the settings, so tests
 * can tell how often a file was written as well as what it holds. A loaded file's values are
 * passed on to the preferences; without a file, the name comes from the preference and then from
 * the device. The language of the texts follows the locale preference, not the loaded file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/settings/NativePrefs.h"
#include "app/launch/Platform.h"
#include "foundation/lang/LangTables.h"
#include "foundation/records/Serializer.h"
#include "foundation/lang/VornRes.h"
#include "transport/LoginProcessor.h"

namespace vorn {
namespace {

using test::AppFixture;

class SettingsTest : public AppFixture {
protected:
    // The disc is installed after the base set-up and before any load. Its write count grows
    // through a whole test, so later checks compare against a count taken just before the change.
    void SetUp() override {
        AppFixture::SetUp();
        disc = installDisc();
    }
    std::optional<std::string> file() { return disc->readTxtFile("settings.dat"); }
    int writes() { return disc->writes("settings.dat"); }

    std::shared_ptr<test::CountingDisc> disc;
};

TEST_F(SettingsTest, AFirstStartWritesTheFileTwiceAndKeepsVersionFiveInMemory) {
    prefs->set(Preferences::VORN_NAME, std::string("Office"));
    const auto loaded = PrefsFile::loadSettings();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(writes(), 2);  // the name, then the colour
    EXPECT_EQ(loaded->getVersion(), 5);
    EXPECT_EQ(loaded->getAppName(), "Office");
    EXPECT_EQ(loaded->getAppColor(), 4);
    const auto stored = Serializer::deserialize<PrefsFile>(file().value());
    // A reader of the raw file must not rely on the version: loading reports 5, while the same
    // file deserialized directly gives 0.
    EXPECT_EQ(stored.getVersion(), 0);  // the version is not saved
    EXPECT_EQ(stored.getAppName(), "Office");
    EXPECT_EQ(stored.getAppColor(), 4);
    // A second start reads it and writes nothing.
    const auto again = PrefsFile::loadSettings();
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(again->getAppName(), "Office");
    // Each load builds a new object, so a change made to one loaded record does not appear in
    // another that was loaded earlier.
    EXPECT_NE(again, loaded);
}

TEST_F(SettingsTest, WithoutAStoredNameTheDevicesNameIsTaken) {
    const auto loaded = PrefsFile::loadSettings();
    EXPECT_EQ(loaded->getAppName(), "Desk");
    EXPECT_EQ(prefs->writes("vornName"), 0);  // the default is never written
    EXPECT_EQ(prefs->writes("vornColor"), 0);
}

TEST_F(SettingsTest, EachSavingSetterWritesTheFileOnceAndTheOthersNever) {
    const auto loaded = PrefsFile::loadSettings();
    struct Row {
        const char* name;
        std::function<void(PrefsFile&)> change;
        int writes;
    };
    const std::vector<Row> rows = {
        {"securityLevel", [](PrefsFile& p) { p.setSecurityLevel(2); }, 1},
        {"appColor", [](PrefsFile& p) { p.setAppColor(3); }, 1},
        {"appName", [](PrefsFile& p) { p.setAppName("Lab"); }, 1},
        {"on", [](PrefsFile& p) { p.setOn(false); }, 1},
        {"sound", [](PrefsFile& p) { p.setSound(false); }, 1},
        {"usb", [](PrefsFile& p) { p.setUsbAllowed(true); }, 1},
        {"firstRun", [](PrefsFile& p) { p.setFirstRun(false); }, 1},
        {"setup", [](PrefsFile& p) { p.setSetup(2); }, 1},
        {"language", [](PrefsFile& p) { p.setLanguage("sk"); }, 1},
        {"version", [](PrefsFile& p) { p.setVersion(9); }, 0},
        {"width", [](PrefsFile& p) { p.setWidth(800); }, 0},
        {"height", [](PrefsFile& p) { p.setHeight(600); }, 0},
        {"x", [](PrefsFile& p) { p.setX(5); }, 0},
        {"y", [](PrefsFile& p) { p.setY(6); }, 0},
    };
    // All rows change the same record in turn, and each is judged by the difference in writes, so
    // a setter that saved twice or not at all is named in the failure.
    for (const Row& row : rows) {
        const int before = writes();
        row.change(*loaded);
        EXPECT_EQ(writes() - before, row.writes) << row.name;
    }
    const auto stored = Serializer::deserialize<PrefsFile>(file().value());
    EXPECT_EQ(stored.getSecurityLevel(), 2);
    EXPECT_EQ(stored.getAppName(), "Lab");
    EXPECT_EQ(stored.getLanguage(), "sk");
    EXPECT_FALSE(stored.isOn());
    // This status is static and outlives the test. It is put back to true because one of the rows
    // called setOn(false).
    LoginProcessor::setVornStatus(true);
}

TEST_F(SettingsTest, ADamagedFileIsRewrittenWithTheDefaults) {
    // The text breaks off after securityLevel=, but the language before it is readable. The load
    // must still return "en", not "cs": a damaged file is dropped whole and no fields are rescued
    // from it.
    ASSERT_EQ(disc->writeFileTxt("settings.dat", "{language=\"cs\", securityLevel="), 1);
    const auto loaded = PrefsFile::loadSettings();
    EXPECT_EQ(loaded->getLanguage(), "en");
    EXPECT_EQ(loaded->getAppName(), "Desk");
    EXPECT_EQ(writes(), 2);
    const auto stored = Serializer::deserialize<PrefsFile>(file().value());
    EXPECT_EQ(stored.getAppName(), "Desk");
    bool logged = false;
    for (const auto& line : sink->lines()) {
        logged = logged || line.text.find("Prefs") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(SettingsTest, ALoadedFilesNameAndColourReachThePlatformPreferences) {
    PrefsFile record;
    record.setAppName("Home");  // saves nothing: no disc in the record's reach yet
    record.setAppColor(2);
    ASSERT_EQ(disc->writeFileTxt("settings.dat", Serializer::serialize(record)), 1);
    // The preference holds an older name on purpose. The file wins, so "Old" is replaced by
    // "Home". The -9 below is a fallback that differs from the stored 2 and would reveal a missing
    // colour.
    prefs->set(Preferences::VORN_NAME, std::string("Old"));
    const auto loaded = PrefsFile::loadSettings();
    EXPECT_EQ(loaded->getAppName(), "Home");
    EXPECT_EQ(prefs->get(Preferences::VORN_NAME), "Home");
    EXPECT_EQ(prefs->getInt(Preferences::VORN_COLOR, -9), 2);
}

TEST_F(SettingsTest, ThePlatformLocaleDecidesTheLanguageNotTheSettingsFile) {
    auto bundle = test::Bundle();
    auto res = std::make_shared<VornRes>(
        std::make_shared<const LangTables>(LangTables::load(bundle.read("/res.dat").value())));
    res->setLang("en");
    const std::string english = res->get_cancel().value();
    // The application gets the same object the test keeps, so a change of language is visible
    // through res without fetching it again.
    VornApplication::setVornRes(res);
    const auto loaded = PrefsFile::loadSettings();
    ASSERT_EQ(loaded->getLanguage(), "en");
    prefs->set(Preferences::LOCALE, std::string("cs"));
    // Changing the preference alone is not what the test relies on: init() reads the locale and
    // switches both the texts and the UIManager bundle, which must agree on the same word.
    Localization::getInstance().init();
    ASSERT_TRUE(res->get_cancel());
    EXPECT_NE(*res->get_cancel(), english);
    EXPECT_EQ(UIManager::getInstance().getBundle().at("cancel"), *res->get_cancel());
    // Without the preference: English.
    prefs->set(Preferences::LOCALE, std::nullopt);
    Localization::getInstance().init();
    EXPECT_EQ(res->get_cancel(), english);
}

TEST_F(SettingsTest, SetLanguageWritesTheFileAndTheLocaleOnceAndSwitchesTheTexts) {
    auto bundle = test::Bundle();
    auto res = std::make_shared<VornRes>(
        std::make_shared<const LangTables>(LangTables::load(bundle.read("/res.dat").value())));
    res->setLang("en");
    const std::string english = res->get_cancel().value();
    VornApplication::setVornRes(res);
    const auto loaded = PrefsFile::loadSettings();
    const int before = writes();
    // Unlike a changed locale preference, this setter needs no init() afterwards: one call saves
    // the file, stores the locale and switches the texts already in use.
    loaded->setLanguage("cs");
    EXPECT_EQ(writes() - before, 1);
    EXPECT_EQ(prefs->writes("locale"), 1);
    EXPECT_EQ(prefs->get(Preferences::LOCALE), "cs");
    EXPECT_NE(res->get_cancel(), english);
}

TEST_F(SettingsTest, NativePreferencesAreWrittenOnlyWhenTheyChangeTheAnswer) {
    EXPECT_EQ(NativePrefs::getAppName(), "Desk");
    // The setter compares with what the getter would answer, default included. "Desk" is already
    // the answer through the device's name, so nothing is stored; "Lab" differs and is written
    // once. The colour behaves alike, with 4 as the default and 2 as the change.
    NativePrefs::setAppVornName("Desk");
    EXPECT_EQ(prefs->writes("vornName"), 0);
    NativePrefs::setAppVornName("Lab");
    EXPECT_EQ(prefs->writes("vornName"), 1);
    EXPECT_EQ(NativePrefs::getAppName(), "Lab");
    EXPECT_EQ(NativePrefs::getAppColor(), 4);
    NativePrefs::setAppVornColor(4);
    EXPECT_EQ(prefs->writes("vornColor"), 0);
    NativePrefs::setAppVornColor(2);
    EXPECT_EQ(prefs->writes("vornColor"), 1);
    EXPECT_EQ(NativePrefs::getAppColor(), 2);
    // With neither a preference nor a device name left, the result is empty and no substitute is
    // made up, so callers must handle a missing name.
    device->deviceName.reset();
    prefs->set(Preferences::VORN_NAME, std::nullopt);
    EXPECT_EQ(NativePrefs::getAppName(), std::nullopt);
}

TEST(PlatformTest, NamesMatchExactlyAndLinuxIsNone) {
    EXPECT_EQ(Platform::forName("ios"), Platform(Platform::IOS));
    EXPECT_EQ(Platform::forName("win"), Platform(Platform::EMULATOR));
    EXPECT_EQ(Platform::forName("and"), Platform(Platform::ANDROID));
    EXPECT_EQ(Platform::forName("wp8"), Platform(Platform::WP));
    // The comparison is case-sensitive, and an unknown name gives an empty optional instead of
    // some default platform.
    EXPECT_EQ(Platform::forName("IOS"), std::nullopt);
    EXPECT_EQ(Platform::forName("linux"), std::nullopt);
    EXPECT_EQ(Platform::values().size(), 4u);
    for (const std::int32_t color : {0, 4, -1}) {
        EXPECT_EQ(PrefsFile::colorToTheme(color), "Theme");
    }
}

// Code that asks for the current platform has to cope with an empty answer, as it gets one here.
TEST_F(SettingsTest, TheCurrentPlatformIsNoneOnThisDisplay) { EXPECT_EQ(Platform::getCurrent(), std::nullopt); }

}  // namespace
}  // namespace vorn
