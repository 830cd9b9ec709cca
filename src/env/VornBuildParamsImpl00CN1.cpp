#include "env/VornBuildParamsImpl00CN1.h"

namespace vorn {

VornBuildParamsImpl00CN1::VornBuildParamsImpl00CN1() {
    setDataPath("");
    setVornFileFullName(std::string("KELMAR-VORN.dat"));
    setVornSecondaryFileFullName(std::string("KELMAR-VORN.sec"));
    setVornProvidersFileFullName(std::string("Providers.dat"));
    setVornSettingsFileFullName(std::string("Settings.dat"));
}

}  // namespace vorn
