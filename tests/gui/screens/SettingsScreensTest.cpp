#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AloneScreens.h"
#include "FakeTables.h"
#include "Golden.h"
#include "PageDom.h"
#include "ScreenGui.h"
#include "ScreensFixture.h"
#include "ScriptedUser.h"
#include "StoreWorkflow.h"
#include "foundation/text/Base64.h"
#include "transport/LoginProcessor.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "env/VornScreenPort.h"
#include "gui/screens/Prefs.h"
#include "gui/screens/SettingsScreens.h"

namespace vorn {
namespace {

using test::PageDom;
using test::ScreenGui;

std::vector<std::string> checkedIds(const PageDom& page, const std::string& group) {
    std::vector<std::string> out;
    for (const auto* input : page.byTag("input")) {
        if (input->attributes.count("name") && input->attributes.at("name") == group &&
            input->attributes.count("checked")) {
            out.push_back(input->attributes.at("id"));
        }
    }
    return out;
}

// The onclick handlers that call showSettings, in page order.
std::vector<std::string> settingsCalls(const PageDom& page) {
    std::vector<std::string> out;
    for (const auto& handler : page.handlers()) {
        if (handler.rfind("showSettings(", 0) == 0) {
            out.push_back(handler);
        }
    }
    return out;
}

// Where a tap goes: the address its handler hands to callVorn, else its link.
std::string tapTarget(const PageDom::Element& element) {
    const auto handler = element.attributes.find("onclick");
    if (handler != element.attributes.end()) {
        const std::string_view open = "callVorn(\"";
        const std::size_t at = handler->second.find(open);
        if (at != std::string::npos) {
            const std::size_t from = at + open.size();
            return handler->second.substr(from, handler->second.find('"', from) - from);
        }
    }
    const auto href = element.attributes.find("href");
    return href == element.attributes.end() ? std::string() : href->second;
}

bool hasLink(const PageDom& page, const std::string& url) {
    for (const auto& element : page.elements()) {
        if (tapTarget(element) == url) {
            return true;
        }
    }
    return false;
}

std::string res(ScreenGui& gui, std::optional<std::string> (VornRes::*getter)() const) { return gui.text(getter); }

const PageDom::Element* labelFor(const PageDom& page, const std::string& id) {
    for (const auto* label : page.byTag("label")) {
        if (label->attributes.count("for") && label->attributes.at("for") == id) {
            return label;
        }
    }
    return nullptr;
}

// A store and a run's factor manager that knows a personal code or not.
class EmptyStore : public VornCoreStoreEnv {
public:
    std::int32_t syncStore() override { return 1; }
    bool syncMemory() override { return true; }
    bool isStandbyMode() override { return false; }
};

class PersonalCode : public VornCoreLocalFactorPort {
public:
    PersonalCode(VornCoreRunPort& core, bool exists) : core_(core), exists_(exists) {}
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool) override {}
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return profile_; }
    bool isAvailablePersonalFactor() override { return exists_; }

private:
    VornCoreRunPort& core_;
    bool exists_;
    VornCoreLocalSecurityProfile profile_;
};

class PersonalCodeFactory : public VornCoreLocalFactorPort::Factory {
public:
    explicit PersonalCodeFactory(bool exists) : exists_(exists) {}
    std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                    const VornCoreEnv&) const override {
        return std::make_unique<PersonalCode>(core, exists_);
    }

private:
    bool exists_;
};

using test::StoreWorkflow;

class SettingsScreensTest : public ::testing::Test {
protected:
    SettingsScreensTest() { gui.setScreen(VornCommand::SETTINGS); }
    ScreenGui gui;
};

