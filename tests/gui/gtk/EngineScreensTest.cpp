// Runs the real screens in the engine's control view and checks the way from a drawn page back to
// the calling code: a tapped link ends a waiting dialog, a favourite passes on its address,
// picture taps become a code, and a QR picture can be read back. Calls that wait for the user run
// on their own thread while the test thread questions the page and clicks by script. ZX_USE_UTF8
// stands ahead of the ZXing header, which reads it to let text() return a UTF-8 std::string.
#define ZX_USE_UTF8 1
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <ZXing/ReadBarcode.h>

#include "../../localfactor/PictureBoardFixture.h"
#include "EngineGui.h"
#include "foundation/text/Base64.h"
#include "platform/pictures/PngReader.h"
#include "foundation/lang/VornRes.h"
#include "gui/screens/Prefs.h"
#include "gui/views/WebGuiViews.h"
#include "gui/gtk/GtkWebHost.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/run/Sleeper.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
const std::string CONTROL(WebHost::CONTROL_VIEW);

// The screens with their real assets and texts in the engine's control view.
class EngineScreensTest : public ::testing::Test {
protected:
    EngineScreensTest() : host_(std::make_shared<GtkWebHost>()), gui_(test::engineGui(host_, setUpPrefs())) {
        host_->setPageLoadedHandler([this](const WebHost::ViewId& view, const std::string&) {
            {
                std::lock_guard lock(mutex_);
                ++loads_[view == CONTROL ? 0 : 1];
            }
            changed_.notify_all();
        });
        host_->addContentView("1");
    }
    // Runs before the members are destroyed: the page-loaded handler uses mutex_ and changed_,
    // which go before host_.
    ~EngineScreensTest() override { test::releaseEngineGui(*host_, gui_); }

    static std::shared_ptr<Prefs> setUpPrefs() {
        auto prefs = std::make_shared<Prefs>();
        prefs->setSetup(2);
        return prefs;
    }

    int controlLoads() {
        std::lock_guard lock(mutex_);
        return loads_[0];
    }
    // seen has to be read before the step that causes the load; read afterwards, it could already
    // include that load and the wait would run its full 30 s.
    bool waitForControlLoadAfter(int seen) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return loads_[0] > seen; });
    }
    bool waitForPage(const std::string& condition) { return test::waitForPage(*host_, condition); }

    std::shared_ptr<GtkWebHost> host_;
    std::shared_ptr<WebGuiViews> gui_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Index 0 counts the control view, index 1 all other views together.
    int loads_[2] = {0, 0};
};

TEST_F(EngineScreensTest, TappingOkReleasesAWaitingDialogWithOne) {
    const int seen = controlLoads();
    gui_->refreshResources();
    ASSERT_TRUE(waitForControlLoadAfter(seen));
    auto answer = std::async(std::launch::async, [&] {
        return gui_->screens().verifyDialog(std::optional<std::string>("Pay 10 EUR?"), std::optional<std::string>("Shop"));
    });
    const std::string ok = "document.querySelector(\"a[href*='button=1']\")";
    ASSERT_TRUE(waitForPage(ok + " !== null")) << "the dialog never showed";
    EXPECT_TRUE(waitForPage("document.body.textContent.indexOf('Pay 10 EUR?') >= 0"));
    EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);
    host_->executeScript(CONTROL, ok + ".click()");
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(answer.get(), 1);
}

TEST_F(EngineScreensTest, AFavouriteHandsItsExactDirectiveAddressOverAndLoadsNothing) {
    auto tables = std::make_shared<test::FakeTables>();
    tables->bookmarks.push_back(VornBrowsingEntry{std::string("b1"), std::string("https://bank.example/start?x=1&y=2"),
                                                  std::string("Bank"), std::nullopt, false});
    // Replaces the tables that engineGui set, so that the page drawn by refreshResources has a
    // favourite to tap.
    gui_->screens().context().setPersistence(tables);
    gui_->screens().setScreen(VornCommand::MAIN);
    int seen = controlLoads();
    gui_->refreshResources();
    ASSERT_TRUE(waitForControlLoadAfter(seen));
    const std::string star = "document.querySelector('a.starred-item')";
    ASSERT_TRUE(waitForPage(star + " !== null")) << "the favourites grid never showed";
    // From here every navigation is only recorded and refused, so none reaches the network.
    std::vector<std::string> asked;
    host_->setNavigationHandler([&](const WebHost::ViewId& view, const WebHost::Navigation& navigation) {
        {
            std::lock_guard lock(mutex_);
            asked.push_back(view + " " + navigation.url);
        }
        changed_.notify_all();
        return false;
    });
    // Read again after the grid's own loads, so that the comparison at the end covers only what
    // the click causes.
    seen = controlLoads();
    host_->executeScript(CONTROL, star + ".click()");
    {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, 30s, [&] { return !asked.empty(); }));
        // The engine writes the empty path of "https://load" as "/"; the rest, the favourite's
        // whole address with its own query, arrives as stored.
        EXPECT_EQ(asked, (std::vector<std::string>{CONTROL + " https://load/?https://bank.example/start?x=1&y=2"}));
    }
    // The handler logs before it answers; this lets the UI thread finish the refusal before the
    // loads are compared.
    host_->runOnUiThreadAndWait([] {});
    EXPECT_EQ(controlLoads(), seen);
}

