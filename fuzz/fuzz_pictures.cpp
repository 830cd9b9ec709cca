// Arbitrary bytes as a picture to scan or to put on a board: the format told
// by its first bytes, the PNG and JPEG readers under a pixel cap (refused
// before the pixels are unpacked), the QR reader over what they read, and
// the conversion to a board picture and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "native/IQRNativeCallsImpl.h"
#include "platform/pictures/JpegReader.h"
#include "platform/pictures/PictureConverter.h"
#include "platform/pictures/PngReader.h"

namespace {

using namespace vorn;

// Small enough that a fuzzing run never unpacks a huge picture; the readers
// take the cap as a parameter, so the check is the same as at 40 MP.
constexpr std::int64_t kCap = 1 << 20;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkPicture(const std::optional<PngReader::Picture>& picture, std::int64_t cap) {
    if (!picture) {
        return;
    }
    check(picture->width > 0 && picture->height > 0);
    check(static_cast<std::int64_t>(picture->width) * picture->height <= cap);
    check(picture->argb.size() == static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    const std::span<const std::uint8_t> view(bytes);
    const auto format = PictureConverter::formatOf(view);

    const auto reading = IQRNativeCallsImpl::read(bytes, kCap);
    check(format != PictureConverter::Format::NONE || reading.kind == IQRNativeCallsImpl::Reading::Kind::UNREADABLE);

    std::optional<PngReader::Picture> picture;
    if (format == PictureConverter::Format::PNG) {
        picture = PngReader::read(view, kCap);
        checkPicture(picture, kCap);
        // A cap below the picture refuses it.
        if (picture && picture->width * static_cast<std::int64_t>(picture->height) > 1) {
            check(!PngReader::read(view, picture->width * static_cast<std::int64_t>(picture->height) - 1));
        }
    } else if (format == PictureConverter::Format::JPEG) {
        picture = JpegReader::read(view, kCap);
        checkPicture(picture, kCap);
        checkPicture(JpegReader::read(view, kCap, 16, 16), kCap);
    }
    if (picture) {
        // Within the cap here, so the converter's own (larger) cap holds too.
        check(PictureConverter::isPicture(view));
        const auto png = PictureConverter::toPng(view, 24, 24);
        check(png.has_value());
        const auto back = PngReader::read(*png);
        check(back && back->width == 24 && back->height == 24);
    }
    return 0;
}
