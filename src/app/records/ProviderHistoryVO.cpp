#include "app/records/ProviderHistoryVO.h"

#include <algorithm>

#include "foundation/records/MappedObject.h"
#include "foundation/text/MessageFormat.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

ProviderHistoryVO::ProviderHistoryVO(const Builder& builder) : v_(builder.values()) {}

std::string ProviderHistoryVO::toString() const {
    const std::optional<std::string> status = v_.status ? std::optional<std::string>(v_.status->toString()) : std::nullopt;
    return MessageFormat::format("ProviderHistoryVO(id={0}, name={1}, status={2})", {v_.id, v_.name, status});
}

void ProviderHistoryVO::map(MappedObject& target) const {
    target.add("mId", v_.id);
    target.add("mName", v_.name);
    target.add("mStatus", v_.status ? MapValue(v_.status->getCode()) : MapValue(nullptr));
    target.add("mTimestamp", v_.timestamp);
    target.add("mReason", v_.reason);
    target.add("mMessageCode", v_.messageCode.value_or(std::string()));
}

void ProviderHistoryVO::unmap(const MappedObject& source) {
    v_.id = source.getString("mId");
    v_.name = source.getString("mName");
    v_.status = HistoryStatus::get(source.getInt("mStatus"));
    v_.timestamp = source.getLong("mTimestamp");
    v_.reason = source.getInt("mReason");
    try {
        v_.messageCode = source.getString("mMessageCode");
    } catch (const RuntimeException&) {
        v_.messageCode = std::nullopt;
    }
}

ProviderHistoryVO ProviderHistoryVO::Builder::build() const {
    const bool blank = !v_.id || std::all_of(v_.id->begin(), v_.id->end(),
                                           [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
    if (blank) {
        throw IllegalArgumentException(std::string("Mandatory ID parameter missing!"));
    }
    return ProviderHistoryVO(*this);
}

}  // namespace vorn
