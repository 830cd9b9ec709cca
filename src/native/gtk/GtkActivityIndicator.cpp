/*
 * Lays a pulsing progress bar over a window's views and shows or hides it on request. Requests are
 * posted to the GTK thread, where the bar, the timer and the listener are changed. Each posted
 * task holds the shared state, so it can still run after the indicator itself is destroyed.
 */
#include "native/gtk/GtkActivityIndicator.h"

#include <gtk/gtk.h>

#include "gui/gtk/GtkUiThread.h"

namespace vorn {

struct GtkActivityIndicator::State {
    GtkWidget* bar = nullptr;
    // Zero means no timer is running.
    guint pulse = 0;
    std::function<void(bool)> changed;  // on the GTK thread
};

namespace {

constexpr guint PULSE_MILLIS = 120;

gboolean onPulse(gpointer data) {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<GtkActivityIndicator::State*>(data)->bar));
    return G_SOURCE_CONTINUE;
}

void apply(GtkActivityIndicator::State& state, bool active) {
    // A repeated request ends here, so the listener hears only real changes and no second timer
    // starts.
    if (state.bar == nullptr || gtk_widget_get_visible(state.bar) == (active ? TRUE : FALSE)) {
        return;
    }
    gtk_widget_set_visible(state.bar, active);
    if (active && state.pulse == 0) {
        // The timer gets a bare pointer to the state, so it must be removed before the state is
        // freed.
        state.pulse = g_timeout_add(PULSE_MILLIS, &onPulse, &state);
    } else if (!active && state.pulse != 0) {
        g_source_remove(state.pulse);
        state.pulse = 0;
    }
    if (state.changed) {
        state.changed(active);
    }
}

}  // namespace

GtkActivityIndicator::GtkActivityIndicator(GtkWindow* window) : state_(std::make_shared<State>()) {
    GtkWidget* views = gtk_window_get_child(window);
    GtkWidget* overlay = gtk_overlay_new();
    if (views != nullptr) {
        // Unsetting the child drops the window's reference; this one keeps the views alive until
        // the overlay holds them.
        g_object_ref(views);
        gtk_window_set_child(window, nullptr);
        gtk_overlay_set_child(GTK_OVERLAY(overlay), views);
        g_object_unref(views);
    }
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(bar), 0.08);
    gtk_widget_set_valign(bar, GTK_ALIGN_START);
    gtk_widget_set_halign(bar, GTK_ALIGN_FILL);
    gtk_widget_set_can_target(bar, FALSE);  // clicks go to the views below
    gtk_widget_set_visible(bar, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bar);
    gtk_window_set_child(window, overlay);
    state_->bar = bar;
}

GtkActivityIndicator::~GtkActivityIndicator() {
    // The window, and the bar with it, may outlive this object.
    GtkUiThread::post([state = state_] {
        if (state->pulse != 0) {
            g_source_remove(state->pulse);
            state->pulse = 0;
        }
        state->changed = nullptr;
        // Any task that runs after this finds no bar and does nothing.
        state->bar = nullptr;
    });
}

void GtkActivityIndicator::setActive(bool active) {
    GtkUiThread::post([state = state_, active] { apply(*state, active); });
}

void GtkActivityIndicator::setChanged(std::function<void(bool shown)> changed) {
    GtkUiThread::post([state = state_, changed = std::move(changed)]() mutable { state->changed = std::move(changed); });
}

bool GtkActivityIndicator::isShown() const {
    return state_->bar != nullptr && gtk_widget_get_visible(state_->bar);
}

}  // namespace vorn
