// VornCoreAuthProtocol: the helpers its definition files share.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/records/VornCoreIdRecord.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn::auth_method4_detail {

[[noreturn]] inline void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

template <class T>
const T& required(const std::shared_ptr<T>& part) {
    if (!part) {
        unsupported();
    }
    return *part;
}

template <class T>
const T& required(const std::optional<T>& value) {
    if (!value) {
        unsupported();
    }
    return *value;
}

inline void wipe(OptBytes& value) {
    if (value) {
        SecureBytes::wipe(*value);
        value.reset();
    }
}

inline const VornCoreSecurityProfile& profileOf(const VornCoreIdRecord& record) {
    return required(record.getSecurityProfile());
}

inline std::string codingOf(const VornCoreSecurityProfile& p) { return p.getSignatureCodingName().value_or(""); }

inline const VornCoreValueConvertor::Holder& R5 = VornCoreValueConvertor::ref;

}  // namespace vorn::auth_method4_detail
