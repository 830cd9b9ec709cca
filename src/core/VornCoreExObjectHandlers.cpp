#include "core/VornCoreExObjectHandlers.h"

namespace vorn {

namespace {
class NoHandlers : public VornCoreExObjectHandlers {
public:
    bool isMethodSupported(EOPTypeName, VornObjectMethod) const override { return false; }
    bool verifySecurityProfile(EOPTypeName, const VornCoreExtObjectProfile&) const override { return true; }
};
}  // namespace

Installed<const VornCoreExObjectHandlers> VornCoreExObjectHandlers::ref;

std::shared_ptr<const VornCoreExObjectHandlers> VornCoreExObjectHandlers::get() {
    static const auto none = std::make_shared<const NoHandlers>();
    auto installed = ref.get();
    return installed ? installed : none;
}

}  // namespace vorn
