#pragma once

#include <optional>
#include <string>

#include "core/VornCoreChars.h"

namespace vorn {

// The reference of one local factor at one server: here the server's spid
// and URL, which the identity store reads.
class VornLocalFactorProviderRecord {
public:
    virtual ~VornLocalFactorProviderRecord() = default;

    const OptChars& getSpid() const { return spid_; }
    void setSpid(const OptChars& spid) { spid_ = spid; }
    const std::optional<std::string>& getVuxUrl() const { return vuxUrl_; }
    void setVuxUrl(std::optional<std::string> url) { vuxUrl_ = std::move(url); }

private:
    OptChars spid_;
    std::optional<std::string> vuxUrl_;
};

}  // namespace vorn
