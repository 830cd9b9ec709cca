#pragma once

#include <deque>
#include <optional>
#include <string>

#include "RefProtocolSide.h"

namespace vorn {

// A stand-in protocol side: answers each request with the next canned
// reply text, and with `fallback` when they are used up.
class RefCannedProtocolSide : public RefProtocolSide {
public:
    explicit RefCannedProtocolSide(std::optional<std::string> fallback = std::nullopt)
        : fallback_(std::move(fallback)) {}

    void push(std::string reply) { replies_.push_back(std::move(reply)); }
    std::optional<std::string> answer(const SOAPElement& envelope, std::string_view text) override;

private:
    std::deque<std::string> replies_;
    std::optional<std::string> fallback_;
};

}  // namespace vorn
