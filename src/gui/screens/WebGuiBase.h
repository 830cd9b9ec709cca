#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "env/VornGuiPort.h"
#include "env/VornLocalTablesPort.h"
#include "env/VornScreenPort.h"
#include "gui/screens/BackgroundTasks.h"
#include "gui/views/DisplayMode.h"
#include "gui/commands/ServerCommand.h"
#include "gui/commands/ServerCommands.h"
#include "gui/navigation/WebGuiAction.h"

namespace vorn {

class VornRes;

// The abstract user interface that the workflow (through its GUI port), the
// main form and the navigation handlers reach the screens through. Every
// operation is virtual; the defaults here are the ones the screen generator
// and the platform binding override. Question dialogs that nobody
// implemented answer 0, never consent. Background tasks (invokeLater) run on
// a small fixed pool of threads, joined by shutdown(), which the most derived
// class calls in its destructor.
class WebGuiBase : public VornGuiPort {
public:
    WebGuiBase() = default;
    ~WebGuiBase() override;
    WebGuiBase(const WebGuiBase&) = delete;
    WebGuiBase& operator=(const WebGuiBase&) = delete;

    // ---- the local tables and the workflow, given at start-up
    virtual std::shared_ptr<VornLocalTablesPort> getPersistence1() const;
    virtual void setPersistence(std::shared_ptr<VornLocalTablesPort> tables);
    virtual std::shared_ptr<VornScreenPort> getWorkflow() const;
    virtual void setUserWorkflow(std::shared_ptr<VornScreenPort> workflow);

    virtual void init() = 0;
    virtual std::string renderScreen() { return std::string(); }

    virtual DisplayMode getDisplayMode() const { return displayMode_.load(); }
    // Logs "setDisplayMode, displayMode=" and the name (tag "WebGui").
    virtual void setDisplayMode(DisplayMode mode);
    virtual void hideBrowser() { setDisplayMode(DisplayMode::DEFAULT); }
    virtual void startScan();

    virtual std::optional<std::string> getMainStatus() const;
    // The second value is not kept.
    void setMainStatus(const Text& status, const Text& detail = std::nullopt) override;

    // getMyVornAddress() with "https://" in front unless it begins with
    // "http"; none without an address ("" gives "https://").
    virtual std::optional<std::string> getMyVornAddressLink();
    virtual std::optional<std::string> getSyncServer() { return getMyVornAddress(); }
    virtual std::optional<std::string> getMyVornAddress() { return std::string(); }
    virtual std::string getMyVornDefaultAddress() { return std::string(); }
    virtual std::string getVersion() { return std::string(); }

    virtual WebGuiAction processUrl(const std::string& url) { return processControlUrl(url); }
    // Both let every navigation through unless a subclass classifies it.
    virtual WebGuiAction processControlUrl(const std::string& url);
    virtual WebGuiAction processContentUrl(const std::string& url);
    virtual bool processReturnUrl(const std::string& /*url*/) { return false; }

    // ---- dialogs with a default body (the rest are the generator's)
    void errorBlockingDialog(const Text& /*text*/) override {}
    std::int32_t verifyHtmlDialog(const Text& /*html*/) override { return 0; }
    std::int32_t verifyDialog(const Text& /*text*/, const Text& /*heading*/) override { return 0; }
    std::int32_t verifyDialog(const Text& /*message*/, const Text& /*title*/, const Text& /*yesText*/,
                              const Text& /*noText*/) override {
        return 0;
    }
    std::int32_t verifyIcon(const Text& /*text*/, const OptBytes& /*iconData*/) override { return 0; }
    std::int32_t verifyDialog(const Text& /*text*/, const Text& /*title*/, const OptBytes& /*iconData*/) override {
        return 0;
    }
    virtual bool usbQuestionDialog() { return false; }
    void displayIconConfirmationNonBlocking(const Text& /*text*/, const OptBytes& /*iconData*/) override {}
    // The typed text, or none.
    virtual std::optional<std::string> getText(const Text& /*title*/, const Text& /*header*/,
                                               const Text& /*value*/) {
        return std::nullopt;
    }
    OptBytes getReplicaStory(std::int32_t, std::int32_t, const std::vector<OptBytes>&) override { return std::nullopt; }
    OptBytes createReplicaStory(std::int32_t, std::int32_t, const std::vector<OptBytes>&) override {
        return std::nullopt;
    }
    OptBytes getPictureBoardStory(PictureBoardModelPort& /*board*/, const Text& /*title*/, const Text& /*text*/,
                                  const Text& /*factorName*/, std::int32_t /*mode*/) override {
        return std::nullopt;
    }
    std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorTechnologySelector(
        const Text&, const Text&, const Text&, const std::vector<LocalFactorTechnology>&) override {
        return nullptr;
    }
    // Never given a body: always none.
    virtual std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorSelector(
        const Text&, const Text&, const Text&, const std::vector<LocalFactorTechnology>&) {
        return nullptr;
    }
    OptBytes htmlBluetoothConfirm(const Text&, const Text&, const Text&, const Text&) override { return std::nullopt; }
    OptBytes htmlBluetoothSelector() override { return std::nullopt; }
    // -7: no biometric check is available (never a pass, never a cancel).
    std::int32_t htmlFingerprintTouchId(const Text&, const Text&, const Text&) override { return -7; }
    OptBytes htmlNfc(const Text&, const Text&, const Text&) override { return std::nullopt; }
    std::optional<std::string> confirmGenericTransactionWithSelection(const OptChars&, const Text&,
                                                                      const std::vector<std::string>&) override {
        return std::nullopt;
    }

