#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ports/VornCoreStoreEnv.h"
#include "gui/pages/HtmlButton.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"

namespace vorn {
class ServerCommand;
class ServerCommands;
class VornLocalTablesPort;
class VornRes;
class VornScreenPort;

// What every screen group takes of the screens, by the screens' own names:
// the text table, the local tables and pushed commands, the worker pool, the
// shown screen and its mode, the addresses of the home server and the content view, and
// the button registry with its text answer. A group's own `Host` adds what
// only it needs. It is a virtual base of `WebGuiBase` and of every `Host`, so
// what the base implements here serves every group without a re-declaration.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual std::shared_ptr<VornRes> getVornRes() const = 0;
    // A text of the table, escaped for markup ("" without a table).
    virtual std::string res(std::optional<std::string> (VornRes::*getter)() const) const = 0;
    virtual std::shared_ptr<VornLocalTablesPort> getPersistence1() const = 0;
    virtual std::shared_ptr<VornScreenPort> getWorkflow() const = 0;
    virtual std::shared_ptr<ServerCommands> getServerCommands() = 0;
    // The identity store for a screens' change of the local tables, which
    // another program on the store's folder may change too: from before the
    // tables are read to the change's last write. None when that program
    // kept the store past its bounded wait; the user has been told.
    // It may wait: for a background task only.
    virtual std::unique_ptr<VornCoreStoreEnv::Hold> holdStore() = 0;
    // The same without the wait, for a change made on the window's thread:
    // none at once while the other program holds the store, and the user is
    // told from a background task, so that the window waits for nothing.
    virtual std::unique_ptr<VornCoreStoreEnv::Hold> holdStoreAtOnce() = 0;
    virtual void invokeLater(std::function<void()> task) = 0;
    virtual void setScreen(std::optional<VornCommand> screen) = 0;
    // The screen and its mode; setScreenType changes the shown screen and
    // nothing else.
    virtual VornCommand getScreenType() const = 0;
    virtual void setScreenType(VornCommand screen) = 0;
    virtual void setLastScreen(VornCommand screen) = 0;
    virtual DisplayMode getDisplayMode() const = 0;
    virtual void setDisplayMode(DisplayMode mode) = 0;
    virtual void hideBrowser() = 0;
    virtual void clearContentCache() = 0;
    virtual std::optional<std::string> getMainStatus() const = 0;
    virtual void setMainStatus(const std::optional<std::string>& status, const std::optional<std::string>& detail) = 0;
    // What the device offers and the program's version.
    virtual bool hasCamera() = 0;
    virtual bool hasPhoneLayout() = 0;
    virtual std::string getVersion() = 0;
    // Keeps the local service of a pushed command in step with it; true when one was created.
    virtual bool updateProviderFromBrowserControl(const ServerCommand& command,
                                                  const std::optional<std::string>& scope) = 0;
    virtual void refreshResources() = 0;
    virtual std::optional<std::string> getMyVornAddress() = 0;
    virtual std::optional<std::string> getMyVornAddressLink() = 0;
    virtual std::optional<std::string> getSyncServer() = 0;
    virtual std::optional<std::string> getContentUrl() = 0;
    virtual std::optional<std::string> getLastUrl() = 0;
    virtual std::shared_ptr<HtmlButton> addButton(std::string text, std::int32_t answer, HtmlButton::Action action,
                                                  std::optional<std::string> css) = 0;
    virtual void cleanButtons() = 0;
    virtual std::optional<std::string> getAnswerStr() const = 0;
};

}  // namespace vorn
