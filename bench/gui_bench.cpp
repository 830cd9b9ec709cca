/*
 * Times the work behind the program's screens: rendering pages, computing their policy, acting on
 * control links, filtering content links and drawing a QR code. Objects derived from the tests'
 * interface are filled with made-up entries before the timed loop, so the loop measures the
 * operation and not the set-up. The two dialog benchmarks run on two threads: one makes the dialog
 * call while the benchmark's own thread waits for the dialog to appear, renders it repeatedly,
 * then cleans up and collects the other thread.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "TestGui.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornStoreDiscPlatform.h"
#include "gui/pages/QRGenerator.h"
#include "localfactor/boards/ImageProcessorHtml.h"
#include "localfactor/boards/PictureBoardModel.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/pictures/PngWriter.h"
#include "platform/run/Sleeper.h"
#include "platform/storage/ResourceLoader.h"

#include <future>
#include <thread>
#include "foundation/text/Base64.h"
#include "foundation/text/HtmlText.h"
#include "gui/pages/PageSecurityPolicy.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/screens/Screens.h"

namespace vorn {
namespace {

// The main screen with a favourites grid of `count` entries, each with an
// icon, a link, a title and a remove handler, as the main page writes them;
// the other screens' parts are the tests' marked stand-ins.
class FavouritesGui : public test::TestGui {
public:
    // The base is built before menu_, so the pointer is handed over in the body, when menu_
    // already exists.
    explicit FavouritesGui(int count) : menu_(count) { mainPage().setMenuParts(&menu_); }
    // Closing happens here because menu_ is destroyed right after this body, before the base's
    // destructor runs; the base still holds a pointer to it.
    ~FavouritesGui() override { close(); }

private:
    class FavouritesMenu : public test::MarkedMenuParts {
    public:
        explicit FavouritesMenu(int count) {
            // 1500 bytes become 2000 Base64 characters (1500 / 3 * 4, no padding), so 50 entries
            // put about 100,000 characters of icons into the page.
            const std::string icon = Base64::encode(Bytes(1500, 0x5A));
            for (int i = 0; i < count; ++i) {
                // The ampersand and quotes give the escaping real work: entry 3 has the title
                // Service 3 & "Friends" and the id 3.
                favourites_.push_back({"https://service" + std::to_string(i) + ".example/login?next=%2Fhome",
                                       "Service " + std::to_string(i) + " & \"Friends\"", icon, std::to_string(i)});
            }
        }
        std::string htmlMainMenuBookmark() override {
            std::string out = "<div class='d-flex'>";
            for (const auto& f : favourites_) {
                out += "<div class='starred-div col-6'><a" + ScreenContext::htmlHref(f.url) + ">" +
                       ScreenContext::htmlImage(f.icon, "fav-icon") + "<span>" + HtmlText::escape(f.title) +
                       "</span></a><span class='remove'" + ScreenContext::htmlCall(VornCommand::REMOVE_STAR, f.id) +
                       ">x</span></div>";
            }
            return out + "</div>";
        }

    private:
        struct Favourite {
            std::string url, title, icon, id;
        };
        std::vector<Favourite> favourites_;
    };
    FavouritesMenu menu_;
};

void BM_RenderScreen(benchmark::State& state) {
    FavouritesGui gui(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = gui.renderScreen();
        // Only the last page's size is kept; the byte total below multiplies it by the iterations,
        // which holds because the same entries are rendered every time.
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RenderScreen)->Arg(50);

// The policy's share of a render: finding the handlers and hashing them.
void BM_PagePolicy(benchmark::State& state) {
    FavouritesGui gui(50);
    // Rendered once ahead of the loop, so the timing covers just collecting from the finished page
    // and building the policy text.
    const std::string page = gui.renderScreen();
    for (auto _ : state) {
        const auto found = PageSecurityPolicy::collect(page);
        benchmark::DoNotOptimize(PageSecurityPolicy::policy(found, std::string("https://catalog.example")));
    }
}
BENCHMARK(BM_PagePolicy);

// One tap each: a dialog answer, typed text, a screen command, a load link.
void BM_Dispatch(benchmark::State& state) {
    FavouritesGui gui(0);
    // The second link carries percent-encoded text that stands for: two words + % & ' =
    const std::vector<std::string> urls = {
        "http://vorndirective?button=1",
        "http://vorndirective?textresult=two%20words%20%2B%20%25%20%26%20%27%20%3D",
        "http://vorndirective?command=SETTINGS",
        "https://load/?https://bank.example/login?next=%2Fhome",
    };
    std::size_t i = 0;
    for (auto _ : state) {
        // The index walks round the four links, so the reported time is an average over the mix.
        // One interface object takes them all, and any state a link leaves behind is there for the
        // next.
        benchmark::DoNotOptimize(gui.processControlUrl(urls[i++ % urls.size()]));
    }
}
BENCHMARK(BM_Dispatch);

// The content filter with 50 pushed commands: pre-authentication patterns,
// page filters and script methods for 50 providers, and a mix of pages.
class FilterGui : public test::TestGui {
public:
    explicit FilterGui(int count) {
        auto commands = std::make_shared<ServerCommands>();
        for (int i = 0; i < count; ++i) {
            const std::string host = "provider" + std::to_string(i) + ".example";
            auto command = std::make_shared<ServerCommand>();
            command->setName("p" + std::to_string(i));
            // The three kinds take turns. With 50 providers, 0, 3, ... 48 are the 17
            // pre-authentication commands, 1, 4, ... 49 the 17 title filters and 2, 5, ... 47 the
            // 16 page filters; the last two kinds both carry a script method.
            const int kind = i % 3;
            command->setType(kind == 0 ? ControlType::COMMAND : kind == 1 ? ControlType::BROWSER_TITLE
                                                                          : ControlType::BROWSER);
            command->setUrl("https://" + host + "/title");
            ServerMethod method;
            if (kind == 0) {
                method.setType(CommandType::PREAUTH);
                method.setUrl("https://" + host + "/account/.*");
                method.setUrlRedirect("https://idp.example/pre/" + std::to_string(i));
                method.setUrlCheck("https://" + host + "/back.*");
                method.setLevel(2);  // done: every page is checked against the patterns
            } else {
                method.setType(CommandType::SCRIPT);
                method.setUrl("https://" + host + "/login");
                method.setScript(std::string("fill();"));
            }
            ServerMethods methods;
            methods.getList().push_back(method);
            command->setMethods(methods);
            commands->insertOrUpdate(command);
        }
        setServerCommands(commands);
    }
    // Left empty so that a call to read the commands cannot replace the set the constructor put
    // in.
    void readServerCommands() override {}
};

void BM_ContentFilter(benchmark::State& state) {
    FilterGui gui(static_cast<int>(state.range(0)));
    const std::vector<std::string> urls = {
        "https://provider49.example/account/7",
        "https://news.example/today?x=1",
        "https://provider1.example/title/page",
        "https://a.example/?q=x&r=kelmar://callback?id=1",
        "https://load?shop.example/x",
    };
    std::size_t i = 0;
    for (auto _ : state) {
        // Both questions are asked about the same link, so one iteration's time is that of the
        // pair.
        const std::string& url = urls[i++ % urls.size()];
        benchmark::DoNotOptimize(gui.processContentUrl(url));
        benchmark::DoNotOptimize(gui.isFilteredUrl(url));
    }
}
BENCHMARK(BM_ContentFilter)->Arg(50);


// The dialogs' screens drawn for real: the stand-in dialog operations of
// the tests' interface are taken back to the generator's.
class DialogGui : public test::TestGui {
public:
    void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& lock) override {
        // The qualified name skips virtual dispatch. A plain call would come straight back to this
        // override and recurse without end.
        Screens::displayLockedLf(lock);
    }
};

// Ignores the requested time and only gives up the processor, so a loop waiting through it polls
// continuously instead of pausing. The dialog's thread may therefore compete with the rendering
// being timed.
class Yield : public Sleeper {
public:
    void sleepMillis(std::int64_t) override { std::this_thread::yield(); }
};

// The picture keyboard of the sixteen built-in pictures, open on the screen.
void BM_RenderKeyboard(benchmark::State& state) {
    // The store lives in memory, while the built-in pictures are read from the source tree, which
    // must be present where the benchmark runs.
    auto disc = std::make_shared<VornStoreDiscPlatform>(std::make_shared<VornBuildParamsInstalled>(),
                                                   std::make_shared<MemoryStorage>());
    auto processor = std::make_shared<ImageProcessorHtml>(
        std::make_shared<DirectoryResourceLoader>(std::string(VORN_SOURCE_DIR) + "/src/localfactor/res"), disc);
    PictureBoardModel board(processor, 16, disc);
    board.create(std::string("0a1b2c3d-1111-4222-8333-0123456789ab"));
    DialogGui gui;
    // Set before the second thread starts, so the dialog call finds this sleeper from its
    // beginning.
    gui.dialogs().setDialogSleeper(std::make_shared<Yield>());
    // The async policy is essential: a deferred call would not run until get(), and the loop below
    // would wait forever for its dialog. The lambda holds references to gui and board, so both
    // must outlive the call.
    auto entry = std::async(std::launch::async, [&] {
        return gui.getPictureBoardStory(board, std::string("Code"), std::string("Tap"), std::string("pc"), 1);
    });
    // Timing starts only once the dialog is open, so every timed render includes it.
    while (!gui.dialogs().getDialog()) {
        std::this_thread::yield();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gui.renderScreen());
    }
    // Nothing here taps an answer, so cleanup() must come before get(), which blocks until the
    // call on the other thread has returned.
    gui.cleanup();
    entry.get();
}
BENCHMARK(BM_RenderKeyboard);

// The locked-factor screen with its countdown.
void BM_RenderLocked(benchmark::State& state) {
    DialogGui gui;
    gui.dialogs().setDialogSleeper(std::make_shared<Yield>());
    auto lock = std::make_shared<VornLocalFactorTimeLock>();
    // The call reaches the override in DialogGui, which draws the real screen. It needs its own
    // thread for the same reason as the keyboard's.
    auto shown = std::async(std::launch::async, [&] { gui.displayLockedLf(lock); });
    while (!gui.dialogs().getDialog()) {
        std::this_thread::yield();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gui.renderScreen());
    }
    // The same order as for the keyboard: clean up first, then wait for the thread.
    gui.cleanup();
    shown.get();
}
BENCHMARK(BM_RenderLocked);

// A launch URL of 300 characters as a 400x400 PNG QR code.
void BM_QrPng(benchmark::State& state) {
    std::string text = "kelmar://callback?return=";
    // The start has 25 characters and each piece 32, so nine pieces give 313, and the resize cuts
    // that to exactly 300.
    while (text.size() < 300) {
        text += "https%3A%2F%2Fservice.example%2F";
    }
    text.resize(300);
    for (auto _ : state) {
        // A new generator each time, so the figure covers both generating the code and writing it
        // as PNG.
        QRGenerator generator;
        generator.generate(text, 400);
        benchmark::DoNotOptimize(PngWriter::write(*generator.getRgb(), generator.getWidth(), generator.getHeight()));
    }
}
BENCHMARK(BM_QrPng);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
