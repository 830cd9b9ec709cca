/*
 * Drives real modal dialogs the way a user would and checks the answer that show gives back. Since
 * show blocks until the dialog is answered, it runs on a worker, while untilShown finds the window
 * by its title and acts on it. Widgets are touched on the GTK thread.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "app/gtk/GtkModalDialog.h"
#include "GtkWindowLookup.h"
#include "gui/gtk/GtkUiThread.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Shows the dialog from a worker and, once it is up, does what the user does.
bool answer(const std::string& title, const std::function<void(GtkWindow*)>& user) {
    GtkUiThread::ensureStarted();
    auto shown = std::async(std::launch::async, [&] {
        GtkModalDialog dialog;
        return dialog.show(title, "The <b>body</b> text", "OK", std::string_view("Cancel"));
    });
    const bool acted = untilShown(title, [&](GtkWindow* window) {
        user(window);
        return true;
    });
    // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns bool.
    EXPECT_TRUE(acted) << "the dialog never came up";
    EXPECT_EQ(shown.wait_for(30s), std::future_status::ready);
    return shown.get();
}

TEST(GtkModalDialogTest, OkCancelAndClosingGiveTheirAnswers) {
    EXPECT_TRUE(answer("Answer OK", [](GtkWindow* window) {
        g_signal_emit_by_name(findButton(GTK_WIDGET(window), "OK"), "clicked");
    }));
    EXPECT_FALSE(answer("Answer cancel", [](GtkWindow* window) {
        g_signal_emit_by_name(findButton(GTK_WIDGET(window), "Cancel"), "clicked");
    }));
    // Closing the window counts as a refusal, the same answer as the Cancel button.
    EXPECT_FALSE(answer("Closed", [](GtkWindow* window) { gtk_window_close(window); }));
    // Each dialog went with its answer.
    bool left = true;
    // Starting from true, left turns false only when the lookup has run and found none of the
    // three titles.
    GtkUiThread::runAndWait([&] { left = findWindow("Answer OK") || findWindow("Answer cancel") || findWindow("Closed"); });
    EXPECT_FALSE(left);
}

TEST(GtkModalDialogTest, TheBodyIsShownAsTextNotMarkup) {
    std::string text;
    EXPECT_TRUE(answer("Plain text", [&](GtkWindow* window) {
        // Searches depth first and gives the first label in the tree; it is a std::function
        // because a lambda cannot name itself to recurse.
        std::function<GtkWidget*(GtkWidget*)> label = [&](GtkWidget* root) -> GtkWidget* {
            if (GTK_IS_LABEL(root)) {
                return root;
            }
            for (GtkWidget* c = gtk_widget_get_first_child(root); c != nullptr; c = gtk_widget_get_next_sibling(c)) {
                if (GtkWidget* found = label(c)) {
                    return found;
                }
            }
            return nullptr;
        };
        GtkWidget* body = label(GTK_WIDGET(window));
        ASSERT_NE(body, nullptr);
        // With markup on, GTK would parse the tags and this call would return "The body text"; the
        // tags surviving shows they were taken literally.
        text = gtk_label_get_text(GTK_LABEL(body));
        EXPECT_FALSE(gtk_label_get_use_markup(GTK_LABEL(body)));
        g_signal_emit_by_name(findButton(GTK_WIDGET(window), "OK"), "clicked");
    }));
    EXPECT_EQ(text, "The <b>body</b> text");
}

TEST(GtkModalDialogTest, AChildOfTheNamedWindowThatTheEndClosesForGood) {
    GtkUiThread::ensureStarted();
    GtkWindow* main = nullptr;
    GtkUiThread::runAndWait([&] { main = GTK_WINDOW(gtk_window_new()); });
    GtkModalDialog dialog([&] { return main; });
    // No cancel label is passed here, yet the dialog must still be able to end with false.
    auto shown = std::async(std::launch::async, [&] { return dialog.show("Held", "body", "OK", std::nullopt); });
    const bool up = untilShown("Held", [&](GtkWindow* window) {
        EXPECT_EQ(gtk_window_get_transient_for(window), main);
        EXPECT_TRUE(gtk_window_get_modal(window));
        // The test creates main but never shows it, so its being visible is the dialog's doing.
        EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(main))) << "the parent is shown before its child";
        return true;
    });
    ASSERT_TRUE(up) << "the dialog never came up";
    // The application ends from another thread: the open dialog answers
    // cancel, and a later one does so at once.
    dialog.closeForGood();
    ASSERT_EQ(shown.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(shown.get());
    EXPECT_TRUE(dialog.isClosedForGood());
    // Called straight from the test thread with nobody to answer it, so it has to return without
    // waiting for a user.
    EXPECT_FALSE(dialog.show("Later", "body", "OK", std::nullopt));
    bool left = true;
    GtkUiThread::runAndWait([&] {
        left = findWindow("Held") != nullptr || findWindow("Later") != nullptr;
        // GTK keeps its own reference to a toplevel window, so main stays until it is destroyed
        // explicitly, here after show has returned.
        gtk_window_destroy(main);
    });
    EXPECT_FALSE(left);
}

}  // namespace
}  // namespace vorn