TEST_F(SettingsScreensTest, PagesAndTheirIds) {
    const PageDom page(gui.htmlSettings());
    for (const char* id : {"settings-left", "settings-page-1", "settings-page-2", "settings-page-3", "settings-page-4",
                           "settings-page-5", "vorn-text-input", "set-lang-en", "set-lang-cz", "set-sound",
                           "set-confirm-0", "set-confirm-1", "set-confirm-2"}) {
        SCOPED_TRACE(id);
        ASSERT_NE(page.byId(id), nullptr);
    }
    for (const char* id : {"settings-page-1", "settings-page-2", "settings-page-3", "settings-page-4", "settings-page-5"}) {
        EXPECT_NE(page.byId(id)->attributes.at("class").find(" hidden"), std::string::npos) << id;
    }
    // Both languages share one group; each label belongs to its own radio.
    EXPECT_EQ(page.byId("set-lang-cz")->attributes.at("name"), "set-lang-en");
    ASSERT_NE(labelFor(page, "set-lang-cz"), nullptr);
    EXPECT_EQ(labelFor(page, "set-lang-cz")->text, gui.text(&VornRes::get_lang_cz));
    EXPECT_EQ(labelFor(page, "set-confirm-0")->text, gui.text(&VornRes::get_notification_long_lev_1));
    EXPECT_EQ(labelFor(page, "set-confirm-1")->text, gui.text(&VornRes::get_notification_long_lev_2));
    EXPECT_EQ(labelFor(page, "set-confirm-2")->text, gui.text(&VornRes::get_notification_long_lev_3));
    // The choices send their commands with the values.
    EXPECT_TRUE(hasLink(page, "http://vorndirective?command=SET_LANGUAGE&VALUE=cz"));
    EXPECT_TRUE(hasLink(page, "http://vorndirective?command=SET_LANGUAGE&VALUE=en"));
    EXPECT_TRUE(hasLink(page, "http://vorndirective?command=CONFIRMATION&VALUE=2"));
    EXPECT_TRUE(hasLink(page, "http://vorndirective?command=CHANGE_PF"));
    EXPECT_TRUE(hasLink(page, "http://vorndirective?command=RECOVER_PF"));
    EXPECT_TRUE(hasLink(page, "http://vorndirective?command=RECOVER_VORN"));
    EXPECT_TRUE(hasLink(page, "https://load?https://help.invalid/support"));
    EXPECT_TRUE(hasLink(page, "https://load?https://help.invalid/licences.html"));
    EXPECT_NE(page.bodyText().find("1.4.2 (77)"), std::string::npos);
}

TEST_F(SettingsScreensTest, TheCheckedChoicesFollowTheStoredSettings) {
    struct Row {
        const char* name;
        std::string language;
        std::int32_t level;
        std::vector<std::string> languageChecked, levelChecked;
    };
    const std::vector<Row> rows = {
        {"english, no confirmations", "en", 0, {"set-lang-en"}, {"set-confirm-0"}},
        {"czech, level 1", "cz", 1, {"set-lang-cz"}, {"set-confirm-1"}},
        {"another language, level 2", "de", 2, {}, {"set-confirm-2"}},
        {"a level outside the range", "en", 7, {"set-lang-en"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gui.prefs().setLanguage(row.language);
        gui.prefs().setSecurityLevel(row.level);
        const PageDom page(gui.htmlSettings());
        EXPECT_EQ(checkedIds(page, "set-lang-en"), row.languageChecked);
        EXPECT_EQ(checkedIds(page, "set-confirm"), row.levelChecked);
    }
}

TEST_F(SettingsScreensTest, SectionsByHomeStepAndCamera) {
    struct Row {
        const char* name;
        std::optional<std::string> home;
        int step;
        bool camera;
        bool devices, connect, confirmations;
    };
    const std::vector<Row> rows = {
        {"no home", std::nullopt, 2, false, false, false, false},
        {"home, step 1", std::string("home.example"), 1, false, false, true, true},
        {"home, step 2", std::string("home.example"), 2, true, true, false, true},
        {"home, step 0", std::string("home.example"), 0, true, false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gui.home = row.home;
        gui.prefs().setSetup(row.step);
        gui.camera = row.camera;
        const PageDom page(gui.htmlSettings());
        const std::string body = page.bodyText();
        EXPECT_EQ(hasLink(page, "http://vorndirective?command=MYVORN"), row.devices);
        std::vector<std::string> items;
        for (const auto* a : page.byTag("a")) {
            if (tapTarget(*a) == "http://vorndirective?command=BACKUP" ||
                tapTarget(*a) == "http://vorndirective?command=MYVORN") {
                items.push_back(a->text);
            }
        }
        std::vector<std::string> expected;
        if (row.devices) {
            expected = {res(gui, &VornRes::get_devices), "Sync", "Manage"};
        } else if (row.connect) {
            expected = {"Connect to existing Vorn"};
        }
        EXPECT_EQ(items, expected);
        EXPECT_EQ(hasLink(page, "http://vorndirective?command=BACKUP"), row.devices || row.connect);
        EXPECT_EQ(hasLink(page, "http://vorndirective?command=SCAN"), row.camera);
        const std::string cam = row.camera ? "true" : "false";
        // The user's servers always have their page.
        std::vector<std::string> calls = {"showSettings(6, " + cam + "); return false",
                                          "showSettings(2, " + cam + "); return false",
                                          "showSettings(3, " + cam + "); return false",
                                          "showSettings(4, " + cam + "); return false"};
        if (row.confirmations) {
            calls.push_back("showSettings(5, " + cam + "); return false");
        }
        calls.insert(calls.begin(), "showSettings(-1, \"null\"); return false");
        EXPECT_EQ(settingsCalls(page), calls);
        // Without a store there is no personal code to manage.
        EXPECT_NE(body.find("Personal code not created"), std::string::npos);
    }
}

TEST_F(SettingsScreensTest, ThePersonalCodeItemAsksTheStore) {
    gui.context().setUserWorkflow(std::make_shared<StoreWorkflow>(std::make_shared<VornCoreEnv>(std::make_shared<EmptyStore>(), nullptr)));
    VornCoreEngine::install();
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        VornCoreLocalFactorPort::ref.set(std::make_shared<PersonalCodeFactory>(exists));
        const PageDom page(gui.htmlSettings());
        const auto calls = settingsCalls(page);
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "showSettings(1, false); return false") != calls.end(), exists);
        EXPECT_EQ(page.bodyText().find("Personal code not created") != std::string::npos, !exists);
        EXPECT_NE(page.byId("settings-page-1"), nullptr) << "the page is written either way";
    }
    VornCoreLocalFactorPort::ref.set(nullptr);
    VornCoreRunEngine::ref.set(nullptr);
}

