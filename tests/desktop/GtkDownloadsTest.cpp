#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "gui/gtk/GtkUiThread.h"
#include "gui/gtk/GtkWebHost.h"
#include "native/gtk/GtkDownloads.h"
#include "platform/display/FolderPicker.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A loopback server with one attachment; each request is counted.
class AttachmentServer {
public:
    AttachmentServer() {
        server_.Get("/statement", [this](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Disposition", "attachment; filename=\"../../statement 12.pdf\"");
            response.set_content(body, "application/pdf");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~AttachmentServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    const std::string body = std::string("%PDF-1.4 statement\n") + std::string(20000, 'x');

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Counts requests and tells when the transfer has ended either way.
class WatchedPicker : public FolderPicker {
public:
    explicit WatchedPicker(std::optional<std::string> folder) : folder_(std::move(folder)) {}
    void pickFolder(const std::string& fileName, Picked picked) override {
        {
            std::lock_guard lock(mutex_);
            names_.push_back(fileName);
        }
        picked(folder_);
    }
    std::vector<std::string> names() {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    std::optional<std::string> folder_;
    std::mutex mutex_;
    std::vector<std::string> names_;
};

class GtkDownloadsTest : public ::testing::Test {
protected:
    GtkDownloadsTest() {
        folder = fs::temp_directory_path() / ("vorn-downloads-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        host.addContentView("1");
    }
    ~GtkDownloadsTest() override {
        GtkUiThread::runAndWait([this] { downloads.reset(); });
        fs::remove_all(folder);
    }

    void attach(std::optional<std::string> chosen) {
        picker = std::make_shared<WatchedPicker>(std::move(chosen));
        GtkUiThread::runAndWait(
            [this] { downloads = std::make_unique<GtkDownloads>(host.contentSession(), picker); });
    }

    // The folder's entries once they have settled on `expected` (or the watchdog fired).
    std::vector<std::string> entriesWhen(const std::function<bool(const std::vector<std::string>&)>& expected) {
        std::vector<std::string> names;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        do {
            // Each round trip to the engine lets the transfer move on.
            host.evaluate("1", "0", 1s);
            names.clear();
            for (const auto& entry : fs::directory_iterator(folder)) {
                names.push_back(entry.path().filename().string());
            }
            std::sort(names.begin(), names.end());
        } while (!expected(names) && std::chrono::steady_clock::now() < deadline);
        return names;
    }

    static std::string contentOf(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
    AttachmentServer server;
    GtkWebHost host{[] {
        GtkWebHost::Options options;
        options.showWindow = true;
        return options;
    }()};
    std::shared_ptr<WatchedPicker> picker;
    std::unique_ptr<GtkDownloads> downloads;
};

TEST_F(GtkDownloadsTest, AnAttachmentIsSavedInThePickedFolderUnderItsSafeName) {
    attach(folder.string());
    host.setNavigationHandler([](const WebHost::ViewId&, const WebHost::Navigation&) { return true; });
    host.loadUrl("1", server.url("/statement"));
    const auto names = entriesWhen([this](const std::vector<std::string>& n) {
        return n.size() == 1 && n[0] == "statement 12.pdf" && fs::file_size(folder / n[0]) == server.body.size();
    });
    // The path in the server's name is dropped; no temporary file stays.
    ASSERT_EQ(names, std::vector<std::string>{"statement 12.pdf"});
    EXPECT_EQ(contentOf(folder / "statement 12.pdf"), server.body);
    EXPECT_EQ(picker->names(), std::vector<std::string>{"statement 12.pdf"});
}

TEST_F(GtkDownloadsTest, ALinkPlantedInTheFolderKeepsItsTargetAndTheDownloadLandsWhole) {
    attach(folder.string());
    host.setNavigationHandler([](const WebHost::ViewId&, const WebHost::Navigation&) { return true; });
    const fs::path victim = folder.string() + "-victim";
    const std::string kept = "the victim's own bytes";
    // Names a download could be written under next to its final name, and the final name itself.
    const std::string planted[] = {".statement 12.pdf.part", ".statement 12.pdf.part.wkdownload",
                                   "statement 12.pdf.wkdownload", "statement 12.pdf"};
    for (const std::string& name : planted) {
        SCOPED_TRACE(name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(victim, std::ios::trunc) << kept;
        fs::create_symlink(victim, folder / name);
        host.loadUrl("1", server.url("/statement"));
        // Where the final name is the link, the download takes the next free name.
        const fs::path saved = folder / (name == "statement 12.pdf" ? "statement 12 (1).pdf" : "statement 12.pdf");
        const auto landed = [this, &saved](const std::vector<std::string>& n) {
            const bool whole =
                fs::is_regular_file(fs::symlink_status(saved)) && fs::file_size(saved) == server.body.size();
            return whole && n.size() == 2;
        };
        const auto names = entriesWhen(landed);
        EXPECT_TRUE(landed(names)) << ::testing::PrintToString(names);
        EXPECT_EQ(contentOf(victim), kept);
        EXPECT_TRUE(fs::is_symlink(folder / name));
        EXPECT_TRUE(contentOf(saved) == server.body);
    }
    fs::remove(victim);
}

TEST_F(GtkDownloadsTest, NoFolderChosenWritesNothing) {
    attach(std::nullopt);
    host.setNavigationHandler([](const WebHost::ViewId&, const WebHost::Navigation&) { return true; });
    host.loadUrl("1", server.url("/statement"));
    // Waits until the picker was asked, then for the folder to stay empty.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (picker->names().empty() && std::chrono::steady_clock::now() < deadline) {
        host.evaluate("1", "0", 1s);
    }
    ASSERT_EQ(picker->names().size(), 1u);
    for (int turn = 0; turn < 20; ++turn) {
        host.evaluate("1", "0", 1s);
    }
    EXPECT_TRUE(fs::is_empty(folder));
}

// Answers that no folder was chosen, then runs `after` on the GTK thread
// behind the cancel that answer brings.
class RefusingPicker : public FolderPicker {
public:
    explicit RefusingPicker(std::function<void()> after) : after_(std::move(after)) {}
    void pickFolder(const std::string&, Picked picked) override {
        picked(std::nullopt);
        GtkUiThread::post(after_);
        asked = true;
    }
    std::atomic<bool> asked{false};

private:
    std::function<void()> after_;
};

GtkWebHost::Options shownWindow() {
    GtkWebHost::Options options;
    options.showWindow = true;
    return options;
}

// The downloads and their host go while the engine has still to answer the
// cancel; its answer, coming later, must find what it needs.
TEST(GtkDownloadsDropped, ACancelAnsweredAfterTheDownloadsAndTheirHostAreGone) {
    AttachmentServer server;
    auto host = std::make_unique<GtkWebHost>(shownWindow());
    host->addContentView("1");
    std::unique_ptr<GtkDownloads> downloads;
    std::promise<void> dropped;
    auto picker = std::make_shared<RefusingPicker>([&] {
        downloads.reset();
        host.reset();
        dropped.set_value();
    });
    GtkUiThread::runAndWait([&] { downloads = std::make_unique<GtkDownloads>(host->contentSession(), picker); });
    host->setNavigationHandler([](const WebHost::ViewId&, const WebHost::Navigation&) { return true; });
    host->loadUrl("1", server.url("/statement"));
    ASSERT_EQ(dropped.get_future().wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(picker->asked);
    // Round trips through another host keep the loop turning for the answer.
    GtkWebHost next(shownWindow());
    next.addContentView("1");
    for (int turn = 0; turn < 20; ++turn) {
        next.evaluate("1", "0", 1s);
    }
}

// Downloads never replace a file: one of the name in the folder stays byte for
// byte, and the download takes the first free name, as browsers do.
class DownloadNames : public GtkDownloadsTest {};

TEST_F(DownloadNames, AnExistingFileStaysByteForByteAndTheDownloadTakesTheFirstFreeName) {
    struct Row {
        std::vector<std::string> present;
        std::string landsAs;
    };
    const Row rows[] = {
        {{"statement 12.pdf"}, "statement 12 (1).pdf"},
        {{"statement 12.pdf", "statement 12 (1).pdf"}, "statement 12 (2).pdf"},
        // A gap is filled before the names after it.
        {{"statement 12.pdf", "statement 12 (2).pdf"}, "statement 12 (1).pdf"},
    };
    attach(folder.string());
    host.setNavigationHandler([](const WebHost::ViewId&, const WebHost::Navigation&) { return true; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.landsAs);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::vector<std::string> expected = row.present;
        for (const std::string& name : row.present) {
            std::ofstream(folder / name, std::ios::binary) << "the user's own " << name;
        }
        expected.push_back(row.landsAs);
        std::sort(expected.begin(), expected.end());
        host.loadUrl("1", server.url("/statement"));
        const fs::path saved = folder / row.landsAs;
        const auto names = entriesWhen([&](const std::vector<std::string>& n) {
            return n == expected && fs::file_size(saved) == server.body.size();
        });
        ASSERT_EQ(names, expected);
        EXPECT_EQ(contentOf(saved), server.body);
        for (const std::string& name : row.present) {
            EXPECT_EQ(contentOf(folder / name), "the user's own " + name);
        }
    }
}

}  // namespace
}  // namespace vorn
