// Runs the QR scanner on pictures made in the test: text is drawn as a code, written as a PNG and
// handed over by a picture source, either as a file path or as bytes. initView asks the source for
// a picture, the answer is decoded by a worker, and status and result are then read from the
// scanner. Most tests use a worker that runs in place, so no waiting is needed. The last tests put
// the polling action on top, with a clock that moves only when the action sleeps. The macro must
// stand before the ZXing headers, as it has no effect on headers already read.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LargePictures.h"
#include "TempDirectory.h"
#include "app/devices/QRNativeAction.h"
#include "gui/pages/QRGenerator.h"
#include "native/IQRNativeCallsImpl.h"
#include "platform/run/FakeClock.h"
#include "platform/pictures/PngWriter.h"

namespace vorn {
namespace {

// Holds percent escapes such as %3A and %2F, so an exact match also shows that the text is not
// unescaped on its way.
constexpr const char* kLaunchUrl =
    "kelmar://callback?authId=QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo&server=https%3A%2F%2Fid.example%2Fvorn";

// Pixels are stored row by row: the one at column x and row y is at y * width + x, and argb holds
// width * height values.
struct Pixels {
    std::vector<std::uint32_t> argb;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The size is a request. Width and height are read back from the generator, since a code cannot be
// smaller than one pixel per module: asking for 10 gives a larger picture.
Pixels qrPixels(const std::string& text, std::int32_t size = 400) {
    QRGenerator generator;
    generator.generate(text, size);
    return Pixels{*generator.getRgb(), generator.getWidth(), generator.getHeight()};
}

// A code of raw bytes only (control bytes, no text).
Pixels bytesOnlyPixels() {
    // The values run from 1 to 8, since (i * 7) % 8 goes through 0 to 7: i = 0 gives 1, i = 1
    // gives 8, i = 2 gives 7. None of them is a printable character.
    std::wstring raw;
    for (int i = 0; i < 40; ++i) {
        raw.push_back(static_cast<wchar_t>(0x01 + (i * 7) % 8));
    }
    // In ISO 8859-1 each of these characters becomes one byte. The size 0 by 0 leaves the matrix
    // at one cell per module, margin included, so the scaling below is exact.
    const auto modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                             .setEncoding(ZXing::CharacterSet::ISO8859_1)
                             .setMargin(4)
                             .encode(raw, 0, 0);
    const int scale = 8;
    Pixels pixels{{}, modules.width() * scale, modules.height() * scale};
    pixels.argb.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            // The integer division maps 8 by 8 pixels to one module: x from 0 to 7 reads module 0,
            // x = 17 reads module 2.
            pixels.argb[static_cast<std::size_t>(y * pixels.width + x)] =
                modules.get(x / scale, y / scale) ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    return pixels;
}

// A quarter turn clockwise, so width and height change places. In a picture 3 wide and 2 high, the
// pixel at (0, 0) goes to index 0 * 2 + (2 - 1 - 0) = 1, the top right corner of the new picture,
// which is 2 wide.
Pixels rotated(const Pixels& in) {
    Pixels out{std::vector<std::uint32_t>(in.argb.size()), in.height, in.width};
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            out.argb[static_cast<std::size_t>(x * out.width + (in.height - 1 - y))] =
                in.argb[static_cast<std::size_t>(y * in.width + x)];
        }
    }
    return out;
}

Bytes png(const Pixels& pixels) { return PngWriter::write(pixels.argb, pixels.width, pixels.height); }

class QRScannerTest : public ::testing::Test {
protected:
    // The stream is closed when the method returns, so the content is written out before the
    // caller passes the path on. A second call with the same name replaces the file.
    std::string file(const std::string& name, const Bytes& content) {
        const std::string path = dir.sub(name);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        return path;
    }
    std::string file(const std::string& name, const std::string& content) {
        return file(name, Bytes(content.begin(), content.end()));
    }
    // Decodes on the calling thread, so every step is seen in order.
    std::unique_ptr<IQRNativeCallsImpl> scanner(std::shared_ptr<ScanPictureSource> source,
                                                std::int64_t maxPixels = IQRNativeCallsImpl::DEFAULT_MAX_PIXELS) {
        // With this worker, a source that answers inside the request has its picture decoded
        // before initView returns, so tests may check the final status on the next line.
        return std::make_unique<IQRNativeCallsImpl>(std::move(source), maxPixels,
                                                    [](std::function<void()> task) { task(); });
    }