TEST_F(SettingsScreensTest, TheBackLinkCarriesTheCurrentPageEncoded) {
    EXPECT_EQ(settingsCalls(PageDom(gui.htmlSettings()))[0], "showSettings(-1, \"null\"); return false");
    gui.tabStrip().addTab(std::string("https://bank.example/a b?x=1&y='2'"));
    gui.setScreen(VornCommand::SETTINGS);
    EXPECT_EQ(settingsCalls(PageDom(gui.htmlSettings()))[0],
              "showSettings(-1, \"https%3A%2F%2Fbank.example%2Fa%20b%3Fx%3D1%26y%3D%272%27\"); return false");
}

TEST_F(SettingsScreensTest, TheNameFieldShowsTheStoredNameAsText) {
    const auto field = [this] { return PageDom(gui.htmlSettings()).byId("vorn-text-input")->attributes.at("value"); };
    const std::string unnamed = gui.text(&VornRes::get_vorn_not_named);
    EXPECT_EQ(field(), unnamed);
    gui.prefs().setAppName(std::string(""));
    EXPECT_EQ(field(), unnamed);
    gui.prefs().setAppName(std::string("Eve's phone' onfocus='callVorn(1)"));
    const PageDom page(gui.htmlSettings());
    EXPECT_EQ(page.byId("vorn-text-input")->attributes.at("value"), "Eve's phone' onfocus='callVorn(1)");
    EXPECT_EQ(page.byId("vorn-text-input")->attributes.count("onfocus"), 0u);
}

TEST_F(SettingsScreensTest, TheConfirmButtonStoresTheTypedName) {
    const PageDom page(gui.htmlSettings());
    std::optional<std::string> confirm;
    for (const auto* span : page.byTag("span")) {
        if (span->text == "Confirm") {
            confirm = span->attributes.at("onclick");
        }
    }
    ASSERT_TRUE(confirm.has_value());
    EXPECT_EQ(*confirm, "sendText();");
    gui.processControlUrl("http://vorndirective?textresult=Kitchen%20tablet");
    gui.context().shutdown();  // the name task has run
    EXPECT_EQ(gui.prefs().getAppName(), std::optional<std::string>("Kitchen tablet"));
    EXPECT_EQ(gui.settings().getName(), "Kitchen tablet");
}

TEST_F(SettingsScreensTest, TappingAChoiceStoresItAndTheNextPageShowsIt) {
    const auto tap = [this](const std::string& id) {
        const PageDom page(gui.htmlSettings());
        // The radio's enclosing choice carries the command.
        const auto* label = labelFor(page, id);
        EXPECT_NE(label, nullptr);
        for (const auto& element : page.elements()) {
            if (element.tag == "div" && element.attributes.count("onclick") &&
                element.text == label->text) {
                gui.processControlUrl(tapTarget(element));
                return;
            }
        }
        ADD_FAILURE() << "no choice " << id;
    };
    tap("set-lang-cz");
    EXPECT_EQ(gui.prefs().getLanguage(), "cz");
    EXPECT_EQ(checkedIds(PageDom(gui.htmlSettings()), "set-lang-en"), std::vector<std::string>{"set-lang-cz"});
    tap("set-lang-en");
    tap("set-confirm-2");
    EXPECT_EQ(gui.prefs().getSecurityLevel(), 2);
    EXPECT_EQ(gui.settings().getSecurtyLevel(), 2);
    EXPECT_EQ(checkedIds(PageDom(gui.htmlSettings()), "set-confirm"), std::vector<std::string>{"set-confirm-2"});
}

