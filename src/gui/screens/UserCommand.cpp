// UserCommand: the user's own command and its capture dialog.
#include "gui/screens/UserCommand.h"

#include <array>

#include "env/VornLocalTablesPort.h"
#include "foundation/text/HtmlText.h"
#include "foundation/text/StringUtils.h"
#include "gui/commands/ServerCommands.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/ProviderValues.h"

namespace vorn {

// ---- the user's own command and its capture dialog

std::shared_ptr<ServerCommand> UserCommand::getUserCommand() {
    const auto commands = flow_.getServerCommands();
    if (!commands) {
        return nullptr;
    }
    const ServerCommands::List list = commands->getServerCommands();
    for (const auto& command : list) {
        if (command && (command->getType() == ControlType::USER || command->getType() == ControlType::USER_TEST)) {
            return command;
        }
    }
    return nullptr;
}

void UserCommand::saveUserCommand(const std::string& action, const std::optional<std::string>& element) {
    saveUserCommand(action, element, std::nullopt);
}

void UserCommand::saveUserCommand(const std::string& action, const std::optional<std::string>& element,
                                      const std::optional<std::string>& attribute) {
    const auto commands = flow_.getServerCommands();
    if (!commands) {
        return;
    }
    const auto user = getUserCommand();
    if (user && user->getMethods() && !user->getMethods()->getList().empty()) {
        ServerMethod& method = user->getMethods()->getList().front();
        if (action == "TEST") {
            user->setType(ControlType::USER_TEST);
            method.setCachedScript(std::nullopt);
            method.setCachedScriptTime(0);
        } else if (action == "SAVE") {
            user->setType(ControlType::USER_TEST);
            method.setCachedScript(std::nullopt);
        } else if (action == "DELETE") {
            const auto tables = context_.getPersistence1();
            const auto name = user->getName();
            const auto held = flow_.holdStore();
            if (!held) {
                return;
            }
            if (tables && name) {
                if (const auto service = tables->getServiceBySpId(*name)) {
                    values_.cleanCachedValues(*service);
                    values_.removeServiceValues(*service);
                    tables->deleteServiceBySpId(*name);
                    tables->storeServices(binding_.getSyncServer());
                }
            }
            std::erase(commands->getServerCommands(), user);
            return;
        } else {
            editMethod(method, action, element, attribute);
        }
        if (const auto held = flow_.holdStore()) {
            context_.updateProviderFromBrowserControl(*user, user->getSpid());
        }
        commands->insertOrUpdate(user);
        return;
    }
    const auto page = binding_.getContentUrl();
    const auto host = StringUtils::parseServerAddress(page);
    auto command = std::make_shared<ServerCommand>();
    command->setType(ControlType::USER);
    command->setName(host);
    command->setDisplayName("User: " + host.value_or(std::string()));
    command->setUrl(page);
    command->setSpid(StringUtils::parseServerAddress(binding_.getMyVornAddress()));
    command->setSecurity(1);
    command->setIcon(binding_.getBrowserIcon());
    ServerMethod method;
    method.setUrl(page);
    method.initCustomScript();
    method.setType(CommandType::LOGIN);
    editMethod(method, action, element, attribute);
    ServerMethods methods;
    methods.getList().push_back(std::move(method));
    command->setMethods(std::move(methods));
    ServerVars variables;
    for (const char* name : {"login", "password"}) {
        ServerVar variable;
        variable.setName(std::string(name));
        variable.setText(std::string(name));
        variables.getList().push_back(std::move(variable));
    }
    command->setVariables(std::move(variables));
    if (const auto held = flow_.holdStore()) {
        context_.updateProviderFromBrowserControl(*command, command->getSpid());
    }
    commands->insertOrUpdate(command);
}

void UserCommand::editMethod(ServerMethod& method, const std::string& action,
                                 const std::optional<std::string>& element,
                                 const std::optional<std::string>& attribute) {
    std::size_t slot = 0;
    if (action == "login") {
        slot = 0;
    } else if (action == "password") {
        slot = 1;
    } else if (action == "button") {
        slot = 2;
    } else {
        return;
    }
    method.setCustomScript(slot, element, attribute);
    method.processCustomScript();
}

std::string UserCommand::htmlUBCDialog() {
    std::string out = "<div class=''><div class='mt-5 h1'>Edit Auto login</div></div>";
    const auto last = binding_.getLastUrl();
    const bool section = last && !last->empty();
    const auto taskButton = [this, &out](const std::string& text, std::int32_t answer, const std::string& css,
                                         HtmlButton::Action task, const std::string& status) {
        const auto button = context_.addButton(text, answer, nullptr, css);
        button->setType(ButtonType::NUMBER);
        button->setAction(std::move(task));
        std::string markup = button->html();
        if (!status.empty()) {
            // The status is markup of its own, after the escaped caption.
            const std::size_t close = markup.rfind("</a>");
            if (close != std::string::npos) {
                markup.insert(close, status);
            }
        }
        out += markup;
    };
    if (section) {
        const auto user = getUserCommand();
        std::array<std::string, 3> labels;
        if (user && user->getMethods()) {
            for (const ServerMethod& method : user->getMethods()->getList()) {
                if (method.getType() != CommandType::LOGIN) {
                    continue;
                }
                for (std::size_t slot = 0; slot < labels.size(); ++slot) {
                    const auto& elements = method.getCustomEl();
                    const auto& attributes = method.getCustomAttr();
                    const std::string element = elements && slot < elements->size() ? (*elements)[slot] : "";
                    const std::string attr = attributes && slot < attributes->size() ? (*attributes)[slot] : "";
                    labels[slot] = element + " (" + attr + ")";
                }
                break;
            }
        }
        out += "<div class='mt-5 '>";
        if (user) {
            out += "<div  class='mt-4 mb-4  '>Service URL: <span class='green'>" + HtmlText::escape(*last) +
                   "</span></div>";
        }
        out += "<div class='mt-4 mb-4 '></div>";
        const std::array<std::pair<const char*, const char*>, 3> captures = {
            {{"Capture login", "login"}, {"Capture password", "password"}, {"Capture button", "button"}}};
        for (std::size_t slot = 0; slot < captures.size(); ++slot) {
            const std::string status = labels[slot].empty()
                                           ? std::string(" <span class='red'>NOT SELECTED</span>")
                                           : " <span class='green'>" + HtmlText::escape(labels[slot]) + "</span>";
            const std::string selector = captures[slot].second;
            taskButton(captures[slot].first, static_cast<std::int32_t>(101 + slot), " mt-4 mb-4 ",
                       [this, selector] {
                           flow_.cleanButtons();
                           binding_.editControls();
                           setUbcIdSelector(selector);
                           flow_.setScreen(VornCommand::BROWSER);
                       },
                       status);
        }
        out += "<hr/>";
        if (user) {
            taskButton("Test", 4, " mt-4 ", [this] {
                saveUserCommand("TEST", dialogs_.getAnswerStr());
                flow_.cleanButtons();
                flow_.setScreen(VornCommand::BROWSER);
                binding_.refreshResources();
                binding_.browserReload();
            }, "");
            taskButton("Save / stop", 5, " mt-4 ", [this] {
                saveUserCommand("SAVE", dialogs_.getAnswerStr());
                flow_.cleanButtons();
                flow_.setScreen(VornCommand::BROWSER);
                binding_.browserReload();
                binding_.refreshResources();
            }, "");
            taskButton("Delete", 6, " mt-4 ", [this] {
                saveUserCommand("DELETE", dialogs_.getAnswerStr());
                flow_.cleanButtons();
                flow_.setScreen(VornCommand::BROWSER);
                binding_.browserReload();
                binding_.refreshResources();
            }, "");
            taskButton("Export", 7, " mt-4 ", [this] {
                flow_.loadPage("https://" + StringUtils::parseServerAddress(binding_.getMyVornAddress()).value_or(std::string()) +
                         "/kelmar-securityadmin/commandEditPage");
                flow_.setScreen(VornCommand::BROWSER);
                binding_.refreshResources();
            }, "");
        }
    }
    taskButton("Cancel", 0, " mt-4 ", [this] {
        flow_.cleanButtons();
        binding_.browserReload();
        flow_.setScreen(VornCommand::BROWSER);
        binding_.refreshResources();
    }, "");
    if (section) {
        out += "</div>";
    }
    return out;
}

std::optional<std::string> UserCommand::getUbcIdSelector() const {
    std::lock_guard lock(context_.guiMutex());
    return ubcIdSelector_;
}

void UserCommand::setUbcIdSelector(std::optional<std::string> selector) {
    std::lock_guard lock(context_.guiMutex());
    ubcIdSelector_ = std::move(selector);
}

}  // namespace vorn
