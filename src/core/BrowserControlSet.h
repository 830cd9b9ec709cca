/*
 * Holds one browser control as plain values; the setters take their argument by value and move it,
 * so a caller can hand over a string without a copy.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/VornCoreChars.h"

namespace vorn {

// One browser control kept in the core store for a provider and identity index.
class BrowserControlSet {
public:
    const std::optional<std::string>& getBcValue() const { return bcValue_; }
    const std::optional<std::string>& getBcId() const { return bcId_; }
    const std::optional<std::string>& getBcUrl() const { return bcUrl_; }
    const OptChars& getBcSpid() const { return bcSpid_; }
    std::int32_t getIndex() const { return index_; }

    void setBcValue(std::optional<std::string> value) { bcValue_ = std::move(value); }
    void setBcId(std::optional<std::string> id) { bcId_ = std::move(id); }
    void setBcUrl(std::optional<std::string> url) { bcUrl_ = std::move(url); }
    void setBcSpid(OptChars spid) { bcSpid_ = std::move(spid); }
    void setIndex(std::int32_t index) { index_ = index; }

private:
    // An empty optional means no value, which stays distinct from a stored empty string.
    std::optional<std::string> bcValue_;
    std::optional<std::string> bcId_;
    std::optional<std::string> bcUrl_;
    OptChars bcSpid_;
    // Starts at 0, so an unset index reads the same as index 0.
    std::int32_t index_ = 0;
};

}  // namespace vorn