TEST_F(SettingsScreensTest, WrappersWithAndWithoutASettingsRecord) {
    // With a record.
    gui.settings().setColor("3");
    EXPECT_EQ(gui.prefs().getAppColor(), 2);
    EXPECT_EQ(gui.settings().getColor(), 2);
    const int refreshes = gui.refreshes();
    EXPECT_ANY_THROW(gui.settings().setColor("blue"));
    EXPECT_EQ(gui.settings().getColor(), 2);
    EXPECT_EQ(gui.refreshes(), refreshes) << "a failed colour refreshes nothing";
    gui.prefs().setLanguage("cz");
    EXPECT_EQ(gui.settings().getLanguageStr(), "CZ");
    gui.prefs().setLanguage("de");
    EXPECT_EQ(gui.settings().getLanguageStr(), "EN");
    gui.settings().setSoundAlertOn(true);
    EXPECT_FALSE(gui.settings().isSoundAlert());
    gui.settings().setOn(false);
    EXPECT_FALSE(gui.settings().isOn());
    EXPECT_FALSE(LoginProcessor::getVornStatus());
    gui.settings().setOn(true);
    EXPECT_TRUE(LoginProcessor::getVornStatus());

    // Without one: fixed answers, nothing stored, the switch still follows.
    gui.withPrefs = false;
    EXPECT_EQ(gui.settings().getLanguage(), "en");
    EXPECT_EQ(gui.settings().getLanguageStr(), "EN");
    EXPECT_EQ(gui.settings().getColor(), 0);
    EXPECT_EQ(gui.settings().getSecurtyLevel(), 0);
    EXPECT_TRUE(gui.settings().isOn());
    EXPECT_EQ(gui.settings().getName(), gui.text(&VornRes::get_vorn_not_named));
    const int before = gui.refreshes();
    EXPECT_NO_THROW(gui.settings().setColor("blue"));
    EXPECT_EQ(gui.refreshes(), before + 1);
    gui.settings().setName(std::string("ignored"));
    gui.settings().setOn(false);
    EXPECT_FALSE(LoginProcessor::getVornStatus());
    gui.settings().setOn(true);
    gui.withPrefs = true;
    EXPECT_EQ(gui.prefs().getAppName(), std::nullopt);
    EXPECT_EQ(gui.prefs().getAppColor(), 2);
}

TEST_F(SettingsScreensTest, LevelAndVisibilityTexts) {
    struct Row {
        std::int32_t value;
        std::optional<std::string> (VornRes::*level)() const;
        std::optional<std::string> (VornRes::*visibility)() const;
    };
    const std::vector<Row> rows = {
        {-1, &VornRes::get_notification_long_lev_1, &VornRes::get_menu_hidden},
        {0, &VornRes::get_notification_long_lev_1, &VornRes::get_menu_hidden},
        {1, &VornRes::get_notification_long_lev_2, &VornRes::get_menu_visible},
        {2, &VornRes::get_notification_long_lev_3, &VornRes::get_menu_visible},
        {7, &VornRes::get_notification_long_lev_1, &VornRes::get_menu_visible},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(gui.settings().getSecurityLevelStr(row.value), gui.text(row.level));
        EXPECT_EQ(gui.settings().getVisibilityStr(row.value), gui.text(row.visibility));
    }
    EXPECT_NE(gui.text(&VornRes::get_notification_long_lev_1), gui.text(&VornRes::get_notification_long_lev_2));
}