    // A pool thread runs the task under the name "Thread N"; returns at once.
    // With the pool's queue full the task is refused (and dropped).
    virtual void invokeLater(std::function<void()> task);
    // Whether a code can be scanned here (the scan entries show).
    virtual bool hasCamera() { return false; }
    // Whether the screens take a phone's layout: no tab strip, and the bar's
    // back, forward and reload buttons hidden.
    virtual bool hasPhoneLayout() { return false; }

    virtual std::shared_ptr<VornRes> getVornRes() const { return nullptr; }
    virtual void setVornRes(std::shared_ptr<VornRes> res) = 0;

    virtual void readServerCommands() = 0;
    // The command list, read first while there is none.
    virtual std::shared_ptr<ServerCommands> getServerCommands();
    // A run changed the browser controls: reads the commands again; the
    // arguments are not used.
    void updateBrowserControl(const OptChars& spId, const Text& value, const Text& url) override;
    // The command of the KSON text; none (and one log line) when it cannot
    // be read.
    virtual std::shared_ptr<ServerCommand> parseCommand(const std::optional<std::string>& text);
    // Keeps the local service of a BROWSER, INDIVIDUAL, USER or USER_TEST
    // command in step with it: a disabled command deletes the service; else
    // it is created (visible) or updated with the command's display name,
    // name, address, icon (when not empty) and the scope, marked deleted for
    // a user's own commands, and stored. True when a service was created.
    virtual bool updateProviderFromBrowserControl(const ServerCommand& command, const std::optional<std::string>& scope);

    virtual void clearContentCache() = 0;
    void signalReplicaUse(VornCoreMessageCode /*code*/) override {}
    void cancelReplicaUse() override {}
    void signalReplicaFinish() override {}
    virtual bool setHomeVuxUrl(const std::optional<std::string>& /*url*/) { return false; }
    virtual void cancelBringFront() {}
    virtual void loadPage(const std::string& url) = 0;
    virtual bool canUpload(const std::optional<std::string>& /*url*/) { return true; }
    virtual bool canDownload(const std::optional<std::string>& /*url*/) { return true; }
    virtual bool checkRegex(const std::string& /*pattern*/, const std::string& /*text*/) { return false; }

    // Joins the background threads; later tasks are dropped.
    void shutdown() { tasks_.shutdown(); }
    const BackgroundTasks& backgroundTasks() const { return tasks_; }

protected:
    // The command list as it stands, and its replacement.
    std::shared_ptr<ServerCommands> currentServerCommands() const;
    void setServerCommands(std::shared_ptr<ServerCommands> commands);

private:
    std::atomic<DisplayModeId> displayMode_{DisplayModeId::DEFAULT};
    mutable std::mutex baseMutex_;
    std::shared_ptr<VornLocalTablesPort> persistence_;
    std::shared_ptr<VornScreenPort> workflow_;
    std::optional<std::string> mainStatus_;
    std::shared_ptr<ServerCommands> serverCommands_;
    BackgroundTasks tasks_;
};

}  // namespace vorn
