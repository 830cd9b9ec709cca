#include "core/run/VornCoreInput.h"

#include "foundation/text/Base64.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

// The decoder refuses anything outside the alphabet (a byte of 128 or more
// included) instead of reading past its table.
Bytes decodeOrRefuse(std::string_view base64) {
    try {
        return Base64::decode(base64);
    } catch (const IllegalArgumentException&) {
        unsupported();
    }
}

// An empty identifier has no text form, like an absent one.
std::optional<std::string> encodeIfSet(const OptBytes& bytes) {
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    return Base64::encode(*bytes);
}

}  // namespace

void VornCoreInput::setAuthId(std::string_view base64) { authId_ = OptBytes(decodeOrRefuse(base64)); }

std::optional<std::string> VornCoreInput::getAuthIdAsString() const { return encodeIfSet(authId_.get()); }

void VornCoreInput::setBindingId(std::string_view base64) { bindingId_ = decodeOrRefuse(base64); }

std::optional<std::string> VornCoreInput::getBindingIdAsString() const { return encodeIfSet(bindingId_); }

void VornCoreInput::setBindingKeyString(std::string_view base64) { bindingKey_ = OptBytes(decodeOrRefuse(base64)); }

void VornCoreInput::addLocalParameters(LocalParameterType parameter) {
    auto grown = std::make_shared<LocalParameters>();
    grown->reserve((localParameters_ ? localParameters_->size() : 0) + 1);
    if (localParameters_) {
        *grown = *localParameters_;
    }
    grown->push_back(std::move(parameter));
    localParameters_ = std::move(grown);
}

void VornCoreInput::wipeSecrets() noexcept {
    authId_.wipe();
    bindingKey_.wipe();
    if (localParameters_) {
        for (LocalParameterType& parameter : *localParameters_) {
            parameter.wipeValue();
        }
    }
}

}  // namespace vorn