TEST_F(SettingsScreensTest, AnAcceptedCertificateCountsWhileTheShownPageHasIt) {
    const Bytes accepted = {0x30, 0x03, 0x02, 0x01, 0x07};
    const Bytes other = {0x30, 0x03, 0x02, 0x01, 0x08};
    gui.browserCertificate = accepted;
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://shop.example/a"))) << "no entry for the host";
    gui.contentAddresses().addAuthCertificate(std::string("https://shop.example/login"), Base64::encode(accepted));
    gui.contentAddresses().addAuthCertificate(std::nullopt, Base64::encode(other));
    gui.contentAddresses().addAuthCertificate(std::string("https://none.example/"), std::nullopt);
    struct Row {
        const char* name;
        std::optional<std::string> url;
        OptBytes shown;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {"same host, same certificate", std::string("http://shop.example/other/page"), accepted, true},
        {"another certificate now", std::string("https://shop.example/"), other, false},
        {"no certificate reported", std::string("https://shop.example/"), std::nullopt, false},
        {"a host that begins alike", std::string("https://shop.example.evil.net/"), accepted, false},
        {"nothing recorded without a certificate", std::string("https://none.example/"), accepted, false},
        {"no address", std::nullopt, accepted, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gui.browserCertificate = row.shown;
        EXPECT_EQ(gui.contentAddresses().isAuthCertificate(row.url), row.accepted);
    }
    gui.browserCertificate = accepted;
    gui.contentAddresses().removeAuthCertificate(std::string("https://shop.example/x"));
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://shop.example/")));
}

// The sound item opens a page whose switch shows the stored switch (not
// isSound(), which answers false by design); a tap on it flips the stored
// one and the page the program writes next shows that.
TEST_F(SettingsScreensTest, TheSoundSwitchShowsTheStoredSwitchAndATapFlipsIt) {
    const auto checked = [this] {
        const PageDom page(gui.htmlSettings());
        const auto* input = page.byId("set-sound");
        EXPECT_NE(input, nullptr);
        return input != nullptr && input->attributes.count("checked") == 1;
    };
    struct Row {
        bool stored;
    };
    for (const Row row : {Row{true}, Row{false}}) {
        SCOPED_TRACE(row.stored);
        gui.prefs().setSound(row.stored);
        EXPECT_EQ(checked(), row.stored);
        EXPECT_FALSE(gui.prefs().isSound());
    }
    const PageDom page(gui.htmlSettings());
    ASSERT_NE(page.byId("set-sound"), nullptr);
    EXPECT_EQ(page.byId("set-sound")->attributes.at("type"), "checkbox");
    EXPECT_EQ(tapTarget(*page.byId("set-sound")), "http://vorndirective?command=SOUND_SWITCH");
    ASSERT_NE(labelFor(page, "set-sound"), nullptr);
    EXPECT_EQ(labelFor(page, "set-sound")->text, gui.text(&VornRes::get_vorn_sound));
    EXPECT_EQ(gui.processControlUrl("http://vorndirective?command=SOUND_SWITCH").getActionType(),
              WebGuiActionType::NTD);
    EXPECT_TRUE(gui.prefs().isSoundSwitch());
    EXPECT_TRUE(checked());
    (void)gui.processControlUrl("http://vorndirective?command=SOUND_SWITCH");
    EXPECT_FALSE(gui.prefs().isSoundSwitch());
    EXPECT_FALSE(checked());
}

// The scan entry says how this device scans: a phone points its camera, a
// desktop reads a picture (a file or the clipboard), in each language.
TEST_F(SettingsScreensTest, TheScanEntrySaysHowThisDeviceScans) {
    struct Row {
        const char* language;
        bool phone;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"en", false, "Scan a QR code from a picture"},
        {"cz", false, "Naskenovat QR kód z obrázku"},
        {"sk", false, "Naskenovať QR kód z obrázka"},
        {"en", true, "Point the camera at the QR code"},
    };
    gui.camera = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.language) + (row.phone ? ", phone" : ", desktop"));
        gui.phone = row.phone;
        gui.context().getVornRes()->setLang(row.language);
        const PageDom page(gui.htmlSettings());
        std::vector<std::string> entries;
        for (const auto* a : page.byTag("a")) {
            if (tapTarget(*a) == "http://vorndirective?command=SCAN") {
                entries.push_back(a->text);
            }
        }
        EXPECT_EQ(entries, std::vector<std::string>{row.text});
    }
}

TEST_F(SettingsScreensTest, Golden) {
    gui.camera = true;
    gui.prefs().setLanguage("cz");
    gui.prefs().setSecurityLevel(1);
    gui.prefs().setAppName(std::string("Phone"));
    test::expectGolden("settings.html", gui.htmlSettings());
}

// The settings over the headless host: the menu button opens them, the name
// typed there is kept, and the way back leaves for the main screen.
class SettingsFlowTest : public test::ScreensFixture {};

