#pragma once

#include <functional>
#include <memory>

#include "platform/display/Display.h"

typedef struct _GtkWindow GtkWindow;

namespace vorn {

class LifecycleDriver;

// The display on the GTK thread (GtkUiThread): that thread is the dispatch
// thread, tasks go through its main context, and `invokeAndBlock` serves
// the context in a nested loop until its worker has ended. It also turns
// the desktop's events into the lifecycle driver's: the main window
// minimised or hidden (background), shown again (foreground), closed
// (terminate), and SIGTERM or SIGINT (terminate), the signals taken by the
// main context and never inside a signal handler.
class GtkDisplay : public Display {
public:
    // Starts the GTK thread unless there is one.
    GtkDisplay();
    ~GtkDisplay() override;

    bool isEdt() const override;
    void callSeriallyAndWait(std::function<void()> task) override;
    void callSerially(std::function<void()> task) override;
    void invokeAndBlock(std::function<void()> task) override;

    // On the GTK thread. The driver must outlive the window and this display.
    void watchWindow(GtkWindow* window, LifecycleDriver& driver);
    void watchTerminationSignals(LifecycleDriver& driver);
    // Drops the signal watches (they end with the display as well).
    void unwatchTerminationSignals();

    class WindowWatch;

private:
    // Lets tasks still queued after the display went do nothing.
    struct Gate;
    std::shared_ptr<Gate> gate_;
    std::shared_ptr<WindowWatch> window_;
    unsigned signalSources_[2] = {0, 0};
};

}  // namespace vorn
