#pragma once

#include <functional>
#include <memory>

typedef struct _GtkWindow GtkWindow;

namespace vorn {

// The window's own activity indicator: a thin pulsing bar along the top of
// the window, over its views, shown while the program waits for a page or
// a server. Made on the GTK thread over a window whose child is set; it
// puts that child under an overlay that holds the bar.
class GtkActivityIndicator {
public:
    explicit GtkActivityIndicator(GtkWindow* window);
    ~GtkActivityIndicator();
    GtkActivityIndicator(const GtkActivityIndicator&) = delete;
    GtkActivityIndicator& operator=(const GtkActivityIndicator&) = delete;

    // Shows or hides the bar; any thread (carried out on the GTK thread, in
    // the order of the calls). `changed` hears of each change done there.
    void setActive(bool active);
    void setChanged(std::function<void(bool shown)> changed);
    // Whether the bar is on the screen now; on the GTK thread only.
    bool isShown() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vorn