    test::TempDirectory dir;
};

TEST_F(QRScannerTest, AGeneratedLaunchUrlGoesFromNoViewToScanningToReadWithItsExactText) {
    // The flag makes the source hold its picture until answer() is called. Without it the SCANNING
    // state could not be seen, as the scan would be over when initView returns.
    auto source = std::make_shared<FileScanPictureSource>(file("code.png", png(qrPixels(kLaunchUrl))), true);
    auto qr = scanner(source);
    EXPECT_TRUE(qr->isSupported());
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::NO_VIEW);
    EXPECT_FALSE(qr->getResult());

    const auto view = qr->initView(396, 596);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getWidth(), 396);
    EXPECT_EQ(view->getHeight(), 596);
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::SCANNING);
    EXPECT_FALSE(qr->getResult());
    // One view makes one request, and the request is made by initView, not by reading the status.
    EXPECT_EQ(source->requests(), 1);

    ASSERT_TRUE(source->answer());
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::DECODED);
    EXPECT_EQ(qr->getResult(), std::string(kLaunchUrl));
}

TEST_F(QRScannerTest, TheGeneratorsCodeReadsBackToItsText) {
    // The second text has two-byte UTF-8 characters, so it also checks that the writer and the
    // reader agree on the character set.
    for (const std::string text : {"kelmar://callback?authId=QUJD", "kelmar://callback?authId=QUJD&n=\xC3\xA9t\xC3\xA9"}) {
        SCOPED_TRACE(text);
        auto qr = scanner(std::make_shared<FileScanPictureSource>(file("gen.png", png(qrPixels(text)))));
        ASSERT_TRUE(qr->initView(100, 100));
        EXPECT_EQ(qr->getStatus(), IQRNativeCalls::DECODED);
        EXPECT_EQ(qr->getResult(), text);
    }
    // A small picture, one pixel per module, and a turned one read too.
    const auto reading = IQRNativeCallsImpl::read(png(rotated(qrPixels("kelmar://callback?authId=QUJD", 10))),
                                                  IQRNativeCallsImpl::DEFAULT_MAX_PIXELS);
    // This goes to the static read, which needs no view and no source, so a failure here lies in
    // the decoding and not in the scan's states.
    EXPECT_EQ(reading.kind, IQRNativeCallsImpl::Reading::Kind::CODE);
    EXPECT_EQ(reading.text, "kelmar://callback?authId=QUJD");
}

TEST_F(QRScannerTest, ACodeOfBytesOnlyReadsUnableToDecode) {
    auto qr = scanner(std::make_shared<FileScanPictureSource>(file("bytes.png", png(bytesOnlyPixels()))));
    ASSERT_TRUE(qr->initView(100, 100));
    // A code was found, so the status is DECODED and not NO_CODE. The result is a fixed text that
    // stands in for the bytes, so callers cannot tell an unreadable content by the status.
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::DECODED);
    EXPECT_EQ(qr->getResult(), std::string("Unable to decode"));
}

TEST_F(QRScannerTest, ASecondViewIsRefusedAndDestroyKeepsStatusAndResult) {
    auto source = std::make_shared<FileScanPictureSource>(file("code.png", png(qrPixels(kLaunchUrl))));
    auto qr = scanner(source);
    ASSERT_TRUE(qr->initView(100, 100));
    ASSERT_EQ(qr->getStatus(), IQRNativeCalls::DECODED);

    EXPECT_FALSE(qr->initView(100, 100));  // the first view is still there
    // The refused call still sets the status back to SCANNING, while the earlier result stays and
    // no picture is asked for. SCANNING after a refused initView therefore does not mean that a
    // request is running.
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::SCANNING);
    EXPECT_EQ(qr->getResult(), std::string(kLaunchUrl));
    EXPECT_EQ(source->requests(), 1);

    qr->destroy();
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::SCANNING);
    EXPECT_EQ(qr->getResult(), std::string(kLaunchUrl));
    // The request is withdrawn even though it was answered long before; destroying the view is
    // what counts.
    EXPECT_EQ(source->withdrawn(), 1);
    qr->destroy();  // no view: nothing to do
    EXPECT_EQ(source->withdrawn(), 1);
}

TEST_F(QRScannerTest, DestroyWithoutAViewDoesNothing) {
    auto source = std::make_shared<FileScanPictureSource>(std::nullopt);
    auto qr = scanner(source);
    qr->destroy();
    // Without a view there is no request to take back, and the status must not move away from
    // NO_VIEW.
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::NO_VIEW);
    EXPECT_EQ(source->withdrawn(), 0);
}

