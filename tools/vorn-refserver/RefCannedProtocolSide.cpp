#include "RefCannedProtocolSide.h"

namespace vorn {

std::optional<std::string> RefCannedProtocolSide::answer(const SOAPElement& /*envelope*/, std::string_view /*text*/) {
    if (replies_.empty()) {
        return fallback_;
    }
    std::string reply = std::move(replies_.front());
    replies_.pop_front();
    return reply;
}

}  // namespace vorn
