/*
 * Gets one picture for the caller, either as bytes read from the clipboard or as the path of a
 * chosen file. A request stores its callback under a new generation number and moves to the GTK
 * thread, where the clipboard is checked and the user is asked. Pasting runs a chain of
 * asynchronous reads; otherwise the file chooser opens. Both ways end in State::answer, which
 * drops a result whose generation is no longer the current one. The mutex guards the generation
 * and the callback, while the chooser is left to the GTK thread.
 */
#include "native/gtk/GtkScanPictureSource.h"

#include <gtk/gtk.h>

#include <mutex>
#include <string>

#include "app/gtk/GtkModalDialog.h"
#include "app/gtk/GtkWindows.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"
#include "gui/gtk/GtkUiThread.h"
#include "native/IQRNativeCallsImpl.h"

namespace vorn {
namespace {

constexpr const char* TAG = "GtkScanPictureSource";

using Getter = std::optional<std::string> (VornRes::*)() const;

// The text of the current language, else the English one given.
std::string textOf(const std::shared_ptr<VornRes>& res, Getter getter, const char* english) {
    // Falls back to English both when there are no resources and when they lack this text.
    if (res) {
        if (auto text = ((*res).*getter)()) {
            return *text;
        }
    }
    return english;
}

}  // namespace

// One open request at a time; a newer one withdraws the older. Touched on
// the GTK thread only, apart from the request's generation.
struct GtkScanPictureSource::State {
    std::mutex mutex;
    // Raised by each request, by withdraw and by the destructor. If request 1 is reading the
    // clipboard when request 2 arrives, the read ends in answer(1), finds 2 here and is dropped.
    std::uint64_t generation = 0;
    Picked picked;
    GtkFileChooserNative* chooser = nullptr;
    Texts texts;

    std::string text(Getter getter, const char* english) const {
        return textOf(texts ? texts() : nullptr, getter, english);
    }

    // The request's answer, once, unless it was withdrawn meanwhile.
    void answer(std::uint64_t of, std::optional<Picture> picture) {
        // The callback is moved out under the lock but called after it is released: a callback
        // that asks for another picture would otherwise lock the same mutex twice.
        Picked target;
        {
            std::lock_guard lock(mutex);
            if (of != generation || !picked) {
                return;
            }
            target = std::move(picked);
            // A moved-from std::function has no specified content, so it is emptied explicitly;
            // the check above relies on that to answer only once.
            picked = nullptr;
        }
        try {
            target(std::move(picture));
        } catch (const std::exception& error) {
            Log::e(TAG, std::string("the answer failed: ") + error.what());
        }
    }

    // May be called with no chooser open, and does nothing then. The handler is disconnected
    // first, so closing cannot bring a response for a chooser that is going away.
    void closeChooser() {
        if (chooser != nullptr) {
            g_signal_handlers_disconnect_by_data(chooser, this);
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
            g_object_unref(chooser);
            chooser = nullptr;
        }
    }
};

namespace {

void onChosen(GtkNativeDialog* dialog, int response, gpointer data) {
    auto* state = static_cast<GtkScanPictureSource::State*>(data);
    // Stays empty on a cancel or when the file has no local path; the callback is then told none.
    std::optional<ScanPictureSource::Picture> picture;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
            if (char* path = g_file_get_path(file)) {
                picture = ScanPictureSource::Picture{std::string(path), {}};
                g_free(path);
            }
            g_object_unref(file);
        }
    }
    std::uint64_t generation;
    {
        std::lock_guard lock(state->mutex);
        generation = state->generation;
    }
    // The path has been copied by now, which matters because this drops the state's reference to
    // the dialog.
    state->closeChooser();
    state->answer(generation, std::move(picture));
}

void chooseFile(const std::shared_ptr<GtkScanPictureSource::State>& state) {
    // The pointer is overwritten below, so an earlier chooser must be closed and released first.
    state->closeChooser();
    const std::string title = state->text(&VornRes::get_scan_choose_picture, "Choose the picture of the code");
    const std::string openLabel = state->text(&VornRes::get_scan_open, "Open");
    const std::string cancel = state->text(&VornRes::get_cancel, "Cancel");
    const std::string types = state->text(&VornRes::get_scan_picture_types, "Images (PNG, JPEG)");
    state->chooser = gtk_file_chooser_native_new(title.c_str(), GtkWindows::active(), GTK_FILE_CHOOSER_ACTION_OPEN,
                                                 openLabel.c_str(), cancel.c_str());
    GtkFileFilter* images = gtk_file_filter_new();
    gtk_file_filter_set_name(images, types.c_str());
    gtk_file_filter_add_mime_type(images, "image/png");
    gtk_file_filter_add_mime_type(images, "image/jpeg");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(state->chooser), images);
    g_object_unref(images);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(state->chooser), TRUE);
    // The signal holds a plain pointer and does not keep the state alive. closeChooser finds the
    // handler by this same pointer, and the destructor's task holds the state until the chooser is
    // closed.
    g_signal_connect(state->chooser, "response", G_CALLBACK(&onChosen), state.get());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(state->chooser));
}

// The picture types the scanner reads, as the clipboard offers them. They
// are read as bytes, never as a texture: the toolkit would decode the whole
// picture before anything could look at its size, and a small file can
// claim gigapixels. The scanner checks the size from the header, as for a
// chosen file.
const char* PICTURE_TYPES[] = {"image/png", "image/jpeg", nullptr};
constexpr gsize CHUNK_BYTES = 64 * 1024;

