#pragma once

typedef struct _GtkWindow GtkWindow;

namespace vorn {

// The program's windows as dialogs need them. GTK thread only.
class GtkWindows {
public:
    GtkWindows() = delete;

    // The active top-level window, else the first one; none without windows.
    static GtkWindow* active();
};

}  // namespace vorn
