#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/VornCoreBrowserVariable.h"
#include "gui/commands/ServerCommands.h"
#include "gui/screens/VornCommand.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {
class ServerMethod;

// What a screen group asks of the screens as a whole: the steps that reach
// across several groups (showing a screen, renewing the buttons, loading a
// page into the browser), the server commands read from the local tables,
// and the turn at the store. The screens implement it once; a group takes it
// by reference, a group's test hands it a fake.
class ScreenFlow {
public:
    virtual ~ScreenFlow() = default;
    // The screen shown next (nothing without one); each group's part of the
    // change happens here.
    virtual void setScreen(std::optional<VornCommand> screen) = 0;
    // The page's buttons are renewed, unless a dialog is open.
    virtual void cleanButtons() = 0;
    // The address goes into the current tab and the browser shows.
    virtual void loadPage(const std::string& url) = 0;
    // The server commands, read from the local tables on first use.
    virtual std::shared_ptr<ServerCommands> getServerCommands() = 0;
    // The store held for a change of the local tables; none (and the user
    // told) when it stayed in use. AtOnce never waits.
    virtual std::unique_ptr<VornCoreStoreEnv::Hold> holdStore() = 0;
    virtual std::unique_ptr<VornCoreStoreEnv::Hold> holdStoreAtOnce() = 0;
    // The settings record's set-up step (0 without a record).
    virtual std::int32_t setupStep() = 0;

    // ---- asked by the dialogs' and pages' groups
    // Their owners are built after the asking group, most of them over it
    // (the tab strip's, the run pages'), so they meet here.
    // The address bar's typed text (the top bar's): each change of the tab set clears it.
    virtual void setSearchText(std::string text) = 0;
    // Whether the page stays out of the history and the saved tabs; the
    // pre-authentication a restored page calls for, and its start in that
    // tab, which gives the address to load.
    virtual bool isFilteredUrl(const std::optional<std::string>& url) = 0;
    virtual std::shared_ptr<ServerMethod> getPreAauth(const std::optional<std::string>& url) = 0;
    virtual std::string beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                                     const std::string& tab) = 0;
    // Whether the identity store holds no personal code yet, and whether it holds one.
    virtual bool lacksPersonalFactor() = 0;
    virtual bool personalFactorExists() = 0;
    // Under the GUI lock: the open dialog closes, answered or cancelled.
    virtual void closeOpenDialog(bool answered) = 0;

    // ---- asked by the facade's groups
    // The identity store's browser variables (through the workflow's core,
    // resp. its login processor); none (false, nothing, unknown) without them.
    virtual bool hasBrowserVars(const std::string& spid, const std::string& name) = 0;
    virtual std::optional<std::vector<VornCoreBrowserVariable>> readStoredValues(const std::string& spid,
                                                                                 const std::string& name) = 0;
    virtual VornReturnCode writeStoredValues(const std::vector<VornCoreBrowserVariable>& variables) = 0;
    // Whether a script matched for that page and tab may still run there.
    virtual bool mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) = 0;
    // The login operations the control view's commands start (on a task of their own).
    virtual void runLocalFactorTask(VornCommand command) = 0;
    virtual bool allowComfortFactorChange(bool add) = 0;
};

}  // namespace vorn
