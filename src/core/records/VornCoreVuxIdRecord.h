#pragma once

#include <optional>
#include <string>

#include "core/VornCoreChars.h"

namespace vorn {

// A short reference to one identity at one server.
class VornCoreVuxIdRecord {
public:
    const OptChars& getSpid() const { return spid_; }
    const std::optional<std::string>& getVuxUrl() const { return vuxUrl_; }
    bool isEnforcedHomeVuxInitFlag() const { return enforcedHomeVuxInitFlag_; }
    void setSpid(OptChars spid) { spid_ = std::move(spid); }
    void setVuxUrl(std::optional<std::string> url) { vuxUrl_ = std::move(url); }
    void setEnforcedHomeVuxInitFlag(bool flag) { enforcedHomeVuxInitFlag_ = flag; }

private:
    OptChars spid_;
    std::optional<std::string> vuxUrl_;
    bool enforcedHomeVuxInitFlag_ = false;
};

}  // namespace vorn
