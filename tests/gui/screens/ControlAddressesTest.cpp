#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/ValuesGui.h"
#include "env/VornProviderRecord.h"
#include "gui/navigation/WebGuiAction.h"

namespace vorn {
namespace {

using Type = WebGuiActionType;

// The control addresses with the hooks they reach through their host
// recorded: what a binding or a test overrides still decides.
class ControlGui : public test::ValuesGui {
public:
    ~ControlGui() override { close(); }
    void processCommand(const DirectiveUrl& directive, WebGuiAction& action) override {
        commands.push_back(directive.get("command").value_or("<none>"));
        WebGuiScreens::processCommand(directive, action);
    }
    void runLocalFactorTask(VornCommand command) override { tasks.push_back(command.toString()); }
    bool allowComfortFactorChange(bool add) override { return add ? allowAdd : allowRemove; }

    std::vector<std::string> commands;
    std::vector<std::string> tasks;
    bool allowAdd = false;
    bool allowRemove = true;
};

TEST(ControlAddressesTest, EachAddressGivesItsActionThroughTheHostsHooks) {
    struct Row {
        std::string url;
        Type type;
        std::string target;  // the action's address
        std::vector<std::string> commands;
        std::vector<std::string> tasks;
    };
    const std::string search = "https://www.google.com/search?q=";
    const std::vector<Row> rows = {
        {"http://vorndirective?command=CHANGE_PF", Type::NTD, "", {"CHANGE_PF"}, {"CHANGE_PF"}},
        {"http://vorndirective?command=ADD_CF", Type::NTD, "", {"ADD_CF"}, {}},  // not allowed
        {"http://vorndirective?command=REMOVE_CF", Type::NTD, "", {"REMOVE_CF"}, {"REMOVE_CF"}},
        {"http://vorndirective?command=NO_SUCH", Type::NTD, "", {"NO_SUCH"}, {}},
        {"http://vorndirective?command=SETTINGS", Type::REFRESH, "", {"SETTINGS"}, {}},
        {"http://vorndirective?openurl=shop.example", Type::OPEN, "https://shop.example", {}, {}},
        {"http://vorndirective?openurl=cats", Type::OPEN, search + "cats", {}, {}},
        {"http://vorndirective?search=mail", Type::OPEN, "https://mail.example/", {}, {}},
        {"https://load?shop.example/a", Type::OPEN, "https://shop.example/a", {}, {}},
        {"https://load", Type::NTD, "", {}, {}},
        {"https://x.example/?INNER_URI=kelmar://run", Type::KELMAR, "kelmar://run", {}, {}},
        {"file:///etc/passwd", Type::NTD, "file:///etc/passwd", {}, {}},
    };
    for (const auto& row : rows) {
        ControlGui gui;
        const WebGuiAction action = gui.controlAddresses().processControlUrl(row.url);
        EXPECT_EQ(action.getActionType(), std::optional<Type>(row.type)) << row.url;
        EXPECT_EQ(action.getUrl(), row.target) << row.url;
        EXPECT_EQ(gui.commands, row.commands) << row.url;
        EXPECT_EQ(gui.tasks, row.tasks) << row.url;
    }
}

TEST(ControlAddressesTest, TheProviderLevelGoesRoundAndNeedsACurrentProvider) {
    ControlGui gui;
    const std::string url = "http://vorndirective?command=CHANGE_PROVIDER_LEVEL";
    EXPECT_EQ(gui.controlAddresses().processControlUrl(url).getActionType(), std::optional<Type>(Type::NTD));
    auto provider = std::make_shared<VornProviderRecord>();
    provider->setSecurityLevel(1);
    gui.context().setCurrentProvider(provider);
    for (const std::int32_t expected : {2, 0, 1}) {
        EXPECT_EQ(gui.controlAddresses().processControlUrl(url).getActionType(), std::optional<Type>(Type::REFRESH));
        EXPECT_EQ(provider->getSecurityLevel(), expected);
    }
}

TEST(ControlAddressesTest, ALaunchShowsTheAuthentication) {
    ControlGui gui;
    const WebGuiAction action = gui.controlAddresses().processControlUrl("kelmar://run?x=1");
    EXPECT_EQ(action.getActionType(), std::optional<Type>(Type::KELMAR));
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::AUTH);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::AUTH);
}

}  // namespace
}  // namespace vorn
