#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/interfaces/IQRNativeCalls.h"
#include "platform/display/ScanPictureSource.h"

namespace vorn {

// The desktop's QR scanner reads pictures, not a camera: initView gives a
// placeholder view and asks the picture source (a picked image file, a
// pasted screenshot) for one picture, which is decoded on a worker: QR codes
// only, trying harder and rotated. Its text is stored before the status
// becomes 1; a code without text reads "Unable to decode". A picture that
// cannot be read, one above the pixel cap (refused before it is unpacked)
// or one without a code ends the scan with -2 and a log line; a user who
// gives up ends it with -1. One view per scan; a later initView while a view exists
// gives none. Thread-safe.
class IQRNativeCallsImpl : public IQRNativeCalls {
public:
    static constexpr std::int64_t DEFAULT_MAX_PIXELS = 40'000'000;
    static constexpr std::uintmax_t MAX_FILE_BYTES = 64u * 1024u * 1024u;

    // Runs a decoding task; by default on a thread of its own, joined when
    // the scanner goes.
    using Runner = std::function<void(std::function<void()>)>;

    // What a picture holds.
    struct Reading {
        enum class Kind { CODE, NO_CODE, UNREADABLE };
        Kind kind = Kind::UNREADABLE;
        std::string text;  // of a code; "Unable to decode" for one without text
    };

    // Without a source the installed one is asked when the view is made;
    // pictures of more than `maxPixels` are refused.
    explicit IQRNativeCallsImpl(std::shared_ptr<ScanPictureSource> source = {},
                                std::int64_t maxPixels = DEFAULT_MAX_PIXELS, Runner runner = {});
    ~IQRNativeCallsImpl() override;
    IQRNativeCallsImpl(const IQRNativeCallsImpl&) = delete;
    IQRNativeCallsImpl& operator=(const IQRNativeCallsImpl&) = delete;

    // Whether a picture source is there.
    bool isSupported() override;
    std::shared_ptr<PeerComponent> initView(std::int32_t width, std::int32_t height) override;
    void destroy() override;
    std::int32_t getStatus() override;
    std::optional<std::string> getResult() override;
    // A picked or pasted picture: nothing to show while the user chooses it.
    bool showsPreview() override { return false; }

    // The first QR code of an encoded picture (PNG or JPEG).
    static Reading read(const Bytes& picture, std::int64_t maxPixels);

private:
    struct State;
    std::shared_ptr<ScanPictureSource> source() const;

    std::shared_ptr<ScanPictureSource> source_;
    std::shared_ptr<State> state_;
};

}  // namespace vorn
