#pragma once

#include "vocabulary/errors/Exception.h"

namespace vorn {

// A failed read or write of stored data (a missing entry, a full disc, a
// failed flush or rename). Checked: callers that store data handle it.
class IOException : public Exception {
public:
    IOException() = default;
    explicit IOException(std::optional<std::string> message) : Exception(std::move(message)) {}
};

}  // namespace vorn
