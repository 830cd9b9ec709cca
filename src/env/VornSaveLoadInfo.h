#pragma once

#include <optional>
#include <string>

#include "foundation/records/Mapable.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The identity file's header: the body's store version, the digest of the
// body text and the entropy pool's accumulated value at the time of writing.
class VornSaveLoadInfo : public Mapable {
public:
    VornSaveLoadInfo() = default;
    VornSaveLoadInfo(std::optional<std::string> version, OptBytes hash)
        : version_(std::move(version)), hash_(std::move(hash)) {}

    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

    const std::optional<std::string>& getVersion() const { return version_; }
    const OptBytes& getHash() const { return hash_; }
    const OptBytes& getGlobalacu() const { return globalacu_; }
    void setGlobalacu(OptBytes value) { globalacu_ = std::move(value); }

private:
    std::optional<std::string> version_;
    OptBytes hash_;
    OptBytes globalacu_;
};

}  // namespace vorn
