#include "native/gtk/GtkDownloads.h"

#include <stdlib.h>
#include <webkit/webkit.h>

#include <filesystem>
#include <map>
#include <system_error>

#include "foundation/log/Log.h"
#include "gui/gtk/GtkUiThread.h"
#include "native/DocumentSaver.h"
#include "platform/storage/FileSystem.h"

namespace vorn {
namespace {

constexpr const char* TAG = "GtkDownloads";

// The name pattern (for mkdtemp) of a download's own directory in its folder.
std::string temporaryPattern(const std::string& safeName) { return "." + safeName + ".XXXXXX"; }

// Empties and removes a download's own directory; it holds only what the
// engine wrote there, so nothing in it is followed.
void removeDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::remove_all(directory, error);
    if (error) {
        Log::d(TAG, "a download's directory stays: " + error.message());
    }
}

}  // namespace

struct GtkDownloads::State : std::enable_shared_from_this<GtkDownloads::State> {
    struct Transfer {
        std::string folder;
        std::string name;
        // The download's own directory in the folder, made for it alone.
        std::string directory;
        bool failed = false;
        bool cancelled = false;
    };

    WebKitNetworkSession* session = nullptr;
    std::shared_ptr<FolderPicker> picker;
    std::map<WebKitDownload*, Transfer> transfers;

    ~State() {
        for (auto& [download, transfer] : transfers) {
            g_signal_handlers_disconnect_by_data(download, this);
            if (!transfer.cancelled) {
                webkit_download_cancel(download);
            }
            // The engine answers a cancel later through the session; released
            // before that answer, the session's engine side is gone when it comes.
            g_object_ref(session);
            g_signal_connect(download, "finished", G_CALLBACK(&State::onEndedAlone), session);
        }
    }

    // A download that outlived its owner has ended: what it held goes.
    static void onEndedAlone(WebKitDownload* download, gpointer data) {
        auto* session = static_cast<WebKitNetworkSession*>(data);
        g_signal_handlers_disconnect_by_data(download, session);
        g_object_unref(download);
        g_object_unref(session);
    }

    static void onStarted(WebKitNetworkSession* /*session*/, WebKitDownload* download, gpointer data) {
        auto* state = static_cast<State*>(data);
        g_object_ref(download);
        state->transfers[download] = Transfer{};
        g_signal_connect(download, "decide-destination", G_CALLBACK(&State::onDecide), state);
        g_signal_connect(download, "failed", G_CALLBACK(&State::onFailed), state);
        g_signal_connect(download, "finished", G_CALLBACK(&State::onFinished), state);
    }

    static gboolean onDecide(WebKitDownload* download, const char* suggested, gpointer data) {
        auto* state = static_cast<State*>(data);
        const std::string name = DocumentSaver::safeName(suggested == nullptr ? "" : suggested);
        state->transfers[download].name = name;
        // Answered later: the download waits until a destination is set.
        std::weak_ptr<State> weak = state->weak_from_this();
        state->picker->pickFolder(name, [weak, download](std::optional<std::string> folder) {
            GtkUiThread::post([weak, download, folder] {
                if (auto state = weak.lock()) {
                    state->decided(download, folder);
                }
            });
        });
        return TRUE;
    }

    void decided(WebKitDownload* download, const std::optional<std::string>& folder) {
        auto it = transfers.find(download);
        if (it == transfers.end()) {
            return;
        }
        if (!folder) {
            Log::d(TAG, "download cancelled: no folder chosen");
            it->second.cancelled = true;
            webkit_download_cancel(download);
            return;
        }
        // The engine writes under names of its own next to its destination and
        // follows what it finds there; in a directory just made, with a random
        // name and only the owner's access, nobody else can have put a link.
        std::string directory = (std::filesystem::path(*folder) / temporaryPattern(it->second.name)).string();
        if (::mkdtemp(directory.data()) == nullptr) {
            Log::d(TAG, "download cancelled: no directory of its own in the folder");
            it->second.cancelled = true;
            webkit_download_cancel(download);
            return;
        }
        it->second.folder = *folder;
        it->second.directory = directory;
        const std::string destination = (std::filesystem::path(it->second.directory) / it->second.name).string();
        webkit_download_set_allow_overwrite(download, FALSE);
        webkit_download_set_destination(download, destination.c_str());
    }

    static void onFailed(WebKitDownload* download, GError* error, gpointer data) {
        auto* state = static_cast<State*>(data);
        auto it = state->transfers.find(download);
        if (it != state->transfers.end()) {
            it->second.failed = true;
        }
        Log::d(TAG, std::string("download failed: ") + (error != nullptr ? error->message : "unknown"));
    }

    static void onFinished(WebKitDownload* download, gpointer data) {
        auto* state = static_cast<State*>(data);
        auto it = state->transfers.find(download);
        if (it == state->transfers.end()) {
            return;
        }
        const Transfer transfer = it->second;
        state->transfers.erase(it);
        g_signal_handlers_disconnect_by_data(download, state);
        g_object_unref(download);
        if (transfer.directory.empty()) {
            return;
        }
        if (!transfer.failed) {
            // Within one file system, so the file takes its name in one step;
            // an entry that has it already (a link included) stays as it is,
            // and the download takes the first free numbered name instead.
            const std::string written = (std::filesystem::path(transfer.directory) / transfer.name).string();
            if (const auto placed =
                    DocumentSaver::placeWithoutReplacing(*FileSystem::posix(), written, transfer.folder, transfer.name)) {
                Log::d(TAG, "download saved as " + std::filesystem::path(*placed).filename().string());
            } else {
                Log::d(TAG, "the download could not take a name of its own");
            }
        }
        removeDirectory(transfer.directory);
    }
};

GtkDownloads::GtkDownloads(WebKitNetworkSession* session, std::shared_ptr<FolderPicker> picker)
    : session_(session), state_(std::make_shared<State>()) {
    state_->session = session;
    state_->picker = std::move(picker);
    g_object_ref(session_);
    g_signal_connect(session_, "download-started", G_CALLBACK(&State::onStarted), state_.get());
}

GtkDownloads::~GtkDownloads() {
    g_signal_handlers_disconnect_by_data(session_, state_.get());
    g_object_unref(session_);
}

}  // namespace vorn
