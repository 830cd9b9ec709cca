// The yardstick of the desktop start-up benchmark: a bare GTK 4 window with
// one WebKitGTK 6 view that loads a small page, the program's window size.
// With VORN_FIRST_SCREEN set it writes "first screen shown <ms>" (since the
// process's start in /proc/self/stat, as the program counts) to standard error once the page has loaded, its fonts are
// ready and a frame has gone out, as the program does, and before it the
// steps both reach ("start-up <step> <ms>": main, toolkit, window, page
// started, page loaded, first screen).
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "native/ProcessStartTime.h"
#include "platform/run/StartupSteps.h"

namespace {

constexpr const char* PAGE =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Bare</title>"
    "<style>body{font-family:sans-serif;margin:2rem;background:#f6f7fb;color:#1d2433}"
    "h1{font-size:1.5rem;font-weight:600}p{line-height:1.5}</style></head>"
    "<body><h1>Welcome</h1><p>A small page with some text, shown by one web view.</p>"
    "<p><button>Continue</button></p></body></html>";

constexpr const char* SHOWN =
    "await document.fonts.ready;"
    "await new Promise(function (done) { requestAnimationFrame(function () { setTimeout(done, 0); }); });"
    "return document.body ? document.body.innerText.length : 0;";

gint64 began = 0;

void onShown(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value == nullptr) {
        std::cerr << "bare window: " << (error != nullptr ? error->message : "no answer") << std::endl;
        g_clear_error(&error);
        return;
    }
    if (jsc_value_to_int32(value) > 0) {
        vorn::StartupSteps::reached("first screen");
        vorn::StartupSteps::end();
        const std::int64_t shownAfter =
            vorn::ProcessStartTime::millisSinceStart().value_or((g_get_monotonic_time() - began) / 1000);
        std::cerr << "first screen shown " << shownAfter << std::endl;
    }
    g_object_unref(value);
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_STARTED) {
        vorn::StartupSteps::reached("page started");
    }
    if (event == WEBKIT_LOAD_FINISHED && std::getenv("VORN_FIRST_SCREEN") != nullptr) {
        vorn::StartupSteps::reached("page loaded");
        webkit_web_view_call_async_javascript_function(view, SHOWN, -1, nullptr, nullptr, nullptr, nullptr, &onShown,
                                                       nullptr);
    }
}

void onActivate(GtkApplication* application, gpointer) {
    vorn::StartupSteps::reached("toolkit");
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 740);
    GtkWidget* view = webkit_web_view_new();
    g_signal_connect(view, "load-changed", G_CALLBACK(&onLoadChanged), nullptr);
    gtk_window_set_child(GTK_WINDOW(window), view);
    gtk_window_present(GTK_WINDOW(window));
    vorn::StartupSteps::reached("window");
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), PAGE, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    began = g_get_monotonic_time();
    if (std::getenv("VORN_FIRST_SCREEN") != nullptr) {
        vorn::StartupSteps::begin(vorn::ProcessStartTime::millisSinceStart().value_or(0));
        vorn::StartupSteps::reached("main");
    }
    GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(&onActivate), nullptr);
    const int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    return status;
}
