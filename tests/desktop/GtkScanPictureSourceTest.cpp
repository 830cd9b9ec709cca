#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/lang/VornRes.h"
#include "GtkWindowLookup.h"
#include "gui/gtk/GtkUiThread.h"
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

}  // namespace
}  // namespace vorn
