/*
 * Copies each new local parameter into a fresh shared list and renders the two authentication
 * fields as Base64 text.
 */
#include "core/run/VornCoreResult.h"

#include "foundation/text/Base64.h"

namespace vorn {

namespace {
std::optional<std::string> asBase64(const OptBytes& bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    return Base64::encode(*bytes);
}
}  // namespace

std::optional<std::string> VornCoreResult::getAuthIdAsString() const { return asBase64(authId_); }

std::optional<std::string> VornCoreResult::getAuthKeyAsString() const { return asBase64(authKey_.get()); }

void VornCoreResult::addLocalParameters(const LocalParameterType& parameter) {
    // The list is rebuilt rather than extended in place, because getLocalParameters hands out this
    // same shared list.
    auto grown = localParameters_ ? std::make_shared<LocalParameters>(*localParameters_)
                                  : std::make_shared<LocalParameters>();
    grown->push_back(parameter);
    localParameters_ = std::move(grown);
}

}  // namespace vorn
