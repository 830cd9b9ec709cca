#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/VornCoreBrowserVariable.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {
class DialogDesk;
class LoginProcessor;
class ServerCommand;
class ServerCommands;
class ServerMethod;
class TabControl;
class TabStrip;
class VornLocalTablesPort;
class VornRes;
class VornScreenPort;
class VornServiceRecord;

// The provider values: a service's login values kept in the identity store
// as one browser variable per command (under the command's name), read back
// for a page that asks for them and put into the command's login scripts.
// It owns the mark of the one reading that may run at a time.
class ProviderValues {
public:
    using Text = std::optional<std::string>;

    // The user's consent and the values are asked through the dialog desk;
    // a script runs in the tab the tab strip has current.
    ProviderValues(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, DialogDesk& dialogs,
                   TabStrip& tabs)
        : context_(context), binding_(binding), flow_(flow), dialogs_(dialogs), tabs_(tabs) {}

    // Asks for each variable's value (after a consent when `confirm`) and
    // writes them; the variables written, or none.
    std::optional<std::vector<VornCoreBrowserVariable>> storeProviderValues(
        const std::shared_ptr<VornServiceRecord>& service, bool confirm);
    // Reads the provider values on a task of its own (with the user's consent
    // for a LOGIN method) and runs the method's script with them put in, in
    // the tab and on the page it was matched for.
    void readProviderValues(const std::shared_ptr<ServerCommand>& command, const std::shared_ptr<ServerMethod>& method);
    // Each method's script with every "{name}" (with the quotes around it)
    // replaced by the value as a script string literal, usable for an hour.
    void cacheValues(ServerCommand& command, const std::optional<std::vector<VornCoreBrowserVariable>>& variables);
    void cleanCachedValues(const VornServiceRecord& service);
    // Drops the prepared scripts; the stored values stay.
    void removeServiceValues(const VornServiceRecord& service);
    // Shows the browser and runs the script in the current content view.
    void startLogin(const std::string& script);
    // The identity store's answers: through the workflow's core, resp. the
    // login processor; none (false, nothing, unknown) without them.
    static bool hasBrowserVars(const std::shared_ptr<VornScreenPort>& workflow, const std::string& spid,
                               const std::string& name);
    static std::optional<std::vector<VornCoreBrowserVariable>> readStoredValues(
        const std::shared_ptr<LoginProcessor>& processor, const std::string& spid, const std::string& name);
    static VornReturnCode writeStoredValues(const std::shared_ptr<LoginProcessor>& processor,
                                            const std::vector<VornCoreBrowserVariable>& variables);
    // 1 while the provider values are read.
    std::atomic<std::int32_t>& readingValues() { return readingValues_; }

private:
    void readValuesTask(const std::shared_ptr<ServerCommand>& command, const std::shared_ptr<ServerMethod>& method,
                        const std::optional<std::string>& page, const std::optional<std::string>& tab);
    void startLoginOn(const std::string& script, const std::optional<std::string>& page,
                      const std::optional<std::string>& tab);

    ScreenContext& context_;
    ScreenBinding& binding_;
    ScreenFlow& flow_;
    DialogDesk& dialogs_;
    TabStrip& tabs_;
    std::atomic<std::int32_t> readingValues_{0};
};

}  // namespace vorn
