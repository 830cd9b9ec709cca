#include "native/DesktopResources.h"

#include <system_error>

#include "localfactor/boards/ImageProcessorHtml.h"

namespace vorn {

DesktopResources::DesktopResources(std::filesystem::path texts, std::filesystem::path assets,
                                   std::optional<std::filesystem::path> pictures)
    : textsRoot_(texts), assetsRoot_(assets), textsDir_(std::move(texts)), assetsDir_(std::move(assets)) {
    if (pictures) {
        picturesDir_.emplace(std::move(*pictures));
    }
}

DesktopResources DesktopResources::locate(const std::filesystem::path& program,
                                          const std::filesystem::path& builtTexts,
                                          const std::filesystem::path& builtAssets,
                                          std::optional<std::filesystem::path> builtPictures) {
    const std::filesystem::path bin = program.parent_path();
    if (bin.filename() == "bin") {
        const std::filesystem::path shared = bin.parent_path() / "share" / "vorn";
        std::error_code error;
        if (std::filesystem::is_regular_file(shared / "res.dat", error)) {
            return DesktopResources(shared, shared / "web", shared);
        }
    }
    return DesktopResources(builtTexts, builtAssets, std::move(builtPictures));
}

std::optional<std::string> DesktopResources::read(std::string_view name) const {
    if (name == TEXTS) {
        return textsDir_.read(name);
    }
    if (picturesDir_ && name.starts_with(ImageProcessorHtml::SYSTEM_IMAGE_FOLDER)) {
        return picturesDir_->read(name);
    }
    return assetsDir_.read(name);
}

}  // namespace vorn
