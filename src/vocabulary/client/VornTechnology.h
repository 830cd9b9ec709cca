#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The technology of the client application, which the workflow may report.
// Name only, and no constant for an unrecognised value.
#define VORN_TECHNOLOGY_ROWS(X) \
    X(JAVA)                     \
    X(ANDROID)                  \
    X(CN1)

enum class VornTechnologyId : std::uint8_t { VORN_TECHNOLOGY_ROWS(VORN_ENUM_ID) };

class VornTechnology : public EnumBase<VornTechnology, VornTechnologyId, EnumNameRow> {
public:
    using enum VornTechnologyId;
    using EnumBase::EnumBase;

    static std::span<const EnumNameRow> table();

private:
    using EnumBase::values;  // not offered: nothing iterates the technologies
};

}  // namespace vorn
