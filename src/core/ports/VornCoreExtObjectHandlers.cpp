/*
 * Chooses which extension-object handlers callers get: the installed ones, or one shared fallback
 * while ref is empty.
 */
#include "core/ports/VornCoreExtObjectHandlers.h"

namespace vorn {

namespace {
class NoHandlers : public VornCoreExtObjectHandlers {
public:
    bool isMethodSupported(EOPTypeName, VornObjectMethod) const override { return false; }
    bool verifySecurityProfile(EOPTypeName, const VornCoreExtObjectProfile&) const override { return true; }
};
}  // namespace

Installed<const VornCoreExtObjectHandlers> VornCoreExtObjectHandlers::ref;

std::shared_ptr<const VornCoreExtObjectHandlers> VornCoreExtObjectHandlers::get() {
    static const auto none = std::make_shared<const NoHandlers>();
    // Read ref once, so that the test and the returned pointer concern the same handlers.
    auto installed = ref.get();
    return installed ? installed : none;
}

}  // namespace vorn
