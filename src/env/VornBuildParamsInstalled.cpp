#include "env/VornBuildParamsInstalled.h"

namespace vorn {

VornBuildParamsInstalled::VornBuildParamsInstalled() {
    setDataPath("");
    setVornFileFullName(std::string("KELMAR-VORN.dat"));
    setVornSecondaryFileFullName(std::string("KELMAR-VORN.sec"));
    setVornProvidersFileFullName(std::string("Providers.dat"));
    setVornSettingsFileFullName(std::string("Settings.dat"));
}

}  // namespace vorn
