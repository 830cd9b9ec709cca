#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/ResourceLoader.h"

namespace vorn {

// The desktop program's bundled resources: the text table "/res.dat" from
// one directory, every other resource (web assets, theme) from another.
// An installed program finds both below "<prefix>/share/vorn" beside its
// "bin"; a program run from its build tree uses the tree's own.
class DesktopResources : public ResourceLoader {
public:
    static constexpr std::string_view TEXTS = "/res.dat";

    // The pictures of the keyboards ("keyboard/...") come from their own
    // directory, which holds that folder; none: from the assets'.
    DesktopResources(std::filesystem::path texts, std::filesystem::path assets,
                     std::optional<std::filesystem::path> pictures = std::nullopt);

    // The installed layout when the program sits in a "bin" with
    // "../share/vorn/res.dat" (the pictures in "../share/vorn/keyboard"),
    // else the build's directories.
    static DesktopResources locate(const std::filesystem::path& program, const std::filesystem::path& builtTexts,
                                   const std::filesystem::path& builtAssets,
                                   std::optional<std::filesystem::path> builtPictures = std::nullopt);

    std::optional<std::string> read(std::string_view name) const override;

    const std::filesystem::path& texts() const { return textsRoot_; }
    const std::filesystem::path& assets() const { return assetsRoot_; }

private:
    std::filesystem::path textsRoot_;
    std::filesystem::path assetsRoot_;
    DirectoryResourceLoader textsDir_;
    DirectoryResourceLoader assetsDir_;
    std::optional<DirectoryResourceLoader> picturesDir_;
};

}  // namespace vorn
