// Scans a QR code from one picture. A call to initView opens a session and asks the source; the
// answer is passed to decode as a task, and end publishes the outcome for getStatus and getResult.
// They share one State, held by shared_ptr so that late answers do not touch a destroyed scanner,
// and outcomes with an old session number are dropped. The macro must precede the ZXing headers,
// which read it to make text() return UTF-8.
#define ZX_USE_UTF8 1
#include "native/IQRNativeCallsImpl.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "platform/pictures/JpegReader.h"
#include "platform/pictures/PictureConverter.h"
#include "platform/pictures/PngReader.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "IQRNativeCallsImpl";

// The format is judged from the content, as no file name comes this far: a JPEG named "x.png" is
// still read as JPEG.
std::optional<PngReader::Picture> unpack(const Bytes& picture, std::int64_t maxPixels) {
    switch (PictureConverter::formatOf(picture)) {
        case PictureConverter::Format::PNG:
            return PngReader::read(picture, maxPixels);
        case PictureConverter::Format::JPEG:
            return JpegReader::read(picture, maxPixels);
        case PictureConverter::Format::NONE:
            return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> luminance(const PngReader::Picture& picture) {
    std::vector<std::uint8_t> grey(picture.argb.size());
    for (std::size_t i = 0; i < picture.argb.size(); ++i) {
        const std::uint32_t p = picture.argb[i];
        const std::uint32_t a = p >> 24;
        const std::uint32_t r = (p >> 16) & 0xFF;
        const std::uint32_t g = (p >> 8) & 0xFF;
        const std::uint32_t b = p & 0xFF;
        // Transparent parts read as white paper.
        const std::uint32_t y = (r * 299 + g * 587 + b * 114) / 1000;
        // The weights add up to 1000, so y stays within 0 to 255. Opaque pure red gives 255 * 299
        // / 1000 = 76; at alpha 128 it becomes (76 * 128 + 255 * 127) / 255 = 165, and at alpha 0
        // it is 255.
        grey[i] = static_cast<std::uint8_t>((y * a + 255 * (255 - a)) / 255);
    }
    return grey;
}

std::optional<Bytes> readFile(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // Checked before opening, so that an oversized file is not loaded into memory just to be
    // refused.
    if (error || size > IQRNativeCallsImpl::MAX_FILE_BYTES) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file may have grown since its size was taken, so the bytes actually read are counted
    // too.
    if (in.bad() || bytes.size() > IQRNativeCallsImpl::MAX_FILE_BYTES) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

// The mutex guards result, view, session, closed and workers. The status is atomic and can be
// polled without the lock, while maxPixels and runner are set in the constructor and only read
// afterwards.
struct IQRNativeCallsImpl::State {
    std::int64_t maxPixels = DEFAULT_MAX_PIXELS;
    Runner runner;
    std::atomic<std::int32_t> status{NO_VIEW};
    std::mutex mutex;
    std::optional<std::string> result;
    std::shared_ptr<PeerComponent> view;
    std::uint64_t session = 0;  // the scan a picture answers; a new one on every view and destroy
    bool closed = false;
    std::vector<std::thread> workers;

    void run(std::function<void()> task) {
        if (runner) {
            runner(std::move(task));
            return;
        }
        // Checking closed and adding the thread happen under one lock. A thread added after the
        // destructor has taken the list would not be joined, and destroying a joinable std::thread
        // ends the program.
        std::lock_guard lock(mutex);
        if (!closed) {
            workers.emplace_back(std::move(task));
        }
    }

    // Only an early way out: the scan can become stale right after this returns, which is why end
    // checks again under its own lock.
    bool current(std::uint64_t scan) {
        std::lock_guard lock(mutex);
        return !closed && session == scan;
    }

    void end(std::uint64_t scan, std::int32_t to, std::optional<std::string> text) {
        {
            std::lock_guard lock(mutex);
            if (closed || session != scan) {
                return;
            }
            if (text) {
                result = std::move(text);
            }
        }
        // The release store pairs with the acquire load in getStatus: a reader that sees DECODED
        // also finds the text stored above.
        status.store(to, std::memory_order_release);
    }

    void decode(std::uint64_t scan, const ScanPictureSource::Picture& picture);
};

void IQRNativeCallsImpl::State::decode(std::uint64_t scan, const ScanPictureSource::Picture& picture) {
    if (!current(scan)) {
        return;
    }
    std::optional<Bytes> bytes;
    // A path takes precedence over bytes. The file is read inside the task, so by default disk
    // access stays off the thread that delivers the picture.
    if (picture.path) {
        bytes = readFile(*picture.path);
        if (!bytes) {
            Log::e(TAG, "The picture file cannot be read");
            end(scan, NO_CODE, std::nullopt);
            return;
        }
    } else if (picture.bytes.size() > MAX_FILE_BYTES) {
        // A pasted picture has a chosen file's bound.
        Log::e(TAG, "The picture is larger than a picture file may be");
        end(scan, NO_CODE, std::nullopt);
        return;
    } else {
        bytes = picture.bytes;
    }
    const Reading reading = read(*bytes, maxPixels);
    switch (reading.kind) {
        case Reading::Kind::CODE:
            Log::d(TAG, "IQRNativeCallsImpl Scan result: " + LogRedact::url(reading.text));
            end(scan, DECODED, reading.text);
            return;
        case Reading::Kind::NO_CODE:
            Log::e(TAG, "No QR code in the picture");
            end(scan, NO_CODE, std::nullopt);
            return;
        case Reading::Kind::UNREADABLE:
            Log::e(TAG, "The picture is no PNG or JPEG, or has more than " + std::to_string(maxPixels) +
                            " pixels");
            end(scan, NO_CODE, std::nullopt);
            return;
    }
}

IQRNativeCallsImpl::IQRNativeCallsImpl(std::shared_ptr<ScanPictureSource> source, std::int64_t maxPixels,
                                       Runner runner)
    : source_(std::move(source)), state_(std::make_shared<State>()) {
    state_->maxPixels = maxPixels;
    state_->runner = std::move(runner);
}

// Setting closed first makes pending answers and tasks drop out. The threads are swapped out under
// the lock but joined after it is released, because a worker needs the same mutex to finish and
// joining under it would deadlock.
IQRNativeCallsImpl::~IQRNativeCallsImpl() {
    std::vector<std::thread> workers;
    bool hadView = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        hadView = state_->view != nullptr;
        state_->view.reset();
        workers.swap(state_->workers);
    }
    if (hadView) {
        if (auto picker = source()) {
            picker->withdraw();
        }
    }
    for (auto& worker : workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

// The installed source is looked up on each call and not stored, so a scanner built before it was
// installed still finds it.
std::shared_ptr<ScanPictureSource> IQRNativeCallsImpl::source() const {
    return source_ ? source_ : ScanPictureSource::ref.get();
}

bool IQRNativeCallsImpl::isSupported() { return source() != nullptr; }

std::shared_ptr<PeerComponent> IQRNativeCallsImpl::initView(std::int32_t width, std::int32_t height) {
    state_->status.store(SCANNING, std::memory_order_release);
    const auto picker = source();
    std::shared_ptr<PeerComponent> view;
    std::uint64_t scan = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->view || state_->closed) {
            return nullptr;
        }
        view = std::make_shared<PeerComponent>(0, "ScanPictureView");
        view->setWidth(width);
        view->setHeight(height);
        state_->view = view;
        // Numbered under the same lock that stores the view, so an answer to an earlier scan no
        // longer matches.
        scan = ++state_->session;
    }
    if (!picker) {
        Log::e(TAG, "No picture source");
        return view;
    }
    // A request left pending in the source does not keep the state alive. Once the scanner is gone
    // the lock fails, or current returns false, and the answer is ignored.
    std::weak_ptr<State> weak = state_;
    picker->requestPicture([weak, scan](std::optional<ScanPictureSource::Picture> picture) {
        const auto state = weak.lock();
        if (!state || !state->current(scan)) {
            return;
        }
        if (!picture) {
            Log::d(TAG, "The scan was given up");
            state->end(scan, CANCELLED, std::nullopt);
            return;
        }
        // The task owns a share of the state, so a custom runner may start it after the scanner is
        // gone; decode then sees closed and returns.
        state->run([state, scan, picture = std::move(*picture)] { state->decode(scan, picture); });
    });
    return view;
}

// Moving the session on cuts off a decode already running: its end finds another number and
// changes nothing. The worker is neither stopped nor waited for here. Without a view the call does
// nothing, so repeating it is harmless.
void IQRNativeCallsImpl::destroy() {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->view) {
            return;
        }
        state_->view.reset();
        ++state_->session;
    }
    Log::d(TAG, "IQRNativeCallsImpl destroy");
    // Called without the lock, since a source that answers from within withdraw would need the
    // mutex again in current.
    if (auto picker = source()) {
        picker->withdraw();
    }
}

