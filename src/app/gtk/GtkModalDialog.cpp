/*
 * Shows a message dialog on the GTK thread and runs a nested main loop until its answer is given.
 * The answer lives in the stack frame of the showing function; the buttons, the close handler and
 * the set of open dialogs all point to it. Whoever marks it first decides, and the loop then ends
 * and destroys the window. Closing from elsewhere marks the open answers as cancelled and wakes
 * the loop.
 */
#include "app/gtk/GtkModalDialog.h"

#include <gtk/gtk.h>

#include <set>
#include <string>

#include "app/gtk/GtkWindows.h"
#include "gui/gtk/GtkUiThread.h"

namespace vorn {

// The dialogs waiting for an answer.
struct GtkModalDialog::State {
    // `given` ends the loop and freezes `ok`: a cancel that arrives after an OK changes nothing.
    struct Answer {
        bool given = false;
        bool ok = false;
    };
    // Several can be open at once, as a dialog's nested loop may run a task that shows another.
    // The loops sit on one stack, so an outer dialog returns only after the inner one, even if it
    // was answered earlier.
    std::set<Answer*> open;
};

namespace {

using Answer = GtkModalDialog::State::Answer;

void answer(GtkWidget* button, bool ok) {
    auto* state = static_cast<Answer*>(g_object_get_data(G_OBJECT(button), "vorn-answer"));
    if (state != nullptr && !state->given) {
        state->given = true;
        state->ok = ok;
    }
}

void onOk(GtkButton* button, gpointer /*data*/) { answer(GTK_WIDGET(button), true); }
void onCancel(GtkButton* button, gpointer /*data*/) { answer(GTK_WIDGET(button), false); }

gboolean onClose(GtkWindow* /*window*/, gpointer data) {
    auto* state = static_cast<Answer*>(data);
    if (!state->given) {
        state->given = true;
        state->ok = false;
    }
    return TRUE;  // destroyed below, once the loop has ended
}

// Only marks the answers; each loop takes its own entry out afterwards, so the set does not change
// while it is walked.
void closeOnUiThread(GtkModalDialog::State& dialogs) {
    for (Answer* state : dialogs.open) {
        if (!state->given) {
            state->given = true;
            state->ok = false;
        }
    }
    // A loop asleep in its iteration would not notice the flag until some other event came.
    g_main_context_wakeup(g_main_context_default());
}

bool showOnUiThread(GtkModalDialog::State& dialogs, GtkWindow* parent, const std::string& title,
                    const std::string& body, const std::string& okLabel,
                    const std::optional<std::string>& cancelLabel) {
    Answer state;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_title(window, title.c_str());
    // A child of the main window: without a window manager a free one would
    // open under it, out of sight.
    gtk_window_set_modal(window, TRUE);
    if (parent == nullptr) {
        parent = GtkWindows::active();
    }
    if (parent != nullptr) {
        gtk_window_set_transient_for(window, parent);
        // Mapped after its parent, so that it stacks above it also when no
        // window manager keeps it there.
        if (!gtk_widget_get_visible(GTK_WIDGET(parent))) {
            gtk_window_present(parent);
        }
    }
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_margin_start(box, 18);
    gtk_widget_set_margin_end(box, 18);
    gtk_widget_set_margin_top(box, 18);
    gtk_widget_set_margin_bottom(box, 18);
    // Plain text: the body is never read as markup.
    GtkWidget* label = gtk_label_new(body.c_str());
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_box_append(GTK_BOX(box), label);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    if (cancelLabel) {
        GtkWidget* cancel = gtk_button_new_with_label(cancelLabel->c_str());
        // The button finds its dialog's answer through this pointer, which allows one pair of
        // handlers to serve all dialogs.
        g_object_set_data(G_OBJECT(cancel), "vorn-answer", &state);
        g_signal_connect(cancel, "clicked", G_CALLBACK(&onCancel), nullptr);
        gtk_box_append(GTK_BOX(buttons), cancel);
    }
    GtkWidget* ok = gtk_button_new_with_label(okLabel.c_str());
    g_object_set_data(G_OBJECT(ok), "vorn-answer", &state);
    g_signal_connect(ok, "clicked", G_CALLBACK(&onOk), nullptr);
    gtk_box_append(GTK_BOX(buttons), ok);
    gtk_box_append(GTK_BOX(box), buttons);
    gtk_window_set_child(window, box);
    g_signal_connect(window, "close-request", G_CALLBACK(&onClose), &state);
    gtk_window_present(window);
    // Entered before the loop starts. No close can slip in between presenting and inserting, since
    // closes run on this same thread.
    dialogs.open.insert(&state);
    while (!state.given) {
        g_main_context_iteration(g_main_context_default(), TRUE);
    }
    // Both steps must come before the return: the set, the buttons and the close handler point to
    // `state`, which ends with this frame.
    dialogs.open.erase(&state);
    gtk_window_destroy(window);
    return state.ok;
}

}  // namespace

GtkModalDialog::GtkModalDialog(std::function<GtkWindow*()> parent)
    : parent_(std::move(parent)), state_(std::make_shared<State>()) {}

void GtkModalDialog::closeOpen() {
    if (GtkUiThread::isCurrent()) {
        closeOnUiThread(*state_);
    } else {
        // The task shares the state, so the set still exists if the dialog object is gone when the
        // task runs.
        GtkUiThread::post([state = state_] { closeOnUiThread(*state); });
    }
}

bool GtkModalDialog::show(std::string_view title, std::string_view body, std::string_view okLabel,
                          std::optional<std::string_view> cancelLabel) {
    // The views need not end in a null character, which GTK's C strings require, so they are
    // copied first.
    const std::string titleText(title);
    const std::string bodyText(body);
    const std::string okText(okLabel);
    const std::optional<std::string> cancelText =
        cancelLabel ? std::optional<std::string>(std::string(*cancelLabel)) : std::nullopt;
    bool ok = false;
    // Spares the trip to the GTK thread; the check inside the task covers a close that comes after
    // this one.
    if (isClosedForGood()) {
        return false;
    }
    GtkUiThread::runAndWait([&] {
        // Closed while the task waited: the open set missed it.
        ok = !isClosedForGood() && showOnUiThread(*state_, parent_ ? parent_() : nullptr, titleText, bodyText, okText, cancelText);
    });
    return ok;
}

}  // namespace vorn
