/*
 * Checks whether a site's certificate is the one a server command expects, and whether stored
 * login values may be filled in by the command's script. Values are asked for, written to the
 * store as one variable, put into the script and cached there with an end time; visiting a
 * matching page runs the cached script or reads the store again. A failed certificate check keeps
 * scripts from running on that page. The tests go through the whole gui first, then through the
 * values group built over fakes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "screens/AloneScreens.h"
#include "screens/ValuesGui.h"
#include "core/ports/VornCoreSystemIO.h"
#include "foundation/text/Base64.h"
#include "foundation/records/MappingUtils.h"
#include "foundation/records/Serializer.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/commands/ServerVars.h"
#include "gui/screens/ProviderValues.h"
#include "gui/tabs/TabControl.h"

namespace vorn {
namespace {

using test::ValuesGui;

ServerMethod method(CommandType type, std::string url, std::optional<std::string> script = std::nullopt) {
    ServerMethod m;
    m.setType(type);
    m.setUrl(std::move(url));
    m.setScript(std::move(script));
    return m;
}

// The two differ in the last byte alone, so a check that compared only the beginning would take
// one for the other.
const Bytes SERVER_DER = {0x30, 0x82, 0x01, 0x0a, 0x02, 0x01, 0x07};
const Bytes OTHER_DER = {0x30, 0x82, 0x01, 0x0a, 0x02, 0x01, 0x08};

// ---- site certificates

TEST(SiteCertificateTest, TheFirstMatchingMethodDecides) {
    struct Row {
        const char* name;
        std::string methodUrl;
        CommandType type;
        std::optional<std::string> expected;
        OptBytes page;
        bool disabled;
        std::string pageUrl;
        bool passes;
        bool recorded;
    };
    const std::string good = Base64::encode(SERVER_DER);
    // A page passes either because the certificate matched, which is also recorded, or because no
    // method asks for one there. Host and port have to match exactly and the path by whole
    // segments and letter case: /app doesn't cover /app-other, and /Login isn't /login. The rows
    // that pass with OTHER_DER are therefore pages that weren't checked at all.
    const std::vector<Row> rows = {
        {"match recorded", "https://bank.example/login", CommandType::VALIDATE, good, SERVER_DER, false,
         "https://bank.example/login/step", true, true},
        {"enforce alike", "https://bank.example/", CommandType::ENFORCE, good, SERVER_DER, false,
         "https://bank.example/x", true, true},
        {"no certificate asked", "https://bank.example/", CommandType::VALIDATE, std::nullopt, OTHER_DER, false,
         "https://bank.example/x", true, false},
        {"mismatch", "https://bank.example/", CommandType::VALIDATE, good, OTHER_DER, false,
         "https://bank.example/x", false, false},
        {"no page certificate", "https://bank.example/", CommandType::VALIDATE, good, std::nullopt, false,
         "https://bank.example/x", false, false},
        {"Base64 text must be exact", "https://bank.example/", CommandType::VALIDATE, good + "\n", SERVER_DER, false,
         "https://bank.example/x", false, false},
        {"path letter case", "https://bank.example/Login", CommandType::VALIDATE, good, OTHER_DER, false,
         "https://bank.example/login", true, false},
        {"another host that begins alike", "https://bank.example", CommandType::VALIDATE, good, OTHER_DER, false,
         "https://bank.example.evil.net/", true, false},
        {"another port", "https://bank.example/", CommandType::VALIDATE, good, OTHER_DER, false,
         "https://bank.example:8443/", true, false},
        {"path boundary", "https://bank.example/app", CommandType::VALIDATE, good, OTHER_DER, false,
         "https://bank.example/app-other", true, false},
        {"disabled command", "https://bank.example/", CommandType::VALIDATE, good, OTHER_DER, true,
         "https://bank.example/x", true, false},
        {"other method type", "https://bank.example/", CommandType::SCRIPT, good, OTHER_DER, false,
         "https://bank.example/x", true, false},
    };
    for (const Row& row : rows) {
        ValuesGui gui;
        const auto command = gui.add("bank", {method(row.type, row.methodUrl)});
        command->setCertificate(row.expected);
        command->setDisabled(row.disabled);
        gui.pageCertificate = row.page;
        gui.setScreen(VornCommand::BROWSER);
        EXPECT_EQ(gui.contentAddresses().checkSiteCertificate(row.pageUrl), row.passes) << row.name;
        EXPECT_EQ(gui.contentAddresses().isAuthCertificate(row.pageUrl), row.recorded) << row.name;
        // A failed check clears the content cache and shows one error; a page that passes causes
        // neither.
        EXPECT_EQ(gui.cacheClears, row.passes ? 0 : 1) << row.name;
        EXPECT_EQ(gui.errors.size(), row.passes ? 0u : 1u) << row.name;
        // The count of checks under way goes back to 0 on both outcomes; left at 1 it would make
        // the next check of a guarded page answer false.
        EXPECT_EQ(gui.contentAddresses().checkingCertificate().load(), 0) << row.name;
    }
}

TEST(SiteCertificateTest, AMismatchShowsAuthThenTheErrorThenMain) {
    ValuesGui gui;
    gui.context().setVornRes(nullptr);
    const auto command = gui.add("bank", {method(CommandType::VALIDATE, "https://bank.example/")});
    command->setCertificate(Base64::encode(SERVER_DER));
    gui.pageCertificate = OTHER_DER;
    gui.setScreen(VornCommand::BROWSER);
    gui.context().setDisplayMode(gui, DisplayMode::BROWSER);
    EXPECT_FALSE(gui.contentAddresses().checkSiteCertificate(std::string("https://bank.example/a")));
    // Noted while the error was up, when AUTH had already replaced the browser; MAIN follows after
    // it.
    EXPECT_EQ(gui.screenDuringError, VornCommand::AUTH);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::DEFAULT);
}

TEST(SiteCertificateTest, FirstOfTwoMatchingCommandsIsChecked) {
    ValuesGui gui;
    gui.add("one", {method(CommandType::VALIDATE, "https://bank.example/")})->setCertificate(Base64::encode(SERVER_DER));
    gui.add("two", {method(CommandType::VALIDATE, "https://bank.example/")})->setCertificate(Base64::encode(OTHER_DER));
    // The page carries the first command's certificate. Were the second command consulted too, its
    // different certificate would fail the page.
    gui.pageCertificate = SERVER_DER;
    EXPECT_TRUE(gui.contentAddresses().checkSiteCertificate(std::string("https://bank.example/")));
    std::lock_guard lock(gui.context().guiMutex());
    // The key is the host alone, without scheme or path, and the value is the Base64 text. The map
    // is read under the gui's mutex.
    EXPECT_EQ(gui.contentAddresses().authCertificates().at("bank.example"), Base64::encode(SERVER_DER));
}

TEST(SiteCertificateTest, AChecksWhileOneIsPendingAnswerFalseAtOnce) {
    ValuesGui gui;
    gui.add("bank", {method(CommandType::VALIDATE, "https://bank.example/")})
        ->setCertificate(Base64::encode(SERVER_DER));
    gui.pageCertificate = SERVER_DER;
    // Plays a check that hasn't finished. The false answer then comes without an error or a
    // record, so false doesn't always mean a mismatch.
    gui.contentAddresses().checkingCertificate().store(1);
    EXPECT_FALSE(gui.contentAddresses().checkSiteCertificate(std::string("https://bank.example/")));
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://bank.example/")));
    EXPECT_TRUE(gui.errors.empty());
    EXPECT_TRUE(gui.contentAddresses().checkSiteCertificate(std::string("https://elsewhere.example/")));  // nothing to check there
}

TEST(SiteCertificateTest, NothingRunsOnAPageWhoseCheckFailed) {
    ValuesGui gui;
    const std::string page = "https://bank.example/login";
    gui.add("bank", {method(CommandType::VALIDATE, "https://bank.example/"),
                     method(CommandType::SCRIPT, "https://bank.example/", std::string("fill();"))})
        ->setCertificate(Base64::encode(SERVER_DER));
    gui.contentUrl = page;
    gui.pageCertificate = OTHER_DER;
    EXPECT_FALSE(gui.contentAddresses().checkSiteCertificate(page));
    // The script's address matches and it needs no values, so only the failed check before can
    // hold it back.
    gui.contentAddresses().checkServerCommands(page);
    EXPECT_TRUE(gui.scripts.empty());

    // The right certificate on the next load lets it run again.
    gui.pageCertificate = SERVER_DER;
    EXPECT_TRUE(gui.contentAddresses().checkSiteCertificate(page));
    gui.contentAddresses().checkServerCommands(page);
    EXPECT_EQ(gui.scripts, (std::vector<std::string>{"fill();"}));
}

// ---- provider values

// A login's two values, asked with their texts.
ServerVars loginVariables() {
    // The order matters to the tests: answers are given as login, then password, and index 1 is
    // the password.
    ServerVars variables;
    for (const char* name : {"login", "password"}) {
        ServerVar variable;
        variable.setName(std::string(name));
        variable.setText(std::string("the ") + name);
        variables.getList().push_back(variable);
    }
    return variables;
}

std::shared_ptr<ServerCommand> loginCommand(ValuesGui& gui, CommandType type = CommandType::LOGIN) {
    // The script has three kinds of place: {login} in single quotes, {password} in double quotes
    // and a bare {login}. A quoted place gives up its quotes for those of the value put in, so
    // '{login}' becomes "alice".
    const auto command =
        gui.add("shop", {method(type, "https://shop.example/login",
                                std::string("document.getElementById('u').value='{login}';"
                                            "document.getElementById('p').value=\"{password}\";go({login});"))});
    command->setVariables(loginVariables());
    command->setSecurity(2);
    return command;
}

std::shared_ptr<VornServiceRecord> service(const std::string& name) {
    // Only the name is set: it is what the values group finds the command by.
    auto record = std::make_shared<VornServiceRecord>();
    record->setName(name);
    return record;
}

TEST(ProviderValuesTest, StoringAsksEachValueAndWritesOneVariable) {
    ValuesGui gui;
    const auto command = loginCommand(gui);
    gui.answers = {std::string("alice"), std::string("s3cret")};
    // true asks for consent first, which makes the one question; the two prompts are the values,
    // answered in the order of the variables.
    const auto written = gui.values().storeProviderValues(service("shop"), true);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 1u);
    EXPECT_EQ(gui.questions.size(), 1u);
    EXPECT_EQ(gui.prompts.size(), 2u);
    const VornCoreBrowserVariable& variable = written->front();
    EXPECT_EQ(variable.getVariableName(), std::optional<std::string>("shop"));
    EXPECT_EQ(MappingUtils::asString(variable.getVariableScope()), std::optional<std::string>("sp"));
    EXPECT_EQ(variable.getVerificationLevel(), BrowserVariableVerificationLevel::create(2));
    const auto values = Serializer::deserialize<ServerVars>(variable.getVariableValue().value_or(""));
    ASSERT_EQ(values.getList().size(), 2u);
    EXPECT_EQ(values.getList()[1].getValue(), std::optional<std::string>("s3cret"));
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::FINISH);
    // After a good write the service is in the tables, and the script already holds the values
    // without a read of the store.
    EXPECT_NE(gui.tables().getServiceBySpId("shop"), nullptr);
    EXPECT_TRUE(command->getMethods()->getList()[0].getCachedScript().has_value());
}

TEST(ProviderValuesTest, NothingIsWrittenWithoutEveryValueOrConsent) {
    {
        ValuesGui gui;
        loginCommand(gui);
        // An empty answer counts as missing, and the value typed before it is dropped as well.
        gui.answers = {std::string("alice"), std::string("")};
        EXPECT_EQ(gui.values().storeProviderValues(service("shop"), false), std::nullopt);
        EXPECT_TRUE(gui.written.empty());
        EXPECT_TRUE(gui.questions.empty());
    }
    {
        ValuesGui gui;
        loginCommand(gui);
        // Consent comes before the first prompt, so a refusal leaves no value typed in vain, and
        // the browser is shown again.
        gui.consent = false;
        EXPECT_EQ(gui.values().storeProviderValues(service("shop"), true), std::nullopt);
        EXPECT_TRUE(gui.prompts.empty());
        EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    }
    {
        ValuesGui gui;
        gui.add("shop", {method(CommandType::LOGIN, "https://shop.example/")});
        EXPECT_EQ(gui.values().storeProviderValues(service("shop"), false), std::nullopt);
        EXPECT_TRUE(gui.prompts.empty());
    }
    {
        ValuesGui gui;
        loginCommand(gui);
        // The write fails: the list is still returned and FINISH shown, but the service doesn't
        // enter the tables. A returned list alone therefore doesn't tell that the store took it.
        gui.writeCode = VornReturnCode::VORN_RC_UNKNOWN;
        gui.answers = {std::string("a"), std::string("b")};
        const auto written = gui.values().storeProviderValues(service("shop"), false);
        ASSERT_TRUE(written);
        EXPECT_EQ(gui.context().getScreenType(), VornCommand::FINISH);
        EXPECT_EQ(gui.tables().getServiceBySpId("shop"), nullptr);
    }
}

// The value of one `.value=` assignment of the script, read back as JavaScript would.
std::string assigned(const std::string& script, const std::string& id) {
    const std::string marker = "document.getElementById('" + id + "').value=";
    const std::size_t at = script.find(marker);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_NE(at, std::string::npos) << script;
    const std::size_t from = at + marker.size();
    const std::size_t end = script.find(';', from);
    return nlohmann::json::parse(script.substr(from, end - from)).get<std::string>();
}

TEST(ProviderValuesTest, HostileValuesArriveIntact) {
    ValuesGui gui;
    const auto command = loginCommand(gui);
    // Holds what could end a literal or a script element too early: both quotes, a backslash, a
    // closing script tag and a newline.
    const std::string hostile = "it's a \"quote\", a back\\slash, </script><script>alert(1)</script> & \n\xE2\x80\xA8 end";
    gui.answers = {std::string("o'hara"), hostile};
    ASSERT_TRUE(gui.values().storeProviderValues(service("shop"), false));
    const auto& script = command->getMethods()->getList()[0].getCachedScript();
    ASSERT_TRUE(script);
    // An HTML parser ends a script element at this text even inside a JavaScript string, so it
    // must not appear unescaped.
    EXPECT_EQ(script->find("</script"), std::string::npos) << *script;
    EXPECT_EQ(assigned(*script, "u"), "o'hara");
    EXPECT_EQ(assigned(*script, "p"), hostile);
    EXPECT_NE(script->find("go(\"o\\u0027hara\");"), std::string::npos) << *script;
}

TEST(ProviderValuesTest, CachingPutsValuesInEveryPlaceAndStopsAtAMethodWithoutScript) {
    ValuesGui gui;
    const auto command = gui.add("shop", {method(CommandType::SCRIPT, "https://a/", std::string("f('{x}','{x}',{y},'{z}')")),
                                          method(CommandType::SCRIPT, "https://a/", std::nullopt),
                                          method(CommandType::SCRIPT, "https://a/", std::string("g('{x}')"))});
    ServerVars stored;
    ServerVar x;
    x.setName(std::string("x"));
    x.setValue(std::string("1"));
    ServerVar y = x;
    y.setName(std::string("y"));
    y.setValue(std::string("2"));
    stored.getList() = {x, y};
    VornCoreBrowserVariable variable;
    variable.setVariableValue(Serializer::serialize(stored));
    gui.values().cacheValues(*command, std::vector<VornCoreBrowserVariable>{variable});
    const auto& methods = command->getMethods()->getList();
    // Both places of x become "1", quotes included, and the bare y becomes "2". z has no stored
    // value, so '{z}' stays with its quotes.
    EXPECT_EQ(methods[0].getCachedScript(), std::optional<std::string>("f(\"1\",\"1\",\"2\",'{z}')"));
    // The time kept is the end of validity, the clock's now plus the caching period, not the
    // moment of caching.
    EXPECT_EQ(methods[0].getCachedScriptTime(), gui.clock->millis + ServerMethod::CACHED_SCRIPT_MILLIS);
    // Left empty although it uses x: caching ended at the second method, which has no script.
    EXPECT_EQ(methods[2].getCachedScript(), std::nullopt);

    gui.values().cleanCachedValues(*service("shop"));
    EXPECT_EQ(methods[0].getCachedScript(), std::nullopt);
    EXPECT_EQ(methods[0].getCachedScriptTime(), 0);
}

TEST(ProviderValuesTest, ReadingAsksForLoginsAndRunsOnTheMatchedPage) {
    ValuesGui gui;
    gui.tabs->addTab(std::optional<std::string>("https://shop.example/login"));
    gui.contentUrl = "https://shop.example/login";
    const auto command = loginCommand(gui);
    gui.answers = {std::string("alice"), std::string("pw")};
    ASSERT_TRUE(gui.values().storeProviderValues(service("shop"), false));
    // Storing has already cached the filled script; without this clearing it would run and the
    // store would not be read.
    gui.values().cleanCachedValues(*service("shop"));
    gui.questions.clear();

    // Stored under the command's name, read back under it (not the display name).
    gui.contentAddresses().checkServerCommands(gui.contentUrl);
    EXPECT_EQ(gui.asked.front(), "sp/shop");
    EXPECT_EQ(gui.questions.size(), 1u);
    ASSERT_EQ(gui.scripts.size(), 1u);
    EXPECT_EQ(assigned(gui.scripts[0], "u"), "alice");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    EXPECT_EQ(gui.values().readingValues().load(), 0);

    // Within the hour the cached script runs without a question or a read.
    gui.clock->millis += 60'000;
    // One minute has passed since the read, so the end time kept with the script still lies ahead.
    gui.contentAddresses().checkServerCommands(gui.contentUrl);
    EXPECT_EQ(gui.questions.size(), 1u);
    EXPECT_EQ(gui.reads, 1);
    EXPECT_EQ(gui.scripts.size(), 2u);

    // After it, the question again.
    gui.clock->millis += ServerMethod::CACHED_SCRIPT_MILLIS;
    // The end was set when the values were read, and the clock has since moved by the full period
    // plus the minute above, so it is one minute past it.
    gui.contentAddresses().checkServerCommands(gui.contentUrl);
    EXPECT_EQ(gui.questions.size(), 2u);
    EXPECT_EQ(gui.reads, 2);

    // Refused: no script, the browser again.
    gui.values().cleanCachedValues(*service("shop"));
    gui.consent = false;
    gui.contentAddresses().checkServerCommands(gui.contentUrl);
    // The three are the first read, the cached run and the read after the end; the refusal adds
    // none.
    EXPECT_EQ(gui.scripts.size(), 3u);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
}

TEST(ProviderValuesTest, ServerLoginNeedsNoConsentAndACachedScriptWithoutTimeIsNotUsed) {
    ValuesGui gui;
    gui.contentUrl = "https://shop.example/login";
    const auto command = loginCommand(gui, CommandType::SERVER_LOGIN);
    gui.answers = {std::string("alice"), std::string("pw")};
    ASSERT_TRUE(gui.values().storeProviderValues(service("shop"), false));
    auto& first = command->getMethods()->getList()[0];
    // A cached text with time 0 counts as expired, so the store is read and this script doesn't
    // run.
    first.setCachedScript(std::string("stale();"));
    first.setCachedScriptTime(0);
    gui.contentAddresses().checkServerCommands(gui.contentUrl);
    EXPECT_TRUE(gui.questions.empty());
    ASSERT_EQ(gui.scripts.size(), 1u);
    EXPECT_EQ(assigned(gui.scripts[0], "u"), "alice");
}

TEST(ProviderValuesTest, AFailedReadWarnsAndShowsMain) {
    ValuesGui gui;
    gui.contentUrl = "https://shop.example/login";
    loginCommand(gui, CommandType::SERVER_LOGIN);
    gui.store["sp/shop"] = "x";
    gui.failRead = true;
    gui.contentAddresses().checkServerCommands(gui.contentUrl);
    EXPECT_EQ(gui.errors.size(), 1u);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    EXPECT_TRUE(gui.scripts.empty());
    EXPECT_EQ(gui.values().readingValues().load(), 0);
}

TEST(ProviderValuesTest, ValuesRunOnlyInTheTabAndOnThePageTheyWereMatchedFor) {
    ValuesGui gui;
    const std::string page = "https://shop.example/login";
    const auto first = gui.tabs->addTab(std::optional<std::string>(page));
    gui.contentUrl = page;
    const auto command = loginCommand(gui, CommandType::SERVER_LOGIN);
    gui.answers = {std::string("alice"), std::string("pw")};
    ASSERT_TRUE(gui.values().storeProviderValues(service("shop"), false));
    // Points at the method but shares ownership of the command, so the command lives as long as
    // this pointer. The list must not grow meanwhile, as that could move the method.
    const auto method = std::shared_ptr<ServerMethod>(command, &command->getMethods()->getList()[0]);
    // Tasks now wait for runTasks, which leaves room to move the view between the request and the
    // run.
    gui.deferTasks = true;

    // The view went to another page before the task ran.
    gui.values().readProviderValues(command, method);
    // Moved after the request: the page the values were asked for is no longer the one shown when
    // the task runs, so the script is dropped.
    gui.contentUrl = "https://evil.example/";
    gui.runTasks();
    EXPECT_TRUE(gui.scripts.empty());

    // The same address, but in another tab.
    gui.contentUrl = page;
    gui.values().readProviderValues(command, method);
    // The new tab becomes the current one; its equal address isn't enough.
    gui.tabs->addTab(std::optional<std::string>(page));
    gui.runTasks();
    EXPECT_TRUE(gui.scripts.empty());

    // Still the tab and the page it was matched for.
    gui.values().readProviderValues(command, method);
    // Asked for anew, this time from the second tab, which is still current when the task runs.
    gui.runTasks();
    EXPECT_EQ(gui.scripts.size(), 1u);
    (void)first;
}


// ---- the group built alone over the fakes and its real peers

class ProviderValuesAlone : public ::testing::Test {
protected:
    ProviderValuesAlone() {
        // Name, display name and spid all differ, so a check can tell which one was used: the
        // store's key is made of spid and name, while the consent shows the display name.
        command->setName(std::string("shop"));
        command->setDisplayName(std::string("Shown shop"));
        command->setSpid(std::string("sp"));
        ServerMethods methods;
        methods.getList() = {method(CommandType::LOGIN, "https://shop.example/login",
                                    std::string("fill('{login}', \"{password}\");"))};
        command->setMethods(std::move(methods));
        command->setVariables(loginVariables());
        screens.flow.commands->insertOrUpdate(command);
        screens.tabs->addTab(std::optional<std::string>("https://shop.example/login"));
        screens.binding.contentUrl = "https://shop.example/login";
    }
    // Values stored for the command as the store keeps them.
    void storeValues(const std::string& login, const std::string& password) {
        // A copy, so the command's own variables stay without values. Index 0 is login and 1 is
        // password, as loginVariables lists them. In this method the local hides the fixture's
        // member of the same name.
        ServerVars values = *command->getVariables();
        values.getList()[0].setValue(login);
        values.getList()[1].setValue(password);
        VornCoreBrowserVariable variable;
        variable.setVariableName(std::string("shop"));
        variable.setVariableValue(Serializer::serialize(values));
        screens.flow.variables["sp/shop"] = {variable};
    }
    std::shared_ptr<ServerMethod> loginMethod() {
        return std::shared_ptr<ServerMethod>(command, &command->getMethods()->getList()[0]);
    }
    test::AloneScreens screens;
    std::shared_ptr<ServerCommand> command = std::make_shared<ServerCommand>();
    // Declared after screens, which its initialiser uses. The constructor's body runs once all
    // members exist, so the command is filled in only after this group was built.
    ProviderValues values{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.tabStrip()};
};

TEST_F(ProviderValuesAlone, StoringAsksTheDeskForConsentAndEachValueAndWritesThroughTheFlow) {
    // Each answer is a button and a text: 1 agrees to the consent, the next two confirm a typed
    // value.
    screens.answers = {{1, std::nullopt}, {1, std::string("alice")}, {1, std::string("s3cret")}};
    const auto written = values.storeProviderValues(service("shop"), true);
    ASSERT_TRUE(written);
    ASSERT_EQ(screens.asked.size(), 3u) << "the consent, then one dialog per value";
    EXPECT_NE(screens.asked[0].find("Shown shop"), std::string::npos);
    EXPECT_EQ(screens.asked[1].find("type='password'"), std::string::npos);
    EXPECT_NE(screens.asked[2].find("type='password'"), std::string::npos) << "a password is typed unseen";
    ASSERT_EQ(screens.flow.writes.size(), 1u);
    ASSERT_EQ(screens.flow.writes[0].size(), 1u);
    EXPECT_EQ(screens.flow.writes[0][0].getVariableName(), std::optional<std::string>("shop"));
    const auto stored = Serializer::deserialize<ServerVars>(screens.flow.writes[0][0].getVariableValue().value_or(""));
    EXPECT_EQ(stored.getList()[1].getValue(), std::optional<std::string>("s3cret"));
    EXPECT_EQ(screens.flow.screens.back(), VornCommand::FINISH);
}

TEST_F(ProviderValuesAlone, ADeclinedConsentOrAMissingValueWritesNothing) {
    struct Row {
        const char* name;
        std::deque<test::AloneScreens::Answer> answers;
        std::size_t asked;
    };
    // The last row has no answer left for its second dialog, which then closes without one; that
    // is why 2 dialogs are counted there and not 3.
    const std::vector<Row> rows = {
        {"declined", {{0, std::nullopt}}, 1u},
        {"second value left out", {{1, std::nullopt}, {1, std::string("alice")}, {1, std::string()}}, 3u},
        {"closed from outside", {{1, std::nullopt}}, 2u},
    };
    for (const auto& row : rows) {
        // Dialogs and answers start anew for each row, while the writes add up over all of them,
        // so a write in an early row would fail the later ones too.
        screens.asked.clear();
        screens.answers = row.answers;
        values.storeProviderValues(service("shop"), true);
        EXPECT_EQ(screens.asked.size(), row.asked) << row.name;
        EXPECT_TRUE(screens.flow.writes.empty()) << row.name;
    }
}

TEST_F(ProviderValuesAlone, ReadValuesRunInTheContentViewOnlyWhileThePageAndTabStillMatch) {
    struct Row {
        bool consent;
        bool mayRun;
        bool runs;
    };
    // The last row agrees and has the values, yet the flow says that the script may no longer run
    // on the page and tab.
    for (const Row row : {Row{true, true, true}, Row{false, true, false}, Row{true, false, false}}) {
        storeValues("alice", "pw");
        // Dropped so that a script cached by the row before can't take the place of a read.
        command->getMethods()->getList()[0].setCachedScript(std::nullopt);
        screens.binding.scripts.clear();
        screens.flow.scriptsMayRun = row.mayRun;
        screens.answers = {{row.consent ? 1 : 0, std::nullopt}};
        values.readProviderValues(command, loginMethod());
        const std::string label = std::string(row.consent ? "consent" : "declined") + (row.mayRun ? "" : ", moved on");
        ASSERT_EQ(screens.binding.scripts.size(), row.runs ? 1u : 0u) << label;
        if (row.runs) {
            // Both places lose their own quotes to those of the value, so single and double quotes
            // in the template give the same result.
            EXPECT_EQ(screens.binding.scripts[0], "fill(\"alice\", \"pw\");") << label;
        }
        EXPECT_EQ(values.readingValues().load(), 0) << label;
    }
}

}  // namespace
}  // namespace vorn
