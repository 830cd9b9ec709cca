// Arbitrary browser controls as an identity server pushes them: each one's
// KSON must write and read back to the same text; the screens then read them
// all (as after a run) and apply them to a few pages: filters, transfers,
// certificate checks, pre-authentication and login methods, the main page.
//
// Input: the pages, one address per line, up to a line "--"; then one
// control per block, blocks separated by lines "--": the first line
// "id|provider", the rest the command's KSON text.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ScreensRig.h"
#include "core/VornCoreChars.h"
#include "foundation/records/Serializer.h"
#include "foundation/text/Utf8Check.h"
#include "gui/commands/ServerCommand.h"
#include "gui/commands/ServerCommands.h"

namespace {

using namespace vorn;
using fuzz::check;

std::vector<std::string_view> blocks(std::string_view input) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t at = input.find("\n--\n");
        out.push_back(input.substr(0, at));
        if (at == std::string_view::npos) {
            return out;
        }
        input.remove_prefix(at + 4);
    }
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return out;
}

// Written text reads back and writes the same again.
void checkRecord(const std::string& text) {
    ServerCommand command;
    try {
        command = Serializer::deserialize<ServerCommand>(text);
    } catch (const std::exception&) {
        return;
    }
    const std::string written = Serializer::serialize(command);
    std::string again;
    try {
        again = Serializer::serialize(Serializer::deserialize<ServerCommand>(written));
    } catch (const std::exception&) {
        std::abort();
    }
    check(again == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = blocks(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> pages = lines(parts.front());

    fuzz::ScreensRig rig;
    const auto& gui = rig.gui;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view block = parts[i];
        const std::size_t end = block.find('\n');
        // Ids and provider ids come out of the identity file: always text.
        std::string_view head = block.substr(0, end);
        if (!Utf8Check::isValid(head)) {
            head = "id|sp";
        }
        const std::string text(end == std::string_view::npos ? std::string_view() : block.substr(end + 1));
        checkRecord(text);
        const std::size_t bar = head.find('|');
        auto control = std::make_shared<BrowserControlSet>();
        control->setBcId(std::string(head.substr(0, bar)));
        if (bar != std::string_view::npos) {
            control->setBcSpid(VornCoreChars::fromUtf8(head.substr(bar + 1)));
        }
        control->setBcValue(text);
        gui->controls().push_back(std::move(control));
    }
    rig.bind();
    rig.onUi([&] {
        gui->useTabViews();
        gui->screens().tabStrip().addTab();
        gui->screens().readServerCommands();
        // The list as read writes and reads back the same.
        if (const auto commands = gui->screens().getServerCommands()) {
            const std::string written = Serializer::serialize(*commands);
            ServerCommands back;
            try {
                back = Serializer::deserialize<ServerCommands>(written);
            } catch (const std::exception&) {
                std::abort();
            }
            check(Serializer::serialize(back) == written);
            for (const auto& service : gui->screens().context().getPersistence1()->getServices()) {
                (void)gui->screens().contentAddresses().getServerCommand(*service);
            }
        }
    });

    for (const std::string& page : pages) {
        rig.onUi([&] {
            (void)gui->screens().isFilteredUrl(page);
            (void)gui->screens().canUpload(page);
            (void)gui->screens().canDownload(page);
            (void)gui->screens().getPreAauth(page);
            (void)gui->screens().contentAddresses().isAfterPreAuth(page);
            (void)gui->screens().processContentUrl(page);
        });
        rig.host->tap(rig.contentView(), page);
        rig.onUi([&] {
            (void)gui->screens().contentAddresses().checkSiteCertificate(page);
            gui->screens().contentAddresses().checkServerCommands(page);
            gui->screens().addBrowserHistory(std::string("page"), page, std::nullopt);
        });
    }
    rig.onUi([&] {
        gui->screens().tabStrip().storeTabSessions();
        for (const VornCommand screen : {VornCommand::MAIN, VornCommand::BROWSER, VornCommand::UBC_SHOW_DIALOG}) {
            gui->screens().setScreen(screen);
            (void)gui->screens().renderScreen();
        }
        gui->screens().setScreen(VornCommand::MAIN);
        (void)gui->screens().processControlUrl("http://vorndirective?command=BROWSER_RELOAD");
        (void)gui->screens().processControlUrl("http://vorndirective?command=UBC_INIT_CAPTURE");
    });
    return 0;
}