TEST_F(QRScannerTest, APictureAnsweredAfterTheScanEndedIsDropped) {
    auto source = std::make_shared<FileScanPictureSource>(file("code.png", png(qrPixels(kLaunchUrl))), true);
    auto qr = scanner(source);
    ASSERT_TRUE(qr->initView(100, 100));
    // The order matters: the view goes while the source still holds its picture. destroy leaves
    // the status alone, so it stays SCANNING although nothing will arrive any more.
    qr->destroy();
    EXPECT_FALSE(source->answer());  // withdrawn
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::SCANNING);
    EXPECT_FALSE(qr->getResult());
}

// A picture the scanner cannot use ends the scan as one without a code; a user who gives up, as given up.
TEST_F(QRScannerTest, UnusablePicturesAndAGivenUpScanEndWithoutACode) {
    // Half of the file keeps the PNG signature and header but loses picture data, so it still
    // looks like a picture at its start.
    Bytes truncated = png(qrPixels(kLaunchUrl));
    truncated.resize(truncated.size() / 2);
    // A valid picture of 40000 white pixels, which fails for having no code and not for its
    // format.
    std::vector<std::uint32_t> white(200 * 200, 0xFFFFFFFFu);
    // An empty path is the source's way to say that the user gave up. That is the one case that
    // ends as CANCELLED; a path that cannot be used ends as NO_CODE.
    struct Row {
        const char* name;
        std::optional<std::string> path;
        std::int64_t maxPixels;
        std::int32_t status;
    };
    constexpr auto none = IQRNativeCalls::NO_CODE;
    // The last row sets the cap to 159999 while the picture has 400 * 400 = 160000 pixels, so it
    // is one pixel too large. The same picture decodes in other tests, which leaves the cap as the
    // reason.
    const std::vector<Row> rows = {
        {"given up", std::nullopt, IQRNativeCallsImpl::DEFAULT_MAX_PIXELS, IQRNativeCalls::CANCELLED},
        {"missing file", dir.sub("missing.png"), IQRNativeCallsImpl::DEFAULT_MAX_PIXELS, none},
        {"a folder", dir.path(), IQRNativeCallsImpl::DEFAULT_MAX_PIXELS, none},
        {"not a picture", file("notes.png", std::string("just some text, not a picture")),
         IQRNativeCallsImpl::DEFAULT_MAX_PIXELS, none},
        {"cut short", file("cut.png", truncated), IQRNativeCallsImpl::DEFAULT_MAX_PIXELS, none},
        {"no code", file("white.png", PngWriter::write(white, 200, 200)), IQRNativeCallsImpl::DEFAULT_MAX_PIXELS,
         none},
        {"above the pixel cap", file("big.png", png(qrPixels(kLaunchUrl))), 400 * 400 - 1, none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto qr = scanner(std::make_shared<FileScanPictureSource>(row.path), row.maxPixels);
        // initView succeeds in all these rows: it reports whether there is a view, and the outcome
        // of the scan is read from the status.
        ASSERT_TRUE(qr->initView(100, 100));
        EXPECT_EQ(qr->getStatus(), row.status);
        EXPECT_FALSE(qr->getResult());
    }
    // At the cap itself the picture is read.
    auto atCap = scanner(std::make_shared<FileScanPictureSource>(file("cap.png", png(qrPixels(kLaunchUrl)))),
                         400 * 400);
    // The cap is inclusive: 160000 pixels pass a cap of 160000. Together with the row above this
    // pins the limit to the exact pixel.
    ASSERT_TRUE(atCap->initView(100, 100));
    EXPECT_EQ(atCap->getStatus(), IQRNativeCalls::DECODED);
}

// A picture pasted from the clipboard: its bytes, no file.
class PastedPictureSource : public ScanPictureSource {
public:
    explicit PastedPictureSource(Bytes bytes) : bytes_(std::move(bytes)) {}
    // Answers within the request itself and leaves the path empty. An answer with bytes but no
    // path must not be taken for a user who gave up.
    void requestPicture(Picked picked) override { picked(Picture{std::nullopt, bytes_}); }

private:
    Bytes bytes_;
};

TEST_F(QRScannerTest, APastedPictureIsReadFromItsBytes) {
    auto qr = scanner(std::make_shared<PastedPictureSource>(png(qrPixels(kLaunchUrl))));
    ASSERT_TRUE(qr->initView(100, 100));
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::DECODED);
    EXPECT_EQ(qr->getResult(), std::string(kLaunchUrl));
    // Three bytes that are no picture end as NO_CODE, just as an unreadable file does.
    auto junk = scanner(std::make_shared<PastedPictureSource>(Bytes{1, 2, 3}));
    ASSERT_TRUE(junk->initView(100, 100));
    EXPECT_EQ(junk->getStatus(), IQRNativeCalls::NO_CODE);
}

