#pragma once

#include <cstdint>

namespace vorn {

// The part of a local-factor memory record that the identity memory uses; the
// local-factor manager's record extends it.
class VornLocalFactorMemRecord {
public:
    virtual ~VornLocalFactorMemRecord() = default;
    std::int32_t getUserId() const { return userId_; }
    void setUserId(std::int32_t id) { userId_ = id; }

private:
    std::int32_t userId_ = 0;
};

}  // namespace vorn
