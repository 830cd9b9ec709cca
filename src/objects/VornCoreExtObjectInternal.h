// The object handlers: the helpers that the crypto, template, browser-control
// and management objects and the local link share, so that a request reads
// the same at each of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/records/VornCoreActionRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "foundation/text/NumberFormatException.h"
#include "vocabulary/errors/UnsupportedFeature.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn::ext_object_detail {

// A position of the identity's extension-object lists; the lookup's other
// answers (none, may be created, two matches) never index them.
inline bool isPosition(std::int32_t index, const VornCoreIdRecord& record) {
    return index >= 0 && index <= record.getLastExtObjectIndex();
}

// Numbers of a request that are not decimal make the request malformed.
template <class Read>
auto readNumber(Read read) {
    try {
        return read();
    } catch (const NumberFormatException&) {
        unsupported();
    }
}

inline std::int32_t intOf(const VornCoreActionRecord& record, VornObjectParameter name) {
    return readNumber([&] { return record.getIntegerActionParameter(name); });
}

// A text of the request, empty where it is absent.
inline std::string textOf(const std::optional<std::string>& value) { return value.value_or(""); }

}  // namespace vorn::ext_object_detail
