#pragma once

#include "vocabulary/base/Bytes.h"

namespace vorn {

// The management record's three items, each encrypted, as sent to the server.
class VornCoreEncryptedVornManagementRecord {
public:
    const OptBytes& getVornName() const { return vornName_; }
    const OptBytes& getVornType() const { return vornType_; }
    const OptBytes& getVornColor() const { return vornColor_; }
    void setVornName(OptBytes v) { vornName_ = std::move(v); }
    void setVornType(OptBytes v) { vornType_ = std::move(v); }
    void setVornColor(OptBytes v) { vornColor_ = std::move(v); }

private:
    OptBytes vornName_;
    OptBytes vornType_;
    OptBytes vornColor_;
};

}  // namespace vorn
