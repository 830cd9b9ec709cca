// The desktop tests' way to a shown window and its buttons: `findWindow` and
// `findButton` on the GTK thread, `untilShown` from any other.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "gui/gtk/GtkUiThread.h"

namespace vorn {

// A shown window by its title; nullptr while none shows.
inline GtkWindow* findWindow(const std::string& title) {
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
        g_object_unref(window);
        const char* shown = gtk_window_get_title(window);
        if (shown != nullptr && title == shown && gtk_widget_get_visible(GTK_WIDGET(window))) {
            return window;
        }
    }
    return nullptr;
}

// The button of that label under the widget, itself included; nullptr where there is none.
inline GtkWidget* findButton(GtkWidget* root, const std::string& label) {
    if (GTK_IS_BUTTON(root)) {
        const char* text = gtk_button_get_label(GTK_BUTTON(root));
        if (text != nullptr && label == text) {
            return root;
        }
    }
    for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = findButton(child, label)) {
            return found;
        }
    }
    return nullptr;
}

// Looks on the GTK thread, a turn at a time (each lets it draw), until the
// window of that title shows and `act` on it answers true; false when that
// never happens.
inline bool untilShown(const std::string& title, const std::function<bool(GtkWindow*)>& act) {
    for (int turn = 0; turn < 3000; ++turn) {
        bool done = false;
        GtkUiThread::runAndWait([&] {
            if (GtkWindow* window = findWindow(title)) {
                done = act(window);
            }
        });
        if (done) {
            return true;
        }
    }
    return false;
}

}  // namespace vorn