bool offersPicture(GdkClipboard* clipboard) {
    GdkContentFormats* formats = gdk_clipboard_get_formats(clipboard);
    if (formats == nullptr) {
        return false;
    }
    // A picture this program put there is offered as what it can be written as.
    GdkContentFormats* all = gdk_content_formats_union_serialize_mime_types(gdk_content_formats_ref(formats));
    bool offered = false;
    for (const char* const* type = PICTURE_TYPES; *type != nullptr; ++type) {
        offered = offered || gdk_content_formats_contain_mime_type(all, *type);
    }
    gdk_content_formats_unref(all);
    return offered;
}

// A read of the clipboard's bytes under way.
struct Reading {
    // Weak, so an unfinished read does not keep the state alive after its source is gone; finish
    // then has nobody to answer.
    std::weak_ptr<GtkScanPictureSource::State> state;
    std::uint64_t generation;
    GInputStream* stream = nullptr;
    Bytes bytes;

    Reading(std::weak_ptr<GtkScanPictureSource::State> of, std::uint64_t request)
        : state(std::move(of)), generation(request) {}
    ~Reading() {
        if (stream != nullptr) {
            g_object_unref(stream);
        }
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    void finish(std::optional<ScanPictureSource::Picture> picture) {
        if (auto source = state.lock()) {
            source->answer(generation, std::move(picture));
        }
    }
};

void onChunk(GObject* source, GAsyncResult* result, gpointer data);

void readMore(std::unique_ptr<Reading> reading) {
    // Fetched before the call because release() empties the pointer, and the order in which
    // arguments are evaluated is not fixed. Ownership passes to onChunk, which takes it back first
    // thing.
    GInputStream* stream = reading->stream;
    g_input_stream_read_bytes_async(stream, CHUNK_BYTES, G_PRIORITY_DEFAULT, nullptr, &onChunk, reading.release());
}

void onChunk(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
    GError* error = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (chunk == nullptr) {
        Log::i(TAG, std::string("the clipboard's picture could not be read: ") +
                        (error != nullptr ? error->message : "no reason given"));
        if (error != nullptr) {
            g_error_free(error);
        }
        // A failed read discards the bytes gathered so far and answers none, as a closed chooser
        // does.
        reading->finish(std::nullopt);
        return;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
    reading->bytes.insert(reading->bytes.end(), bytes, bytes + size);
    g_bytes_unref(chunk);
    // At its end, or past the bound of a picture file: the scanner refuses
    // one over the bound as it refuses such a file, and reads no further.
    if (size == 0 || reading->bytes.size() > IQRNativeCallsImpl::MAX_FILE_BYTES) {
        ScanPictureSource::Picture picture;
        picture.bytes = std::move(reading->bytes);
        reading->finish(std::move(picture));
        return;
    }
    readMore(std::move(reading));
}

void onStream(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
    GError* error = nullptr;
    // The stream now belongs to the Reading, whose destructor releases it however the chain ends.
    reading->stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, &error);
    if (reading->stream == nullptr) {
        if (error != nullptr) {
            Log::i(TAG, std::string("the clipboard gave no picture: ") + error->message);
            g_error_free(error);
        }
        reading->finish(std::nullopt);
        return;
    }
    readMore(std::move(reading));
}

}  // namespace

GtkScanPictureSource::GtkScanPictureSource(Texts texts) : state_(std::make_shared<State>()) {
    state_->texts = std::move(texts);
}

GtkScanPictureSource::~GtkScanPictureSource() {
    // The posted task holds its own share of the state, so the chooser can still be closed on the
    // GTK thread after this object is gone.
    auto state = state_;
    {
        std::lock_guard lock(state->mutex);
        ++state->generation;
        state->picked = nullptr;
    }
    GtkUiThread::post([state] { state->closeChooser(); });
}

void GtkScanPictureSource::requestPicture(Picked picked) {
    std::uint64_t generation;
    {
        std::lock_guard lock(state_->mutex);
        // Replaces an unanswered callback without calling it. The copy of the number goes with the
        // task and the read, so that each can tell later whether it is still wanted.
        generation = ++state_->generation;
        state_->picked = std::move(picked);
    }
    GtkUiThread::post([state = state_, generation] {
        {
            std::lock_guard lock(state->mutex);
            // A newer request or a withdrawal may have come before this task ran; no question is
            // shown then.
            if (generation != state->generation) {
                return;
            }
        }
        GdkClipboard* clipboard = gdk_display_get_clipboard(gdk_display_get_default());
        if (offersPicture(clipboard)) {
            GtkModalDialog dialog;
            const std::string title = state->text(&VornRes::get_scan_paste_title, "Scan a code");
            const std::string question =
                state->text(&VornRes::get_scan_paste_question, "The clipboard holds a picture. Read the code from it?");
            const std::string paste = state->text(&VornRes::get_scan_paste, "Paste");
            const std::string fileLabel = state->text(&VornRes::get_scan_choose_file, "Choose a file");
            if (dialog.show(title, question, paste, std::string_view(fileLabel))) {
                // The read has no cancellable, so a withdrawal does not stop it; its result is
                // dropped in answer by the generation passed here.
                gdk_clipboard_read_async(clipboard, PICTURE_TYPES, G_PRIORITY_DEFAULT, nullptr, &onStream,
                                         new Reading(state, generation));
                return;
            }
            // This lock ends with the enclosing block, before chooseFile runs.
            std::lock_guard lock(state->mutex);
            if (generation != state->generation) {
                return;  // withdrawn while the question was open
            }
        }
        chooseFile(state);
    });
}

void GtkScanPictureSource::withdraw() {
    {
        std::lock_guard lock(state_->mutex);
        // Outdates tasks and reads already under way; the withdrawn callback is dropped and gets
        // no answer, not even none.
        ++state_->generation;
        state_->picked = nullptr;
    }
    GtkUiThread::post([state = state_] { state->closeChooser(); });
}

}  // namespace vorn
