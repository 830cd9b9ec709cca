#include "native/DesktopResources.h"

#include <system_error>

namespace vorn {

DesktopResources::DesktopResources(std::filesystem::path texts, std::filesystem::path assets)
    : textsRoot_(texts), assetsRoot_(assets), textsDir_(std::move(texts)), assetsDir_(std::move(assets)) {}

DesktopResources DesktopResources::locate(const std::filesystem::path& program,
                                          const std::filesystem::path& builtTexts,
                                          const std::filesystem::path& builtAssets) {
    const std::filesystem::path bin = program.parent_path();
    if (bin.filename() == "bin") {
        const std::filesystem::path shared = bin.parent_path() / "share" / "vorn";
        std::error_code error;
        if (std::filesystem::is_regular_file(shared / "res.dat", error)) {
            return DesktopResources(shared, shared / "web");
        }
    }
    return DesktopResources(builtTexts, builtAssets);
}

std::optional<std::string> DesktopResources::read(std::string_view name) const {
    return name == TEXTS ? textsDir_.read(name) : assetsDir_.read(name);
}

}  // namespace vorn
