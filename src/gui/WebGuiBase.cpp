/*
 * Holds the default behaviour behind the screen classes: a lock-guarded status line and command
 * list, an atomic display mode, and a task runner for background work. getServerCommands fills the
 * list on first use through the virtual readServerCommands, which is expected to hand it over by
 * setServerCommands. The URL hooks here pass an address on unchanged.
 */
#include "gui/WebGuiBase.h"

#include "foundation/Log.h"
#include "foundation/Serializer.h"

namespace vorn {

// A last join for tasks still running; by now the derived parts are gone, so a derived class has
// to call shutdown() earlier itself.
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

void WebGuiBase::setMainStatus(std::optional<std::string> status, const void* /*ignored*/) {
    std::lock_guard lock(baseMutex_);
    mainStatus_ = std::move(status);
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

// The lock is taken separately for the test and for the result, not across readServerCommands,
// which takes it again in setServerCommands. The result is null when the read stored no list.
std::shared_ptr<ServerCommands> WebGuiBase::getServerCommands() {
    if (!currentServerCommands()) {
        readServerCommands();
    }
    return currentServerCommands();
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
