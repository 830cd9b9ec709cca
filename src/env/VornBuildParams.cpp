#include "env/VornBuildParams.h"

namespace vorn {

VornBuildParams::VornBuildParams() = default;

void VornBuildParams::setDataPath(std::string_view path) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!path.empty() && blank(path.front())) {
        path.remove_prefix(1);
    }
    while (!path.empty() && blank(path.back())) {
        path.remove_suffix(1);
    }
    std::string dir(path);
    if (!dir.empty() && !dir.ends_with(FILE_SEPARATOR)) {
        dir += FILE_SEPARATOR;
    }
    dataPath_ = dir;
    const std::string& base = *dataPath_;
    setVornFileFullName(base + "KELMAR-VORN.dat");
    setVornSecondaryFileFullName(base + "KELMAR-VORN.sec");
    setBookmarksFileFullName(base + "Boomarks.dat");
    setVornProvidersFileFullName(base + "Providers-new.dat");
    setVornServicesFileFullName(base + "Services.dat");
    setVornHistoryFileFullName(base + "History.dat");
    setVornSettingsFileFullName(base + "Settings.dat");
    setVornGlobalSettingsFileFullName(base + "Global-settings.dat");
    setVornNewSettingsFileFullName(base + "New-settings.dat");
    setVornSessionsFileFullName(base + "Sessions.dat");
}

}  // namespace vorn