TEST_F(SettingsFlowTest, TheMenuOpensTheSettingsWhereTheNameIsChanged) {
    user.mark();
    gui->screens().setScreen(VornCommand::MAIN);
    gui->refreshResources();
    ASSERT_TRUE(user.waitForId("vorn-search"));
    user.mark();
    user.tapUrl("http://vorndirective?command=SETTINGS");
    ASSERT_TRUE(user.waitForId("settings-page-2"));
    EXPECT_EQ(user.attribute("vorn-text-input", "value"), res(&VornRes::get_vorn_not_named));
    user.mark();
    user.sendText("Living room");
    ASSERT_TRUE(user.waitForId("settings-page-2"));
    gui->screens().context().shutdown();  // the name task has run
    EXPECT_EQ(gui->getPrefsRecord()->getAppName(), std::optional<std::string>("Living room"));
    // No page in the tab: the way back is the main screen.
    user.mark();
    user.tapUrl("http://vorndirective?command=MAIN");
    ASSERT_TRUE(user.waitForId("main-normal"));
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::MAIN);
}


// ---- the group built alone over the fakes and its real peers

class SettingsScreensAlone : public ::testing::Test {
protected:
    SettingsScreensAlone() {
        screens.binding.prefs = prefs;
        screens.context.setPersistence(tables);
    }
    test::AloneScreens screens;
    std::shared_ptr<Prefs> prefs = std::make_shared<Prefs>();
    std::shared_ptr<test::FakeTables> tables = std::make_shared<test::FakeTables>();
    SettingsScreens settings{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.runPages()};
};

TEST_F(SettingsScreensAlone, TheNameConfirmStoresTheTextTheDeskWasAnswered) {
    const std::string page = settings.htmlSettings();
    EXPECT_EQ(screens.flow.buttonRenewals, 1) << "the page renews the buttons before it registers its own";
    const auto confirm = screens.context.getButton(1);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(confirm->getAction());
    EXPECT_NE(page.find(confirm->html()), std::string::npos);

    screens.dialogs().setAnswerStr(std::string("Desk PC"));
    confirm->getAction()();
    EXPECT_EQ(prefs->getAppName(), std::optional<std::string>("Desk PC"));
    EXPECT_EQ(settings.getName(), "Desk PC");
}

TEST_F(SettingsScreensAlone, TheSetUpStepOfTheFlowDecidesTheDevicesAndTheConnectEntries) {
    const std::string devices = screens.res(&VornRes::get_devices);
    const std::string connect = "Connect to existing Vorn";
    struct Row {
        std::optional<std::string> home;
        std::int32_t step;
        bool devicesShown;
        bool connectShown;
    };
    const Row rows[] = {
        {std::nullopt, 2, false, false}, {std::string("home.example"), 0, false, false},
        {std::string("home.example"), 1, false, true}, {std::string("home.example"), 2, true, false},
    };
    for (const auto& row : rows) {
        screens.binding.homeAddress = row.home;
        screens.flow.step = row.step;
        const std::string page = settings.htmlSettings();
        const std::string label = row.home.value_or("<no home>") + " step " + std::to_string(row.step);
        EXPECT_EQ(page.find(">" + devices + "<") != std::string::npos, row.devicesShown) << label;
        EXPECT_EQ(page.find(connect) != std::string::npos, row.connectShown) << label;
    }
}

TEST_F(SettingsScreensAlone, AOneTimePasswordWithoutALoginProcessorEndsOnTheResultPageOfASettingsTask) {
    settings.runOneTimePassword("https://sp.example");
    EXPECT_EQ(screens.flow.screens, std::vector<VornCommand>{VornCommand::FINISH});
    EXPECT_EQ(screens.runPages().getRunOrigin(), VornCommand::SETTINGS) << "Done leads back to the settings";
    EXPECT_GE(screens.binding.refreshes, 1);
}

TEST_F(SettingsScreensAlone, ANewLevelGoesToTheRecordAndTheProvidersToTheSyncServer) {
    screens.binding.homeAddress = std::string("home.example");
    settings.setSecurityLevel(3);
    EXPECT_EQ(prefs->getSecurityLevel(), 3);
    EXPECT_EQ(tables->providerStores, std::vector<std::string>{"home.example"});

    screens.binding.prefs = nullptr;  // without a record nothing is stored or handed on
    settings.setSecurityLevel(1);
    EXPECT_EQ(prefs->getSecurityLevel(), 3);
    EXPECT_EQ(tables->providerStores.size(), 1U);
    EXPECT_EQ(settings.getSecurtyLevel(), 0);
}

}  // namespace
}  // namespace vorn
