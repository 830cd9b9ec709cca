/*
 * Tells PNG from JPEG by the leading bytes, decodes with the matching reader and has PngWriter
 * produce a PNG of the wanted size. fileToPng adds the file checks in front and then goes through
 * toPng; isPicture stops after decoding. Unreadable input comes back as an empty result.
 */
#include "platform/pictures/PictureConverter.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/pictures/JpegReader.h"
#include "platform/pictures/PngReader.h"
#include "platform/pictures/PngWriter.h"

namespace vorn {

namespace {

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::optional<PngReader::Picture> decode(std::span<const std::uint8_t> picture, std::int32_t width,
                                         std::int32_t height) {
    switch (PictureConverter::formatOf(picture)) {
        // The wanted size is passed on only for JPEG, the one reader here that can decode at a
        // reduced scale.
        case PictureConverter::Format::PNG: return PngReader::read(picture, PictureConverter::MAX_PIXELS);
        case PictureConverter::Format::JPEG:
            return JpegReader::read(picture, PictureConverter::MAX_PIXELS, width, height);
        case PictureConverter::Format::NONE: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

PictureConverter::Format PictureConverter::formatOf(std::span<const std::uint8_t> picture) {
    if (picture.size() >= PNG_SIGNATURE.size() &&
        std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), picture.begin())) {
        return Format::PNG;
    }
    // Asks for one byte more than JpegReader does: the 0xFF that opens the marker after the start
    // of image.
    if (picture.size() >= 3 && picture[0] == 0xFF && picture[1] == 0xD8 && picture[2] == 0xFF) {
        return Format::JPEG;
    }
    return Format::NONE;
}

OptBytes PictureConverter::fileToPng(const std::string& path, std::int32_t size) {
    // With an error code, the file system queries report failure here instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || error) {
        return std::nullopt;
    }
    const auto bytes = std::filesystem::file_size(path, error);
    // Checked before reading, so an oversized file is not loaded into memory.
    if (error || bytes > MAX_FILE_BYTES) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const Bytes picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked again on the bytes read, as the file may have grown since its size was asked.
    if (in.bad() || picture.size() > MAX_FILE_BYTES) {
        return std::nullopt;
    }
    return toPng(picture, size, size);
}

OptBytes PictureConverter::toPng(std::span<const std::uint8_t> picture, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // A JPEG may come back already reduced but still not below the target, so the exact size is
    // left to PngWriter.
    const auto decoded = decode(picture, width, height);
    if (!decoded) {
        return std::nullopt;
    }
    return PngWriter::write(decoded->argb, decoded->width, decoded->height, width, height);
}

bool PictureConverter::isPicture(std::span<const std::uint8_t> picture) {
    // Zero sizes switch off reduced JPEG decoding, so the picture is decoded at full size.
    return decode(picture, 0, 0).has_value();
}

}  // namespace vorn