std::int32_t IQRNativeCallsImpl::getStatus() { return state_->status.load(std::memory_order_acquire); }

std::optional<std::string> IQRNativeCallsImpl::getResult() {
    std::lock_guard lock(state_->mutex);
    return state_->result;
}

IQRNativeCallsImpl::Reading IQRNativeCallsImpl::read(const Bytes& picture, std::int64_t maxPixels) {
    const auto pixels = unpack(picture, maxPixels);
    // A picture without area counts as unreadable and does not reach the decoder.
    if (!pixels || pixels->width <= 0 || pixels->height <= 0) {
        return Reading{Reading::Kind::UNREADABLE, {}};
    }
    const auto grey = luminance(*pixels);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true).setTryRotate(true);
    // The ImageView only points into grey, so that vector has to outlive the call. It holds one
    // byte per pixel with no padding between rows.
    const auto found =
        ZXing::ReadBarcode(ZXing::ImageView(grey.data(), pixels->width, pixels->height, ZXing::ImageFormat::Lum), hints);
    if (!found.isValid()) {
        return Reading{Reading::Kind::NO_CODE, {}};
    }
    const auto type = found.contentType();
    std::string text = found.text();
    // Binary content or an unknown character set still counts as a code found. Only the text is
    // replaced, so such a scan ends as DECODED with something to show.
    if (type == ZXing::ContentType::Binary || type == ZXing::ContentType::UnknownECI || text.empty()) {
        text = UNABLE_TO_DECODE;
    }
    return Reading{Reading::Kind::CODE, std::move(text)};
}

}  // namespace vorn
