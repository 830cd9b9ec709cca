#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "TestGui.h"
#include "foundation/Base64.h"
#include "foundation/HtmlText.h"
#include "gui/PageSecurityPolicy.h"
#include "gui/WebGuiPrototype.h"

namespace vorn {
namespace {

// The main screen with a favourites grid of `count` entries, each with an
// icon, a link, a title and a remove handler, as the main page writes them;
// the other screens' parts are the tests' marked stand-ins.
class FavouritesGui : public test::TestGui {
public:
    explicit FavouritesGui(int count) {
        const std::string icon = Base64::encode(Bytes(1500, 0x5A));
        for (int i = 0; i < count; ++i) {
            favourites_.push_back({"https://service" + std::to_string(i) + ".example/login?next=%2Fhome",
                                   "Service " + std::to_string(i) + " & \"Friends\"", icon, std::to_string(i)});
        }
    }
    std::string htmlMainMenuBookmark() override {
        std::string out = "<div class='d-flex'>";
        for (const auto& f : favourites_) {
            out += "<div class='starred-div col-6'><a" + htmlHref(f.url) + ">" + htmlImage(f.icon, "fav-icon") +
                   "<span>" + HtmlText::escape(f.title) + "</span></a><span class='remove'" +
                   htmlCall(VornCommand::REMOVE_STAR, f.id) + ">x</span></div>";
        }
        return out + "</div>";
    }

private:
    struct Favourite {
        std::string url, title, icon, id;
    };
    std::vector<Favourite> favourites_;
};

void BM_RenderScreen(benchmark::State& state) {
    FavouritesGui gui(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = gui.renderScreen();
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
    const std::vector<std::string> urls = {
        "http://vorndirective?button=1",
        "http://vorndirective?textresult=two%20words%20%2B%20%25%20%26%20%27%20%3D",
        "http://vorndirective?command=SETTINGS",
        "https://load/?https://bank.example/login?next=%2Fhome",
    };
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gui.processControlUrl(urls[i++ % urls.size()]));
    }
}
BENCHMARK(BM_Dispatch);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
