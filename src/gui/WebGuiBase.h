#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gui/BackgroundTasks.h"
#include "gui/DisplayMode.h"
#include "gui/ServerCommand.h"
#include "gui/ServerCommands.h"
#include "gui/WebGuiAction.h"

namespace vorn {

class VornRes;

// The abstract user interface that the workflow, the main form and the
// navigation handlers reach the screens through. Every operation is virtual;
// the defaults here are the ones the screen generator and the platform
// binding override. Background tasks (invokeLater) each get a thread of their
// own, joined by shutdown(), which the most derived class calls in its
// destructor.
class WebGuiBase {
public:
    WebGuiBase() = default;
    virtual ~WebGuiBase();
    WebGuiBase(const WebGuiBase&) = delete;
    WebGuiBase& operator=(const WebGuiBase&) = delete;

    virtual void init() = 0;
    virtual void refreshResources() = 0;
    virtual std::string renderScreen() { return std::string(); }

    virtual DisplayMode getDisplayMode() const { return displayMode_.load(); }
    // Logs "setDisplayMode, displayMode=" and the name (tag "WebGui").
    virtual void setDisplayMode(DisplayMode mode);
    virtual void hideBrowser() { setDisplayMode(DisplayMode::DEFAULT); }
    virtual void startScan();

    virtual std::optional<std::string> getMainStatus() const;
    // The second value is not kept.
    virtual void setMainStatus(std::optional<std::string> status, const void* ignored = nullptr);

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

    virtual bool usbQuestionDialog() { return false; }

    // A new thread named "Thread N" runs the task; returns at once.
    virtual void invokeLater(std::function<void()> task);
    virtual bool hasCamera() { return false; }

    virtual std::shared_ptr<VornRes> getVornRes() const { return nullptr; }
    virtual void setVornRes(std::shared_ptr<VornRes> res) = 0;

    virtual void readServerCommands() = 0;
    // The command list, read first while there is none.
    virtual std::shared_ptr<ServerCommands> getServerCommands();
    // Reads the commands again; the arguments are not used.
    virtual void updateBrowserControl() { readServerCommands(); }
    // The command of the KSON text; none (and one log line) when it cannot
    // be read.
    virtual std::shared_ptr<ServerCommand> parseCommand(const std::optional<std::string>& text);

    virtual void clearContentCache() = 0;
    virtual void guiSignalReplicaUse(const std::optional<std::string>& /*text*/) {}
    virtual void guiCancelReplicaUse() {}
    virtual void guiSignalReplicaFinish() {}
    virtual bool setHomeVuxUrl(const std::optional<std::string>& /*url*/) { return false; }
    virtual void cancelBringFront() {}
    virtual void loadPage(const std::string& url) = 0;
    virtual bool canUpload(const std::optional<std::string>& /*url*/) { return true; }
    virtual bool canDownload(const std::optional<std::string>& /*url*/) { return true; }
    virtual void wipe() = 0;
    virtual bool checkRegex(const std::string& /*pattern*/, const std::string& /*text*/) { return false; }

    // Joins the background threads; later tasks are dropped.
    void shutdown() { tasks_.shutdown(); }

protected:
    // The command list as it stands, and its replacement.
    std::shared_ptr<ServerCommands> currentServerCommands() const;
    void setServerCommands(std::shared_ptr<ServerCommands> commands);

private:
    std::atomic<DisplayModeId> displayMode_{DisplayModeId::DEFAULT};
    mutable std::mutex baseMutex_;
    std::optional<std::string> mainStatus_;
    std::shared_ptr<ServerCommands> serverCommands_;
    BackgroundTasks tasks_;
};

}  // namespace vorn
