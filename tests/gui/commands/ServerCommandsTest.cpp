#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/VornCoreSystemIO.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"
#include "gui/commands/CssSet.h"
#include "gui/commands/ServerCommand.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethod.h"
#include "gui/commands/ServerMethods.h"
#include "gui/commands/ServerVars.h"

namespace vorn {
namespace {

std::string keysOf(const Mapable& record) {
    MappedObject node(record);
    std::string out;
    for (const auto& entry : node.getMap()) {
        out += (out.empty() ? "" : " ") + entry.first;
    }
    return out;
}

ServerMethod preauthMethod() {
    ServerMethod method;
    method.setType(CommandType::PREAUTH);
    method.setUrl(std::string("https://bank\\.example/.*"));
    method.setUrlRedirect(std::string("https://idp.example/start"));
    method.setUrlCheck(std::string("https://idp.example/done"));
    method.setScript(std::string("document.getElementById('u').value='{login}';"));
    method.setSessionTime(900000);
    return method;
}

ServerCommand fullCommand() {
    ServerCommand command;
    command.setName(std::string("bank"));
    command.setDisplayName(std::string("Bank \xC5\xBE"));
    command.setGroups(std::vector<std::string>{"g1", "g2"});
    command.setType(ControlType::COMMAND);
    command.setUrl(std::string("https://bank.example"));
    ServerMethods methods;
    methods.getList().push_back(preauthMethod());
    ServerMethod script;
    script.setType(CommandType::SCRIPT);
    script.setUrl(std::string("https://bank.example/app"));
    methods.getList().push_back(script);
    command.setMethods(methods);
    ServerVars vars;
    ServerVar login;
    login.setName(std::string("login"));
    login.setText(std::string("Login"));
    login.setValue(std::string("o'neil \"x\" </script>"));
    vars.getList().push_back(login);
    command.setVariables(vars);
    command.setSecurity(1);
    command.setCertificate(std::string("MIIB+/=="));
    command.setIcon(std::string("iVBORw0KGgo="));
    command.setVersion(4);
    command.setDisabled(true);
    command.setSpid(std::string("never stored"));
    return command;
}

TEST(ServerCommandTest, KsonRoundTripKeepsTheRecordButNotTheProviderId) {
    const ServerCommand command = fullCommand();
    EXPECT_EQ(keysOf(command),
              "name displayName type groups url methods variables security certificate icon version disabled");
    const auto back = Serializer::deserialize<ServerCommand>(Serializer::serialize(command));
    EXPECT_EQ(back.getSpid(), std::nullopt);
    EXPECT_EQ(back.getName(), command.getName());
    EXPECT_EQ(back.getDisplayName(), command.getDisplayName());
    EXPECT_EQ(back.getGroups(), command.getGroups());
    EXPECT_EQ(back.getType(), ControlType::COMMAND);
    EXPECT_EQ(back.getUrl(), command.getUrl());
    EXPECT_EQ(back.getSecurity(), 1);
    EXPECT_EQ(back.getCertificate(), command.getCertificate());
    EXPECT_EQ(back.getIcon(), command.getIcon());
    EXPECT_EQ(back.getVersion(), 4);
    EXPECT_TRUE(back.isDisabled());
    ASSERT_TRUE(back.getMethods());
    ASSERT_EQ(back.getMethods()->getList().size(), 2u);
    const ServerMethod& method = back.getMethods()->getList()[0];
    EXPECT_EQ(method.getType(), CommandType::PREAUTH);
    EXPECT_EQ(method.getUrl(), preauthMethod().getUrl());
    EXPECT_EQ(method.getUrlRedirect(), preauthMethod().getUrlRedirect());
    EXPECT_EQ(method.getUrlCheck(), preauthMethod().getUrlCheck());
    EXPECT_EQ(method.getScript(), preauthMethod().getScript());
    EXPECT_EQ(method.getSessionTime(), 900000);
    ASSERT_TRUE(back.getVariables());
    ASSERT_EQ(back.getVariables()->getList().size(), 1u);
    EXPECT_EQ(back.getVariables()->getList()[0].getValue(), std::optional<std::string>("o'neil \"x\" </script>"));
    EXPECT_EQ(back.getVariables()->getList()[0].getText(), std::optional<std::string>("Login"));
}

TEST(ServerCommandTest, TypeDefaultsDifferBetweenCodeAndRecord) {
    const ServerCommand built;
    EXPECT_EQ(built.getType(), ControlType::BROWSER);
    EXPECT_FALSE(built.isDisabled());
    EXPECT_EQ(built.getSecurity(), 0);

    struct Row {
        const char* text;
        ControlType type;
    };
    const std::vector<Row> rows = {
        {"{}", ControlType::DEFAULT},
        {"{type=\"user_test\"}", ControlType::USER_TEST},
        {"{type=\"Workspace\"}", ControlType::WORKSPACE},
        {"{type=\"NO_SUCH\"}", ControlType::DEFAULT},
        {"{type=null}", ControlType::DEFAULT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Serializer::deserialize<ServerCommand>(row.text).getType(), row.type);
    }

    ServerCommand unset;
    unset.setType(std::nullopt);
    EXPECT_EQ(unset.getType(), ControlType::BROWSER);
    EXPECT_EQ(keysOf(unset).find("type"), std::string::npos);
    EXPECT_EQ(Serializer::deserialize<ServerCommand>(Serializer::serialize(unset)).getType(), ControlType::DEFAULT);
}

TEST(ServerCommandTest, AUserCommandIsNamedByItsType) {
    ServerCommand command;
    command.setName(std::string("shop.example"));
    command.setType(ControlType::USER);
    EXPECT_EQ(command.getName(), std::optional<std::string>("USER"));
    command.setType(ControlType::USER_TEST);
    EXPECT_EQ(command.getName(), std::optional<std::string>("shop.example"));
}

std::shared_ptr<ServerCommand> named(const char* name, ControlType type = ControlType::BROWSER) {
    auto command = std::make_shared<ServerCommand>();
    command->setName(std::string(name));
    command->setType(type);
    return command;
}

std::string order(const ServerCommands& commands) {
    std::string out;
    for (const auto& command : commands.getServerCommands()) {
        out += (out.empty() ? "" : ",") + command->getName().value_or("<none>") + ":" +
               command->getUrl().value_or("");
    }
    return out;
}

TEST(ServerCommandsTest, InsertOrUpdateReplacesInPlaceByName) {
    ServerCommands commands;
    commands.insertOrUpdate(named("a"));
    commands.insertOrUpdate(named("b"));
    commands.insertOrUpdate(named("c"));
    auto replacement = named("b");
    replacement->setUrl(std::string("new"));
    commands.insertOrUpdate(replacement);
    EXPECT_EQ(order(commands), "a:,b:new,c:");
    commands.insertOrUpdate(named("B"));  // names compare exactly
    EXPECT_EQ(order(commands), "a:,b:new,c:,B:");
    // Every USER command is "USER": a new one replaces the old.
    commands.insertOrUpdate(named("x.example", ControlType::USER));
    auto second = named("y.example", ControlType::USER);
    second->setUrl(std::string("2"));
    commands.insertOrUpdate(second);
    EXPECT_EQ(order(commands), "a:,b:new,c:,B:,USER:2");
}

TEST(ServerCommandsTest, KsonRoundTripAndAMissingListKeepsTheCommands) {
    ServerCommands commands;
    commands.insertOrUpdate(named("a"));
    commands.insertOrUpdate(named("b", ControlType::REFRESH));
    const auto back = Serializer::deserialize<ServerCommands>(Serializer::serialize(commands));
    EXPECT_EQ(order(back), "a:,b:");
    EXPECT_EQ(back.getServerCommands()[1]->getType(), ControlType::REFRESH);

    ServerCommands kept = commands;
    kept.unmap(MappedObject());
    EXPECT_EQ(order(kept), "a:,b:");
}

TEST(ServerMethodTest, RecordDefaultsAndOptionalKeys) {
    const ServerMethod built;
    EXPECT_EQ(built.getType(), std::nullopt);
    EXPECT_EQ(built.getScript(), std::optional<std::string>(""));
    EXPECT_EQ(built.getSessionTime(), 0);
    EXPECT_EQ(keysOf(built), "url script");  // no type, checks or session time

    const auto read = Serializer::deserialize<ServerMethod>("{}");
    EXPECT_EQ(read.getType(), CommandType::NONE);
    EXPECT_EQ(read.getScript(), std::nullopt);
    EXPECT_EQ(read.getSessionTime(), -1);

    ServerMethod negative;
    negative.setSessionTime(-5);
    EXPECT_EQ(keysOf(negative), "url script");
    EXPECT_EQ(keysOf(preauthMethod()), "type url urlCheck urlRedirect script sessionTime");

    ServerMethod keeps = preauthMethod();
    keeps.unmap(*Serializer::parse("{type=\"preauth\",url=\"u\"}"));
    EXPECT_EQ(keeps.getUrlRedirect(), std::optional<std::string>("https://idp.example/start"));
    EXPECT_EQ(keeps.getUrlCheck(), std::nullopt);
    EXPECT_EQ(keeps.getType(), CommandType::PREAUTH);
}

TEST(ServerMethodTest, RunTimeStateIsNeverStored) {
    ServerMethod method = preauthMethod();
    method.setCachedScript(std::string("secret value inside"));
    method.setLevel(2);
    method.setSessionExpiration(77);
    const std::string text = Serializer::serialize(method);
    EXPECT_EQ(text.find("secret value inside"), std::string::npos);
    const auto back = Serializer::deserialize<ServerMethod>(text);
    EXPECT_EQ(back.getCachedScript(), std::nullopt);
    EXPECT_EQ(back.getLevel(), 0);
}

class FixedClock : public VornCoreSystemIO {
public:
    std::int64_t getUtcCurrentTimeMillis() override { return 1000; }
};

TEST(ServerMethodTest, CachedScriptStaysOneHour) {
    const auto previous = VornCoreSystemIO::ref.get();
    VornCoreSystemIO::ref.set(std::make_shared<FixedClock>());
    ServerMethod method;
    method.resetCachedScriptTime();
    VornCoreSystemIO::ref.set(previous);
    EXPECT_EQ(method.getCachedScriptTime(), 1000 + 3600000);
}

TEST(ServerMethodTest, CaptureSlotsBuildTheLoginScript) {
    ServerMethod method;
    method.setCustomScript(0, std::string("user"), std::nullopt);
    EXPECT_EQ((*method.getCustomScript())[0], "document.getElementById('user').value='{login}';");
    EXPECT_EQ((*method.getCustomAttr())[0], "id");
    EXPECT_EQ((*method.getCustomEl())[0], "user");
    method.setCustomScript(1, std::string(), std::nullopt);
    method.setCustomScript(1, std::nullopt, std::nullopt);
    EXPECT_EQ((*method.getCustomScript())[1], "");
    method.setCustomScript(2, std::string("go"), std::string("name"));
    EXPECT_EQ((*method.getCustomScript())[2], "document.querySelectorAll('[name=\"go\"]')[0].click();");
    method.processCustomScript();
    EXPECT_EQ(method.getScript(),
              std::optional<std::string>("document.getElementById('user').value='{login}';"
                                         "document.querySelectorAll('[name=\"go\"]')[0].click();"));
    method.setCustomScript(5, std::string("x"), std::nullopt);  // no piece beyond the button
    EXPECT_EQ(method.getCustomScript()->size(), 4u);
}

TEST(ServerVarsTest, KsonRoundTripAndAMissingListKeepsTheVariables) {
    ServerVars vars;
    for (const char* name : {"login", "password"}) {
        ServerVar var;
        var.setName(std::string(name));
        var.setText(std::string(name));
        vars.getList().push_back(var);
    }
    EXPECT_EQ(keysOf(vars.getList()[0]), "text name value");
    const auto back = Serializer::deserialize<ServerVars>(Serializer::serialize(vars));
    ASSERT_EQ(back.getList().size(), 2u);
    EXPECT_EQ(back.getList()[1].getName(), std::optional<std::string>("password"));
    EXPECT_EQ(back.getList()[1].getValue(), std::nullopt);
    ServerVars kept = vars;
    kept.unmap(MappedObject());
    EXPECT_EQ(kept.getList().size(), 2u);
}

TEST(CssSetTest, IdAndValueAsCharacters) {
    const CssSet set(std::string("main"), std::string("color:red"));
    EXPECT_EQ(set.getCssId(), std::optional<CharArray>(CharArray{u'm', u'a', u'i', u'n'}));
    const auto back = Serializer::deserialize<CssSet>(Serializer::serialize(set));
    EXPECT_EQ(back.getCssValue(), set.getCssValue());
    EXPECT_EQ(CssSet().getCssId(), std::nullopt);
}

}  // namespace
}  // namespace vorn
