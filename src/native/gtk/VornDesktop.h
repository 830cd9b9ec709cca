#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "native/DesktopOptions.h"

typedef struct _GApplication GApplication;
typedef struct _GApplicationCommandLine GApplicationCommandLine;
typedef struct _GtkApplication GtkApplication;

namespace vorn {

class GtkActivityIndicator;
class GtkDisplay;
class GtkDownloads;
class GtkWebHost;
class LifecycleDriver;
class VornApplicationStub;

// The desktop program: one instance per user session and instance name
// (`--instance`). The first start becomes the primary and owns the window; a
// later start of the same instance hands its launch text over the session
// bus, verbatim, to the primary's launch-URL keeper and exits 0, unless it
// names a store (--store) other than the primary's: then it hands nothing
// over, says so on standard error and exits 3. Without a session bus every
// start runs alone.
//
// The primary wires the device side (natives, keychain, entropy sources),
// the display on the GTK thread, the web views and the application stub,
// and turns the window's and the signals' events into the lifecycle's.
class VornDesktop {
public:
    explicit VornDesktop(DesktopOptions options);
    ~VornDesktop();
    VornDesktop(const VornDesktop&) = delete;
    VornDesktop& operator=(const VornDesktop&) = delete;

    // The process entry: the exit code. It first keeps the process out of
    // core dumps (ProcessHardening).
    static int main(int argc, char** argv);
    int run(int argc, char** argv);

private:
    static void onStartup(GApplication* application, void* data);
    static int onCommandLine(GApplication* application, GApplicationCommandLine* commandLine, void* data);

    void start();
    int handOver(GApplicationCommandLine* commandLine);
    void finish();
    // Keeps the window's size for the next start; on the GTK thread.
    void rememberWindowSize();
    void writeResult(const std::string& line);
    // With VORN_FIRST_SCREEN set, one line "first screen shown <ms>" (since
    // the process's start in /proc/self/stat) on standard error, once the
    // control view's first screen has loaded with its text, its fonts are
    // ready and a frame has gone out: the signal the start-up benchmark
    // waits for. The steps on the way are written before it (StartupSteps).
    void reportFirstScreen();
#ifdef VORN_TEST_HOOKS
    void installTestHooks();
    // Writes what the control view shows after each of its loads, each
    // change of the indicator and every quarter second.
    void probePages();
    void wakeProbe();
    void stopProbe();
#endif

    DesktopOptions options_;
    std::string store_;  // the primary's store, as an absolute path
    GtkApplication* application_ = nullptr;
    bool started_ = false;
    std::optional<std::string> failure_;  // why the application failed, when it did
    std::shared_ptr<GtkDisplay> display_;
    std::shared_ptr<GtkWebHost> host_;
    std::shared_ptr<GtkActivityIndicator> indicator_;
    std::unique_ptr<GtkDownloads> downloads_;
    std::unique_ptr<GtkDownloads> keyedDownloads_;
    std::shared_ptr<VornApplicationStub> stub_;
    std::unique_ptr<LifecycleDriver> driver_;
    std::thread exitWatcher_;
    bool firstScreenShown_ = false;  // GTK thread only
#ifdef VORN_TEST_HOOKS
    std::thread probe_;
    std::mutex probeMutex_;
    std::condition_variable probeWake_;
    bool probeWanted_ = false;
    bool probeStopped_ = false;
#endif
};

}  // namespace vorn
