#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/pages/HtmlButton.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"

namespace vorn {
class ServerCommands;
class VornLocalTablesPort;
class VornRes;

// What every screen group takes of the screens, by the screens' own names:
// the text table, the local tables and pushed commands, the worker pool, the
// shown screen and its mode, the addresses of the home server and the content view, and
// the button registry with its text answer. A group's own `Host` adds what
// only it needs; `WebGuiScreens` implements them all.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual std::shared_ptr<VornRes> getVornRes() const = 0;
    // A text of the table, escaped for markup ("" without a table).
    virtual std::string res(std::optional<std::string> (VornRes::*getter)() const) const = 0;
    virtual std::shared_ptr<VornLocalTablesPort> getPersistence1() const = 0;
    virtual std::shared_ptr<ServerCommands> getServerCommands() = 0;
    virtual void invokeLater(std::function<void()> task) = 0;
    virtual void setScreen(std::optional<VornCommand> screen) = 0;
    // The screen and its mode; setScreenType changes the shown screen and
    // nothing else.
    virtual VornCommand getScreenType() const = 0;
    virtual void setScreenType(VornCommand screen) = 0;
    virtual void setLastScreen(VornCommand screen) = 0;
    virtual void setDisplayMode(DisplayMode mode) = 0;
    virtual void refreshResources() = 0;
    virtual std::optional<std::string> getMyVornAddress() = 0;
    virtual std::optional<std::string> getSyncServer() = 0;
    virtual std::optional<std::string> getContentUrl() = 0;
    virtual std::optional<std::string> getLastUrl() = 0;
    virtual std::shared_ptr<HtmlButton> addButton(std::string text, std::int32_t answer, HtmlButton::Action action,
                                                  std::optional<std::string> css) = 0;
    virtual void cleanButtons() = 0;
    virtual std::optional<std::string> getAnswerStr() const = 0;
};

}  // namespace vorn
