#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/VornCoreStoreEnv.h"
#include "env/VornGuiPort.h"
#include "env/VornLocalTablesPort.h"
#include "env/VornScreenPort.h"
#include "gui/screens/BackgroundTasks.h"
#include "gui/views/DisplayMode.h"
#include "gui/commands/ServerCommand.h"
#include "gui/commands/ServerCommands.h"
#include "gui/navigation/WebGuiAction.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"

namespace vorn {

class VornRes;

// The abstract user interface that the workflow (through its GUI port), the
// main form and the navigation handlers reach the screens through. The
// defaults here are the ones the screen generator and the platform binding
// override; the port's dialogs are the screens'.
// It is the screens' binding (ScreenBinding) with the defaults the web
// binding and the test doubles override, and holds the ScreenContext the
// screen groups share. Background tasks (invokeLater)
// run on the context's small fixed pool of threads, joined by shutdown(),
// which the most derived class calls in its destructor: a task reaches the
// whole object, while the context's own join comes after every level is gone.
class WebGuiBase : public VornGuiPort, public ScreenBinding {
public:
    WebGuiBase() = default;
    ~WebGuiBase() override;
    WebGuiBase(const WebGuiBase&) = delete;
    WebGuiBase& operator=(const WebGuiBase&) = delete;

    // ---- the workflow and its store
    std::shared_ptr<VornScreenPort> getWorkflow() const override;
    // The workflow's store; without one the tables are nobody else's.
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStore();
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStoreAtOnce();

    virtual void init() = 0;
    virtual std::string renderScreen() { return std::string(); }

    // Logs "setDisplayMode, displayMode=" and the name (tag "WebGui").
    void setDisplayMode(DisplayMode mode) override;
    void hideBrowser() override { setDisplayMode(DisplayMode::DEFAULT); }
    void startScan() override;

    // The second value is not kept.
    void setMainStatus(const Text& status, const Text& detail = std::nullopt) override;

    // getMyVornAddress() with "https://" in front unless it begins with
    // "http"; none without an address ("" gives "https://").
    std::optional<std::string> getMyVornAddressLink() override;
    std::optional<std::string> getSyncServer() override { return getMyVornAddress(); }
    std::optional<std::string> getMyVornAddress() override { return std::string(); }
    std::string getVersion() override { return std::string(); }

    WebGuiAction processUrl(const std::string& url) { return processControlUrl(url); }
    // Both let every navigation through unless a subclass classifies it.
    virtual WebGuiAction processControlUrl(const std::string& url);
    virtual WebGuiAction processContentUrl(const std::string& url);
    virtual bool processReturnUrl(const std::string& /*url*/) { return false; }

    // ---- dialogs without a body in any screens: always none
    bool usbQuestionDialog() { return false; }
    // The typed text, or none.
    virtual std::optional<std::string> getText(const Text& /*title*/, const Text& /*header*/,
                                               const Text& /*value*/) {
        return std::nullopt;
    }
    std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorSelector(
        const Text&, const Text&, const Text&, const std::vector<LocalFactorTechnology>&) {
        return nullptr;
    }

    // A pool thread runs the task under the name "Thread N"; returns at once.
    // With the pool's queue full the task is refused (and dropped).
    void invokeLater(std::function<void()> task) override;
    // Whether a code can be scanned here (the scan entries show).
    bool hasCamera() override { return false; }
    // Whether the screens take a phone's layout: no tab strip, and the bar's
    // back, forward and reload buttons hidden.
    bool hasPhoneLayout() override { return false; }

    virtual void readServerCommands() = 0;
    // The command list, read first while there is none.
    std::shared_ptr<ServerCommands> getServerCommands();
    // A run changed the browser controls: reads the commands again; the
    // arguments are not used.
    void updateBrowserControl(const OptChars& spId, const Text& value, const Text& url) override;
    // Keeps the local service of a BROWSER, INDIVIDUAL, USER or USER_TEST
    // command in step with it: a disabled command deletes the service; else
    // it is created (visible) or updated with the command's display name,
    // name, address, icon (when not empty) and the scope, marked deleted for
    // a user's own commands, and stored. True when a service was created.
    bool updateProviderFromBrowserControl(const ServerCommand& command, const std::optional<std::string>& scope);

    void clearContentCache() override = 0;
    void signalReplicaUse(VornCoreMessageCode /*code*/) override {}
    void cancelReplicaUse() override {}
    void signalReplicaFinish() override {}
    bool setHomeVuxUrl(const std::optional<std::string>& /*url*/) { return false; }
    void cancelBringFront() {}
    virtual void loadPage(const std::string& url) = 0;
    void loadContent(const std::string& /*address*/) override {}
    virtual bool canUpload(const std::optional<std::string>& /*url*/) { return true; }
    virtual bool canDownload(const std::optional<std::string>& /*url*/) { return true; }
    virtual bool checkRegex(const std::string& /*pattern*/, const std::string& /*text*/) { return false; }

    // Joins the background threads; later tasks are dropped.
    void shutdown() { context_.shutdown(); }
    const BackgroundTasks& backgroundTasks() const { return context_.backgroundTasks(); }

    // The state the screen groups share.
    ScreenContext& context() { return context_; }
    const ScreenContext& context() const { return context_; }

protected:
    // The command list as it stands, and its replacement.
    std::shared_ptr<ServerCommands> currentServerCommands() const { return context_.currentServerCommands(); }
    void setServerCommands(std::shared_ptr<ServerCommands> commands) {
        context_.setServerCommands(std::move(commands));
    }

private:
    ScreenContext context_;
};

}  // namespace vorn
