/*
 * Routes a resource name to one of up to three directories: texts, keyboard pictures or assets.
 * The locate method settles the directories once, from an installed tree or from the build's, and
 * read then chooses a loader on each call.
 */
#include "native/DesktopResources.h"

#include "localfactor/boards/ImageProcessorHtml.h"

namespace vorn {

// Members are initialised in the order the class declares them, so the roots copy the paths before
// the loaders move them away. Declaring a loader ahead of its root would leave that root with a
// moved-from path.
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
    if (const std::optional<std::filesystem::path> shared = DirectoryResourceLoader::installedBeside(program)) {
        return DesktopResources(*shared, *shared / "web", *shared);
    }
    return DesktopResources(builtTexts, builtAssets, std::move(builtPictures));
}

std::optional<std::string> DesktopResources::read(std::string_view name) const {
    if (name == TEXTS) {
        return textsDir_.read(name);
    }
    // A picture missing from its own directory is not looked for again among the assets.
    if (picturesDir_ && name.starts_with(ImageProcessorHtml::SYSTEM_IMAGE_FOLDER)) {
        return picturesDir_->read(name);
    }
    return assetsDir_.read(name);
}

}  // namespace vorn
