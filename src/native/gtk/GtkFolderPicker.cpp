/*
 * Shows a folder chooser on the GTK thread and passes the chosen local path, or none, to the
 * caller's callback, which travels from pickFolder to onResponse in a heap Request.
 */
#include "native/gtk/GtkFolderPicker.h"

#include <gtk/gtk.h>

#include <memory>

#include "foundation/log/Log.h"
#include "gui/gtk/GtkUiThread.h"
#include "app/gtk/GtkWindows.h"

namespace vorn {
namespace {

constexpr const char* TAG = "GtkFolderPicker";

struct Request {
    FolderPicker::Picked picked;
};

void onResponse(GtkNativeDialog* dialog, int response, gpointer data) {
    // Takes back the Request allocated in pickFolder, so it is freed on every way out. A folder
    // without a local path leaves the answer empty, as a cancel does.
    std::unique_ptr<Request> request(static_cast<Request*>(data));
    std::optional<std::string> folder;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
            if (char* path = g_file_get_path(file)) {
                folder = std::string(path);
                g_free(path);
            }
            g_object_unref(file);
        }
    }
    g_object_unref(dialog);
    // GTK's C code called this handler, so an exception from the callback must not pass through
    // it.
    try {
        request->picked(std::move(folder));
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("the answer failed: ") + error.what());
    }
}

}  // namespace

void GtkFolderPicker::pickFolder(const std::string& fileName, Picked picked) {
    GtkUiThread::post([fileName, picked = std::move(picked)]() mutable {
        const std::string title = "Save \"" + fileName + "\" in";
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
            title.c_str(), GtkWindows::active(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Save", "_Cancel");
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        g_signal_connect(dialog, "response", G_CALLBACK(&onResponse), new Request{std::move(picked)});
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
}

}  // namespace vorn
