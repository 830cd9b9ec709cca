#pragma once

#include <cstdint>

namespace vorn {

// A holder of one core constant that nothing reads.
class CoreConstants {
public:
    static constexpr std::int64_t CORE_TIMEOUT = 600000;
};

}  // namespace vorn
