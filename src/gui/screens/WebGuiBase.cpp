#include "gui/screens/WebGuiBase.h"

#include "core/ports/VornCoreEnv.h"
#include "env/VornCoreStore.h"
#include "foundation/lang/VornRes.h"
#include "foundation/log/Log.h"
#include "foundation/records/Serializer.h"

namespace vorn {

WebGuiBase::~WebGuiBase() { tasks_.shutdown(); }

void WebGuiBase::setDisplayMode(DisplayMode mode) {
    Log::d("WebGui", "setDisplayMode, displayMode=" + mode.toString());
    displayMode_.store(mode.id());
}

void WebGuiBase::startScan() { Log::d("WebGui", "startScan called"); }

std::optional<std::string> WebGuiBase::getMainStatus() const {
    std::lock_guard lock(baseMutex_);
    return mainStatus_;
}

void WebGuiBase::setMainStatus(const Text& status, const Text& /*detail*/) {
    std::lock_guard lock(baseMutex_);
    mainStatus_ = status;
}

std::shared_ptr<VornLocalTablesPort> WebGuiBase::getPersistence1() const {
    std::lock_guard lock(baseMutex_);
    return persistence_;
}

void WebGuiBase::setPersistence(std::shared_ptr<VornLocalTablesPort> tables) {
    std::lock_guard lock(baseMutex_);
    persistence_ = std::move(tables);
}

std::shared_ptr<VornScreenPort> WebGuiBase::getWorkflow() const {
    std::lock_guard lock(baseMutex_);
    return workflow_;
}

void WebGuiBase::setUserWorkflow(std::shared_ptr<VornScreenPort> workflow) {
    std::lock_guard lock(baseMutex_);
    workflow_ = std::move(workflow);
}

namespace {

// The workflow's store for a change of the tables; without one the tables
// are nobody else's.
std::unique_ptr<VornCoreStoreEnv::Hold> takeStoreHold(const WebGuiBase& gui, bool wait,
                                                      std::optional<VornCoreStoreEnv::LockProblem>& problem) {
    const auto workflow = gui.getWorkflow();
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        return std::make_unique<VornCoreStoreEnv::Hold>();
    }
    auto hold = wait ? env->getStore().holdOrLockProblem(problem) : env->getStore().holdIfFree(&problem);
    if (!hold) {
        Log::d("WebGui", "the identity store cannot be had; the change is not made");
    }
    return hold;
}

void tellStoreRefused(WebGuiBase& gui, const std::optional<VornCoreStoreEnv::LockProblem>& problem) {
    const auto texts = gui.getVornRes();
    const std::optional<std::string> why =
        !texts ? std::nullopt
               : problem ? std::optional(VornCoreStore::lockProblemText(*texts, *problem)) : texts->get_store_in_use();
    gui.displayRunFailure(texts ? texts->get_error() : std::nullopt, why);
}

}  // namespace

std::unique_ptr<VornCoreStoreEnv::Hold> WebGuiBase::holdStore() {
    std::optional<VornCoreStoreEnv::LockProblem> problem;
    auto hold = takeStoreHold(*this, true, problem);
    if (!hold) {
        tellStoreRefused(*this, problem);
    }
    return hold;
}

std::unique_ptr<VornCoreStoreEnv::Hold> WebGuiBase::holdStoreAtOnce() {
    std::optional<VornCoreStoreEnv::LockProblem> problem;
    auto hold = takeStoreHold(*this, false, problem);
    if (!hold) {
        // The card waits for the user's answer: not on the window's thread.
        invokeLater([this, problem] { tellStoreRefused(*this, problem); });
    }
    return hold;
}

std::optional<std::string> WebGuiBase::getMyVornAddressLink() {
    std::optional<std::string> address = getMyVornAddress();
    if (!address) {
        return std::nullopt;
    }
    if (address->rfind("http", 0) != 0) {
        address = "https://" + *address;
    }
    return address;
}

WebGuiAction WebGuiBase::processControlUrl(const std::string& url) {
    WebGuiAction action;
    action.setActionType(WebGuiActionType::PASS);
    action.setUrl(url);
    return action;
}

WebGuiAction WebGuiBase::processContentUrl(const std::string& url) {
    WebGuiAction action;
    action.setActionType(WebGuiActionType::PASS);
    action.setUrl(url);
    return action;
}

void WebGuiBase::invokeLater(std::function<void()> task) { tasks_.start(std::move(task)); }

std::shared_ptr<ServerCommands> WebGuiBase::currentServerCommands() const {
    std::lock_guard lock(baseMutex_);
    return serverCommands_;
}

void WebGuiBase::setServerCommands(std::shared_ptr<ServerCommands> commands) {
    std::lock_guard lock(baseMutex_);
    serverCommands_ = std::move(commands);
}

std::shared_ptr<ServerCommands> WebGuiBase::getServerCommands() {
    if (!currentServerCommands()) {
        readServerCommands();
    }
    return currentServerCommands();
}

void WebGuiBase::updateBrowserControl(const OptChars& /*spId*/, const Text& /*value*/, const Text& /*url*/) {
    readServerCommands();
}

bool WebGuiBase::updateProviderFromBrowserControl(const ServerCommand& command, const std::optional<std::string>& scope) {
    const ControlType type = command.getType();
    if (type != ControlType::BROWSER && type != ControlType::INDIVIDUAL && type != ControlType::USER &&
        type != ControlType::USER_TEST) {
        return false;
    }
    const auto tables = getPersistence1();
    if (!tables) {
        Log::d("WebGui", "updateProviderFromBrowserControl: no local tables");
        return false;
    }
    if (!command.getName()) {
        Log::d("WebGui", "updateProviderFromBrowserControl: a command without name");
        return false;
    }
    const std::string name = *command.getName();
    auto service = tables->getServiceBySpId(name);
    if (command.isDisabled()) {
        tables->deleteServiceBySpId(name);
        return false;
    }
    bool created = false;
    if (!service) {
        service = tables->newService();
        service->setVisibility(1);
        created = true;
    }
    service->setProviderName(command.getDisplayName());
    service->setName(command.getName());
    service->setProviderUrl(command.getUrl());
    if (command.getIcon() && !command.getIcon()->empty()) {
        service->setImage(command.getIcon());
    }
    service->setScope(scope);
    if (type == ControlType::USER || type == ControlType::USER_TEST) {
        service->setDeleted(true);
    }
    tables->insertOrUpdateService(service);
    return created;
}

std::shared_ptr<ServerCommand> WebGuiBase::parseCommand(const std::optional<std::string>& text) {
    try {
        if (!text) {
            throw RuntimeException(std::string("no command text"));
        }
        return std::make_shared<ServerCommand>(Serializer::deserialize<ServerCommand>(*text));
    } catch (const std::exception& error) {
        // The error level never writes in this system; the line must reach a
        // debug log.
        Log::d("WebGui", std::string("parseCommand: ") + error.what());
        return nullptr;
    }
}

}  // namespace vorn
