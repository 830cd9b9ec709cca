/*
 * Shows a file chooser for PNG and JPEG pictures on the GTK thread and answers the caller's
 * callback with the local path, or with none when nothing usable was accepted.
 */
#include "native/gtk/GtkImageGallery.h"

#include <gtk/gtk.h>

#include <memory>

#include "app/gtk/GtkWindows.h"
#include "foundation/log/Log.h"
#include "gui/gtk/GtkUiThread.h"

namespace vorn {
namespace {

constexpr const char* TAG = "GtkImageGallery";

struct Request {
    ImageGallery::Picked picked;
};

void onResponse(GtkNativeDialog* dialog, int response, gpointer data) {
    // Owns the Request from here on; openGallery released it into the signal's data as a plain
    // pointer.
    std::unique_ptr<Request> request(static_cast<Request*>(data));
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
            if (char* path = g_file_get_path(file)) {
                chosen = std::string(path);
                g_free(path);
            }
            g_object_unref(file);
        }
    }
    // Drops the reference that gtk_file_chooser_native_new gave openGallery. It comes after the
    // file is read, since the dialog may end with it.
    g_object_unref(dialog);
    try {
        request->picked(std::move(chosen));
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("the answer failed: ") + error.what());
    }
}

}  // namespace

void GtkImageGallery::openGallery(Picked picked) {
    GtkUiThread::post([picked = std::move(picked)]() mutable {
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new("Choose a picture", GtkWindows::active(),
                                                                   GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
        GtkFileFilter* images = gtk_file_filter_new();
        gtk_file_filter_set_name(images, "Pictures (PNG, JPEG)");
        gtk_file_filter_add_mime_type(images, "image/png");
        gtk_file_filter_add_mime_type(images, "image/jpeg");
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), images);
        // The chooser keeps its own reference to the filter, so only the local one goes.
        g_object_unref(images);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        g_signal_connect(dialog, "response", G_CALLBACK(&onResponse), new Request{std::move(picked)});
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
}

}  // namespace vorn
