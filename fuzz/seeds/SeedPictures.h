#pragma once

// The picture seeds: a launch text's QR code as the reference server shows
// it (PNG and JPEG), the PNG again with its white made transparent, and a
// small picture without a code.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "RefCodePicture.h"
#include "platform/pictures/PngReader.h"
#include "platform/pictures/PngWriter.h"

namespace vorn::fuzz {

inline void writePictureSeeds(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const auto put = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const std::string launch = "kelmar://callback?authId=YXV0aC03&r3Url=https%3A%2F%2Fpeer.example%2FVUX%2Fservices%2FR3";
    const Bytes png = RefCodePicture::of(launch, RefCodePicture::Format::PNG);
    put("qr.png", png);
    put("qr.jpg", RefCodePicture::of(launch, RefCodePicture::Format::JPEG));
    // The quiet zone transparent: it reads as white paper.
    if (auto picture = PngReader::read(png)) {
        for (auto& p : picture->argb) {
            if (p == 0xFFFFFFFFu) {
                p = 0x00FFFFFFu;
            }
        }
        put("qr_transparent.png", PngWriter::write(picture->argb, picture->width, picture->height));
    }
    const std::vector<std::uint32_t> plain = {0xFF102030u, 0x80405060u, 0xFF708090u, 0x00A0B0C0u};
    put("no_code.png", PngWriter::write(plain, 2, 2));
    std::printf("pictures: %zu bytes of PNG\n", png.size());
}

}  // namespace vorn::fuzz
