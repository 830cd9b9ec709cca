/*
 * Walks GTK's list of top-level windows and returns the active one, else the first visible one,
 * else null; the caller gets a borrowed pointer and no reference.
 */
#include "app/gtk/GtkWindows.h"

#include <gtk/gtk.h>

namespace vorn {

GtkWindow* GtkWindows::active() {
    GListModel* toplevels = gtk_window_get_toplevels();
    GtkWindow* first = nullptr;
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
        g_object_unref(window);  // the list keeps it
        if (gtk_window_is_active(window)) {
            return window;
        }
        if (first == nullptr && gtk_widget_get_visible(GTK_WIDGET(window))) {
            first = window;
        }
    }
    return first;
}

}  // namespace vorn
