/*
 * Checks the conversion of pictures to PNG together with the readers and the writer behind it.
 * Solid-colour JPEGs and hand-built PNGs go in, and the resulting PNG is read back so that size
 * and pixels can be compared. Pixels are 32-bit ARGB values with alpha in the top byte. Damaged,
 * missing or oversized input must give an empty result instead of a picture.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "JpegFixture.h"
#include "TempDirectory.h"
#include "platform/display/ImageGallery.h"
#include "platform/pictures/JpegReader.h"
#include "platform/pictures/PictureConverter.h"
#include "platform/pictures/PngReader.h"
#include "platform/pictures/PngWriter.h"

namespace vorn {
namespace {

using Format = PictureConverter::Format;

std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// The tolerance applies to the colours only; alpha must be exactly 255, as the expected pictures
// are opaque.
void expectNear(std::uint32_t pixel, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t tolerance) {
    EXPECT_NEAR(channel(pixel, 16), r, tolerance);
    EXPECT_NEAR(channel(pixel, 8), g, tolerance);
    EXPECT_NEAR(channel(pixel, 0), b, tolerance);
    EXPECT_EQ(channel(pixel, 24), 0xFFu);
}

// Appends one PNG chunk: length, type, data and checksum. The length counts the data alone, while
// the checksum covers type and data, which is why those two are joined in body first. An empty
// chunk such as IEND therefore has length 0 but still a checksum over its type.
void appendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    // PNG stores numbers with the highest byte first, so 10000 (0x2710) is written as 00 00 27 10.
    auto be32 = [&](std::uint32_t v) {
        for (int shift : {24, 16, 8, 0}) {
            png.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    be32(static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    be32(static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG that only claims a size: its header, and no pixels.
std::vector<std::uint8_t> claimedPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {width, height}) {
        for (int shift : {24, 16, 8, 0}) {
            header.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    // The header is 13 bytes: 4 for the width, 4 for the height and the 5 above. Its checksum is
    // correct, so the claimed size is the reason for refusal, not a damaged chunk.
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IEND", {});
    return png;
}

TEST(PictureConverter, APhotoBecomesASquarePngOfTheAskedSize) {
    const auto jpeg = test::solidJpeg(640, 480, 200, 40, 90);
    const auto png = PictureConverter::toPng(jpeg, 256, 256);
    ASSERT_TRUE(png);
    EXPECT_EQ(PictureConverter::formatOf(*png), Format::PNG);
    const auto picture = PngReader::read(*png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 256);
    EXPECT_EQ(picture->height, 256);
    // First, middle and last pixel: a border or an unfilled part left by fitting 640 x 480 into a
    // square would show here.
    for (std::size_t at : {std::size_t{0}, picture->argb.size() / 2, picture->argb.size() - 1}) {
        // JPEG is lossy, so the colours may differ slightly from the ones that were encoded.
        expectNear(picture->argb[at], 200, 40, 90, 6);
    }
}

TEST(PictureConverter, APickedPictureFileBecomesASquarePngAndNothingElseDoes) {
    test::TempDirectory dir;
    const auto jpeg = test::solidJpeg(300, 200, 10, 120, 240);
    std::ofstream(dir.sub("photo.jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    std::ofstream(dir.sub("notes.jpg")) << "no picture at all";

    ScriptedImageGallery gallery(dir.sub("photo.jpg"));
    std::optional<std::string> path;
    // This gallery answers inside openGallery(), so the path is set when the call returns.
    gallery.openGallery([&](std::optional<std::string> picked) { path = picked; });
    ASSERT_TRUE(path);
    const auto png = PictureConverter::fileToPng(*path, 128);
    ASSERT_TRUE(png);
    const auto picture = PngReader::read(*png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 128);
    EXPECT_EQ(picture->height, 128);
    // Row 64, column 64 of a picture 128 wide: index 64 * 128 + 64 = 8256, the centre.
    expectNear(picture->argb[64 * 128 + 64], 10, 120, 240, 6);

    // A file with a picture's name but text inside, a file that does not exist, and a directory.
    for (const std::string& bad : {dir.sub("notes.jpg"), dir.sub("missing.jpg"), dir.path()}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PictureConverter::fileToPng(bad, 128));
    }
    EXPECT_FALSE(PictureConverter::fileToPng(dir.sub("photo.jpg"), 0));

    // This gallery holds its answer back until answer() is called, like a picker that is still
    // open, and then reports that nothing was picked.
    ScriptedImageGallery closed(std::nullopt, true);
    bool answered = false;
    closed.openGallery([&](std::optional<std::string> picked) {
        answered = true;
        EXPECT_FALSE(picked);
    });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(closed.answer());
    EXPECT_TRUE(answered);
    // The callback is used up by the first answer, so a second one has nobody to reach and returns
    // false.
    EXPECT_FALSE(closed.answer());
}

TEST(PictureConverter, ALargePhotoIsDecodedSmallerButNeverBelowTheAskedSize) {
    const auto jpeg = test::solidJpeg(2100, 1100, 10, 20, 30);
    const auto reduced = JpegReader::read(jpeg, PictureConverter::MAX_PIXELS, 256, 256);
    ASSERT_TRUE(reduced);
    // A quarter of 2100 x 1100 is 525 x 275, which still covers 256 x 256. An eighth would leave
    // about 138 rows, and the picture would have to be enlarged again.
    EXPECT_EQ(reduced->width, 525);  // an eighth would be below 256 rows
    EXPECT_EQ(reduced->height, 275);
    const auto whole = JpegReader::read(jpeg, PictureConverter::MAX_PIXELS);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 2100);
    // 2100 * 1100 is 2,310,000 pixels, far over a cap of 1000.
    EXPECT_FALSE(JpegReader::read(jpeg, 1000));  // over the pixel cap
}

TEST(PictureConverter, TellsFormatsAndRefusesWhatIsNoPicture) {
    const Bytes png = PngWriter::write(std::vector<std::uint32_t>(4, 0xFF00FF00u), 2, 2);
    const auto jpeg = test::solidJpeg(8, 8, 0, 0, 0);
    struct Case {
        std::string name;
        Bytes bytes;
        Format format;
        bool picture;
    };
    Bytes brokenJpeg = jpeg;
    // The first 20 bytes keep the JPEG signature, so the format is still recognised although
    // nothing can be decoded.
    brokenJpeg.resize(20);
    Bytes garbledPng = png;
    // Offset 12 follows the 8 signature bytes and the 4 length bytes, so this changes the first
    // letter of "IHDR".
    garbledPng[12] ^= 0xFF;  // the header chunk's type
    const std::vector<Case> cases = {
        {"png", png, Format::PNG, true},
        {"jpeg", jpeg, Format::JPEG, true},
        {"empty", {}, Format::NONE, false},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, Format::NONE, false},
        {"jpeg cut inside its header", brokenJpeg, Format::JPEG, false},
        {"png with a damaged header", garbledPng, Format::PNG, false},
        {"png claiming 100 megapixels", claimedPng(10000, 10000), Format::PNG, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The format is told by the opening bytes, so damaged files keep theirs; isPicture and
        // toPng must then agree on refusing them.
        EXPECT_EQ(PictureConverter::formatOf(c.bytes), c.format);
        EXPECT_EQ(PictureConverter::isPicture(c.bytes), c.picture);
        EXPECT_EQ(PictureConverter::toPng(c.bytes, 16, 16).has_value(), c.picture);
    }
    EXPECT_FALSE(PictureConverter::toPng(png, 0, 16));
}

TEST(PictureConverter, ShrinkingAveragesTheCoveredPixels) {
    // Columns alternate black and white: sampling would keep one of them.
    std::vector<std::uint32_t> stripes;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            stripes.push_back(x % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
    // Going from 8 x 8 to 2 x 2, each new pixel covers 4 x 4 old ones, 8 black and 8 white. Their
    // mean is 127.5, hence 128 with a tolerance of 1.
    const auto picture = PngReader::read(PngWriter::write(stripes, 8, 8, 2, 2));
    ASSERT_TRUE(picture);
    for (const std::uint32_t pixel : picture->argb) {
        expectNear(pixel, 128, 128, 128, 1);
    }
}

}  // namespace
}  // namespace vorn
