#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/lang/VornRes.h"
#include "GtkWindowLookup.h"
#include "LargePictures.h"
#include "gui/gtk/GtkUiThread.h"
#include "native/IQRNativeCallsImpl.h"
#include "native/gtk/GtkScanPictureSource.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Clicks the window's button of that label once both show (each turn lets
// the GTK thread draw); false when they never do.
bool click(const std::string& title, const std::string& label) {
    return untilShown(title, [&](GtkWindow* window) {
        GtkWidget* button = findButton(GTK_WIDGET(window), label);
        if (button != nullptr) {
            g_signal_emit_by_name(button, "clicked");
        }
        return button != nullptr;
    });
}

// Whether the window of that title comes to show a button of that label.
bool shows(const std::string& title, const std::string& label) {
    return untilShown(title, [&](GtkWindow* window) { return findButton(GTK_WIDGET(window), label) != nullptr; });
}

// The clipboard holds a small picture, or nothing.
void holdPicture(bool picture) {
    GtkUiThread::runAndWait([picture] {
        GdkClipboard* clipboard = gdk_display_get_clipboard(gdk_display_get_default());
        if (!picture) {
            gdk_clipboard_set_content(clipboard, nullptr);
            return;
        }
        const std::vector<guchar> white(4 * 4 * 4, 0xFF);
        GBytes* bytes = g_bytes_new(white.data(), white.size());
        GdkTexture* texture = gdk_memory_texture_new(4, 4, GDK_MEMORY_R8G8B8A8, bytes, 16);
        g_bytes_unref(bytes);
        gdk_clipboard_set_texture(clipboard, texture);
        g_object_unref(texture);
    });
}

struct Language {
    const char* lang;
    const char* chooser;
    const char* open;
    const char* cancel;
    const char* question;
    const char* paste;
    const char* chooseFile;
};

// The paste question and the file chooser speak the screens' language: the
// question's "choose a file" leads to the chooser, whose cancel gives no picture.
TEST(GtkScanPictureSourceTest, TheQuestionAndTheChooserSpeakTheScreensLanguage) {
    GtkUiThread::ensureStarted();
    const std::vector<Language> languages = {
        {"en", "Choose the picture of the code", "Open", "Cancel", "Scan a code", "Paste", "Choose a file"},
        {"cz", "Vyberte obrázek s kódem", "Otevřít", "Zrušit", "Skenovat kód", "Vložit", "Vybrat soubor"},
        {"sk", "Vyberte obrázok s kódom", "Otvoriť", "Zrušiť", "Skenovať kód", "Vložiť", "Vybrať súbor"},
    };
    const auto res = VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res"));
    GtkScanPictureSource source([res] { return res; });
    for (const auto& language : languages) {
        res->setLang(language.lang);
        for (const bool pasted : {false, true}) {
            SCOPED_TRACE(std::string(language.lang) + (pasted ? ", a picture on the clipboard" : ", none"));
            holdPicture(pasted);
            std::promise<std::optional<ScanPictureSource::Picture>> answered;
            auto answer = answered.get_future();
            source.requestPicture([&answered](std::optional<ScanPictureSource::Picture> picture) {
                answered.set_value(std::move(picture));
            });
            if (pasted) {
                EXPECT_TRUE(shows(language.question, language.paste)) << "no question with its paste button";
                ASSERT_TRUE(click(language.question, language.chooseFile));
            }
            EXPECT_TRUE(shows(language.chooser, language.open)) << "no chooser with its open button";
            ASSERT_TRUE(click(language.chooser, language.cancel));
            ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
            EXPECT_FALSE(answer.get());
        }
    }
    holdPicture(false);
}

// The clipboard once another program offers a PNG there.
struct Offered {
    std::promise<void> promise;
    bool told = false;

    static void check(GdkClipboard* clipboard, gpointer data) {
        auto* offered = static_cast<Offered*>(data);
        GdkContentFormats* formats = gdk_clipboard_get_formats(clipboard);
        if (!offered->told && !gdk_clipboard_is_local(clipboard) && formats != nullptr &&
            gdk_content_formats_contain_mime_type(formats, "image/png")) {
            offered->told = true;
            offered->promise.set_value();
        }
    }
};

// Peak memory of this process so far, in bytes.
long peakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// A picture another program put on the clipboard (as a picture viewer
// would), a PNG of 16000 x 16000 pixels in a few dozen kilobytes: pasted, it
// is handed over as its bytes, undecoded, and the scanner refuses it by its
// header, as it refuses such a file. Decoded, it would take gigabytes.
TEST(GtkScanPictureSourceTest, APastedPictureIsHandedOverAsItsBytesUndecoded) {
    GtkUiThread::ensureStarted();
    const std::vector<std::uint8_t> picture = test::largePng(16000, 16000);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vorn-pasted-" + std::to_string(getpid()) + ".png")).string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    }
    GdkClipboard* clipboard = nullptr;
    Offered offered;
    gulong handler = 0;
    GtkUiThread::runAndWait([&] {
        clipboard = gdk_display_get_clipboard(gdk_display_get_default());
        gdk_clipboard_set_content(clipboard, nullptr);
        handler = g_signal_connect(clipboard, "changed", G_CALLBACK(&Offered::check), &offered);
    });
    // xclip keeps the selection in the foreground until it is ended.
    std::vector<std::string> words = {"xclip", "-selection", "clipboard", "-t", "image/png", "-quiet", "-i", path};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t xclip = 0;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Its talk of waiting for requests is no part of the test's output.
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&xclip, "xclip", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    // Ended with the test, however it ends.
    struct Ended {
        pid_t pid;
        std::string path;
        ~Ended() {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            std::filesystem::remove(path);
            holdPicture(false);
        }
    } ended{xclip, path};
    const bool held = offered.promise.get_future().wait_for(30s) == std::future_status::ready;
    GtkUiThread::runAndWait([&] { g_signal_handler_disconnect(clipboard, handler); });
    EXPECT_TRUE(held) << "the clipboard never offered the picture";

    GtkScanPictureSource source;
    std::promise<std::optional<ScanPictureSource::Picture>> answered;
    auto answer = answered.get_future();
    const long before = peakBytes();
    if (held) {
        source.requestPicture([&answered](std::optional<ScanPictureSource::Picture> pasted) {
            answered.set_value(std::move(pasted));
        });
        EXPECT_TRUE(click("Scan a code", "Paste"));
        ASSERT_EQ(answer.wait_for(60s), std::future_status::ready);
        const auto pasted = answer.get();
        ASSERT_TRUE(pasted);
        EXPECT_FALSE(pasted->path);
        EXPECT_TRUE(pasted->bytes == picture) << pasted->bytes.size() << " bytes, not the " << picture.size() << " put there";
        EXPECT_EQ(IQRNativeCallsImpl::read(pasted->bytes, IQRNativeCallsImpl::DEFAULT_MAX_PIXELS).kind,
                  IQRNativeCallsImpl::Reading::Kind::UNREADABLE);
        // Decoded, its pixels alone would take a gigabyte.
        EXPECT_LT(peakBytes() - before, 256L << 20);
    }
}

}  // namespace
}  // namespace vorn