TEST_F(EngineScreensTest, KeyboardPicturesDecodeAndTapsArriveInOrder) {
    test::BoardPlace place;
    auto board = place.stored();
    auto expectedBoard = place.board();
    ASSERT_TRUE(expectedBoard->load(test::BOARD_ID));
    // The expected bytes come from a second board pressed directly, so working them out does not
    // touch the board on the screen.
    const Bytes expected = test::press(*expectedBoard, {5, 5, 12});
    ASSERT_TRUE(board->load(test::BOARD_ID));
    board->setEntryProfile();
    // board is captured by reference and must outlive the call; code is declared after it, so its
    // destructor, which waits for the task, runs first.
    auto code = std::async(std::launch::async, [&] {
        return gui_->screens().getPictureBoardStory(*board, std::optional<std::string>("Personal code"),
                                          std::optional<std::string>("Tap your pictures"),
                                          std::optional<std::string>("pc"), 0);
    });
    // The count comes first because every() is true for an empty list, and naturalWidth is asked
    // because complete is also true for a picture that failed to load.
    ASSERT_TRUE(waitForPage("document.querySelectorAll('img.code-item').length === 16 && "
                            "Array.from(document.querySelectorAll('img.code-item'))"
                            ".every(function (i) { return i.complete && i.naturalWidth > 0; })"))
        << "the keyboard's pictures never decoded";
    // Key 5 comes twice, so a repeated tap must be counted and not swallowed.
    for (const int key : {5, 5, 12}) {
        host_->executeScript(CONTROL, "document.getElementById('pin-" + std::to_string(key) + "').click()");
        // Each tap is decided before the next one is made.
        host_->runOnUiThreadAndWait([] {});
    }
    ASSERT_TRUE(waitForPage("document.getElementById('ok') !== null"));
    host_->executeScript(CONTROL, "document.getElementById('ok').click()");
    ASSERT_EQ(code.wait_for(30s), std::future_status::ready);
    const auto entered = code.get();
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(*entered, expected);
}

// The QR picture as the engine drew it, read back through a canvas and
// decoded; "<no code>" when it does not decode.
std::string decodeShownQr(GtkWebHost& host) {
    // The canvas takes the picture's natural size, so nothing is scaled before the pixels are
    // read.
    const auto url = host.evaluate(CONTROL,
                                   "(function () { var i = document.querySelector('img.qr');"
                                   " var c = document.createElement('canvas'); c.width = i.naturalWidth;"
                                   " c.height = i.naturalHeight; c.getContext('2d').drawImage(i, 0, 0);"
                                   " return c.toDataURL('image/png'); })()");
    // rfind with position 0 tests only the start. The prefix is 22 characters long, which is why
    // the Base64 data begins at substr(22).
    if (!url || url->rfind("data:image/png;base64,", 0) != 0) {
        return "<no picture>";
    }
    const auto picture = PngReader::read(Base64::decode(url->substr(22)));
    if (!picture) {
        return "<no png>";
    }
    std::vector<std::uint8_t> lum(picture->argb.size());
    for (std::size_t i = 0; i < lum.size(); ++i) {
        // A pixel not drawn (yet) is transparent: white.
        const std::uint32_t argb = picture->argb[i];
        // 0xFF000000 gives 0x00 (black), 0xFFFFFFFF gives 0xFF (white), and 0x00000000 gives 0xFF
        // instead of black. The lowest byte is blue, which equals the brightness for a grey pixel.
        lum[i] = (argb >> 24) == 0 ? 0xFF : static_cast<std::uint8_t>(argb & 0xFF);
    }
    // ZXing reads lum through a view without copying it, so the vector must live through the call.
    const auto result = ZXing::ReadBarcode({lum.data(), picture->width, picture->height, ZXing::ImageFormat::Lum},
                                           ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return result.isValid() ? result.text() : std::string("<no code>");
}

TEST_F(EngineScreensTest, TheShownQrCodeDecodesToItsText) {
    const std::string text = "kelmar://callback?req=abc&type=qr";
    gui_->screens().displayQRCode(std::optional<std::string>(text), [] {});
    ASSERT_TRUE(waitForPage("document.querySelector('img.qr') !== null && "
                            "document.querySelector('img.qr').complete && "
                            "document.querySelector('img.qr').naturalWidth > 0"));
    // The engine may hand the picture to the canvas before it has painted
    // it; asked again (each a round trip to the engine) for at most 30 s.
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The condition decodes first and looks at the clock second, so there is at least one try, and
    // after a timeout shown still holds the last result or marker for the failure message.
    while ((shown = decodeShownQr(*host_)) != text && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_EQ(shown, text);
    gui_->screens().hideQRCode();
}

}  // namespace
}  // namespace vorn