// A pasted picture has the cap of a chosen file: its size is read from its
// header before anything is unpacked (a small file may claim gigapixels), and
// the pasted bytes have the file's bound. The same bytes get the same answer
// on both ways.
TEST_F(QRScannerTest, APastedPictureHasTheCapsOfAChosenFile) {
    struct Row {
        const char* name;
        Bytes bytes;
        std::int32_t status;
    };
    // 16000 x 16000 is 256,000,000 pixels and 8000 x 5001 is 40,008,000; both are expected to be
    // refused under the default cap. The last row is an ordinary code, so that a scanner refusing
    // everything would fail.
    const std::vector<Row> rows = {
        {"a PNG of 16000 x 16000", test::largePng(16000, 16000), IQRNativeCalls::NO_CODE},
        {"a PNG one pixel over the cap", test::largePng(8000, 5001), IQRNativeCalls::NO_CODE},
        {"a JPEG claiming 16000 x 16000", test::jpegClaiming(16000, 16000), IQRNativeCalls::NO_CODE},
        {"a code", png(qrPixels(kLaunchUrl)), IQRNativeCalls::DECODED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The header check itself: over the cap the picture is not read at all.
        EXPECT_EQ(IQRNativeCallsImpl::read(row.bytes, IQRNativeCallsImpl::DEFAULT_MAX_PIXELS).kind,
                  row.status == IQRNativeCalls::DECODED ? IQRNativeCallsImpl::Reading::Kind::CODE
                                                        : IQRNativeCallsImpl::Reading::Kind::UNREADABLE);
        auto pasted = scanner(std::make_shared<PastedPictureSource>(row.bytes));
        ASSERT_TRUE(pasted->initView(100, 100));
        // The file has no extension and is written anew for each row, so the kind of picture has
        // to be found from the content.
        auto chosen = scanner(std::make_shared<FileScanPictureSource>(file("chosen", row.bytes)));
        ASSERT_TRUE(chosen->initView(100, 100));
        EXPECT_EQ(pasted->getStatus(), row.status);
        EXPECT_EQ(chosen->getStatus(), row.status);
    }
    // Past a picture file's bound the pasted bytes are refused unread, as such a file is.
    Bytes tooLarge = png(qrPixels(kLaunchUrl));
    // Zeros are added behind the end of a valid PNG until it is one byte over the bound.
    tooLarge.resize(IQRNativeCallsImpl::MAX_FILE_BYTES + 1, 0);
    // read itself has no bound on bytes and ignores what follows the PNG, so it still finds the
    // code. The NO_CODE below must then come from a size check made before read. This call has to
    // come first, as the bytes are moved away afterwards.
    EXPECT_EQ(IQRNativeCallsImpl::read(tooLarge, IQRNativeCallsImpl::DEFAULT_MAX_PIXELS).kind,
              IQRNativeCallsImpl::Reading::Kind::CODE);
    auto pasted = scanner(std::make_shared<PastedPictureSource>(std::move(tooLarge)));
    ASSERT_TRUE(pasted->initView(100, 100));
    EXPECT_EQ(pasted->getStatus(), IQRNativeCalls::NO_CODE);
}

TEST_F(QRScannerTest, WithoutAPictureSourceTheScannerIsNotSupported) {
    ScanPictureSource::ref.set(nullptr);
    // Built without a source, the scanner looks at the shared reference when it is asked. The same
    // object therefore becomes supported once a source is installed.
    IQRNativeCallsImpl qr;
    EXPECT_FALSE(qr.isSupported());
    auto installed = std::make_shared<FileScanPictureSource>(std::nullopt);
    ScanPictureSource::ref.set(installed);
    EXPECT_TRUE(qr.isSupported());
    // The reference is static, so it is cleared again for the tests that follow.
    ScanPictureSource::ref.set(nullptr);
}

TEST_F(QRScannerTest, TheDefaultWorkerDecodesOffTheCallingThread) {
    // No worker is passed, so decoding runs on another thread and initView may return while the
    // status is still SCANNING.
    auto qr = std::make_unique<IQRNativeCallsImpl>(
        std::make_shared<FileScanPictureSource>(file("code.png", png(qrPixels(kLaunchUrl)))));
    ASSERT_TRUE(qr->initView(100, 100));
    // The limit turns a worker that never finishes into a failed check instead of a test that
    // hangs. A steady clock is used because it does not jump when the system time is set.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (qr->getStatus() == IQRNativeCalls::SCANNING && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
    }
    EXPECT_EQ(qr->getStatus(), IQRNativeCalls::DECODED);
    EXPECT_EQ(qr->getResult(), std::string(kLaunchUrl));
}

