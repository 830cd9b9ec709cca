#include "gui/screens/WebGuiBase.h"

#include "core/ports/VornCoreEnv.h"
#include "env/VornCoreStore.h"
#include "foundation/lang/VornRes.h"
#include "foundation/log/Log.h"

namespace vorn {

WebGuiBase::~WebGuiBase() = default;

void WebGuiBase::setDisplayMode(DisplayMode mode) {
    Log::d("WebGui", "setDisplayMode, displayMode=" + mode.toString());
    context_.storeDisplayMode(mode);
}

void WebGuiBase::startScan() { Log::d("WebGui", "startScan called"); }

void WebGuiBase::setMainStatus(const Text& status, const Text& /*detail*/) { context_.setMainStatus(status); }

std::shared_ptr<VornScreenPort> WebGuiBase::getWorkflow() const { return context_.givenWorkflow(); }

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
    const auto texts = gui.context().getVornRes();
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

void WebGuiBase::invokeLater(std::function<void()> task) { context_.startTask(std::move(task)); }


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
    return context_.updateProviderFromBrowserControl(command, scope);
}

}  // namespace vorn
