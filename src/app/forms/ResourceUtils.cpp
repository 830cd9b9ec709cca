/*
 * Fetches pictures by name through the current MainController instance, so callers get none until
 * that instance is set or after it is cleared.
 */
#include "app/forms/ResourceUtils.h"

#include "app/forms/MainController.h"

namespace vorn {

OptBytes ResourceUtils::loadSystemImage(const std::string& name) {
    const auto machine = MainController::getInstance();
    if (!machine) {
        return std::nullopt;
    }
    return machine->fetchImage(name);
}

OptBytes ResourceUtils::loadSystemImageData(const std::string& name) { return loadSystemImage(name); }

}  // namespace vorn