// ---- the action over the scanner, on a fake clock

TEST_F(QRScannerTest, TheActionReadsAPickedCodeAndReleasesTheView) {
    auto source = std::make_shared<FileScanPictureSource>(file("code.png", png(qrPixels(kLaunchUrl))));
    // The action shares the scanner, so ownership moves from the unique pointer to a shared one.
    auto qr = std::shared_ptr<IQRNativeCallsImpl>(scanner(source));
    auto clock = std::make_shared<FakeClock>();
    auto sleeper = std::make_shared<AdvancingSleeper>(clock);
    auto container = std::make_shared<Container>();
    QRNativeAction action(qr, container, sleeper);
    action.run();
    EXPECT_EQ(action.getStatus(), IQRNativeCalls::DECODED);
    EXPECT_EQ(action.getResult(), std::string(kLaunchUrl));
    // The code is decoded inside initView, so the action finds a final status without a single
    // wait and the clock stays at 0.
    EXPECT_EQ(clock->nowMillis(), 0);
    EXPECT_EQ(source->withdrawn(), 1);  // released
    EXPECT_EQ(container->getComponentCount(), 1u);
}

TEST_F(QRScannerTest, TheActionTimesOutAt60000MsWhenNoPictureComes) {
    auto source = std::make_shared<FileScanPictureSource>(file("code.png", png(qrPixels(kLaunchUrl))), true);
    auto qr = std::shared_ptr<IQRNativeCallsImpl>(scanner(source));
    auto clock = std::make_shared<FakeClock>();
    auto sleeper = std::make_shared<AdvancingSleeper>(clock);
    QRNativeAction action(qr, std::make_shared<Container>(), sleeper);
    action.run();
    EXPECT_EQ(clock->nowMillis(), 60000);
    // 300 waits over 60000 ms make 200 ms a wait on average. The sleeper moves the fake clock
    // instead of sleeping, so the test takes no real minute.
    EXPECT_EQ(sleeper->requests().size(), 300u);
    EXPECT_EQ(action.getStatus(), IQRNativeCalls::SCANNING);
    EXPECT_FALSE(action.getResult());
    EXPECT_FALSE(source->answer());  // the request was withdrawn
}

// Stops the action from inside its wait, once the clock reaches a time.
class StoppingSleeper : public AdvancingSleeper {
public:
    // The base class gets the same clock, so the time compared with at_ is the time its sleep has
    // moved.
    StoppingSleeper(std::shared_ptr<FakeClock> clock, std::int64_t at) : AdvancingSleeper(clock), clock_(clock), at_(at) {}
    void sleepMillis(std::int64_t millis) override {
        // The base call comes first, because it moves the clock; the check must see the time after
        // this wait.
        AdvancingSleeper::sleepMillis(millis);
        if (action && clock_->nowMillis() >= at_) {
            action->stop();
            // Cleared so that stop is called once and stoppedAt keeps the first time.
            action = nullptr;
            stoppedAt = clock_->nowMillis();
        }
    }
    // Not owned, and set after construction, because the action needs the sleeper before it exists
    // itself. While it is null the sleeper only passes the waits on.
    QRNativeAction* action = nullptr;
    // Stays at -1 if the action was never stopped, which the test's lower bound of 3100 then
    // catches.
    std::int64_t stoppedAt = -1;

private:
    std::shared_ptr<FakeClock> clock_;
    std::int64_t at_;
};

TEST_F(QRScannerTest, AStopEndsTheWaitWithin200Ms) {
    auto source = std::make_shared<FileScanPictureSource>(file("code.png", png(qrPixels(kLaunchUrl))), true);
    auto qr = std::shared_ptr<IQRNativeCallsImpl>(scanner(source));
    auto clock = std::make_shared<FakeClock>();
    // 3100 is no multiple of 200, so with waits of 200 ms the stop comes at the 16th, when the
    // clock shows 3200.
    auto sleeper = std::make_shared<StoppingSleeper>(clock, 3100);
    QRNativeAction action(qr, std::make_shared<Container>(), sleeper);
    sleeper->action = &action;
    action.run();
    ASSERT_GE(sleeper->stoppedAt, 3100);
    // At most one more wait may follow the stop. A stop leaves the status at SCANNING without a
    // result, just like a timeout.
    EXPECT_LE(clock->nowMillis() - sleeper->stoppedAt, 200);
    EXPECT_EQ(action.getStatus(), IQRNativeCalls::SCANNING);
    EXPECT_FALSE(action.getResult());
}

}  // namespace
}  // namespace vorn
