// VornCoreAuthProtocol: the helpers its definition files share, and the reply fields written once for every message type.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/protocol/VornCoreAuthProtocol.h"
#include "core/run/VornCoreEngine.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreRunPort.h"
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

namespace vorn {

// The variants by their plain enumerators: inside a template the
// class-scope "using enum" trips the compiler.
template <class Part>
void VornCoreAuthProtocol::putOpeningValue(Part& part, APTypeName variant) const {
    using namespace auth_method4_detail;
    if (variant == APTypeNameId::AP_4_UKP) {
        part.setRs2(R5.doR5Rs(rs_));
    } else if (variant == APTypeNameId::AP_5_UKP2) {
        part.setDhpuk1(R5.doR5PubKey(dhPublicKey_));
    } else if (variant == APTypeNameId::AP_6_UKP3) {
        part.setVornCommit(R5.doR5Rs(commitEncoded_));
    } else {
        unsupported();
    }
}

template <class Part>
void VornCoreAuthProtocol::putManagement(Part& part,
                                         const std::optional<VornCoreEncryptedVornManagementRecord>& management,
                                         const AuthVectors& vectors) const {
    using namespace auth_method4_detail;
    const std::int32_t version = outVersion();
    if (version >= 3) {
        part.setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part.setVornInputType(R5.doR5VornInputType(engine_.getVornCore().getInputType()));
        putVectorItems(part, vectors, version);
    }
}

template <class Part>
void VornCoreAuthProtocol::putVectorItems(Part& part, const AuthVectors& vectors, std::int32_t version) {
    using namespace auth_method4_detail;
    for (const auto& v : vectors) {
        if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
            part.getAuthenticationVector().push_back(std::move(item));
        }
    }
}

}  // namespace vorn
