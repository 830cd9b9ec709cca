#pragma once

#include <cstdint>
#include <string>

#include "crypto/digests/IMessageDigest.h"

namespace vorn {

// The incremental frame of a block digest: whole blocks go straight from the
// caller's array to `transform`, only head and tail are buffered.
class BaseHash : public IMessageDigest {
public:
    std::string name() const override { return name_; }
    std::int32_t hashSize() const override { return hashSize_; }
    std::int32_t blockSize() const override { return blockSize_; }
    void update(std::uint8_t b) override;
    void update(std::span<const std::uint8_t> data) override;
    void update(std::span<const std::uint8_t> data, std::int32_t offset, std::int32_t length) override;
    Bytes digest() override;
    void reset() override;

protected:
    BaseHash(std::string name, std::int32_t hashSize, std::int32_t blockSize);
    // Called by the concrete digest's constructor (virtual calls are not
    // dispatched from this base's constructor).
    void init() { reset(); }
    virtual Bytes padBuffer() const = 0;
    virtual Bytes getResult() const = 0;
    virtual void resetContext() = 0;
    virtual void transform(std::span<const std::uint8_t> block, std::int32_t offset) = 0;

    std::int64_t byteCount() const noexcept { return byteCount_; }

private:
    std::string name_;
    std::int32_t hashSize_;
    std::int32_t blockSize_;
    std::int64_t byteCount_ = 0;
    Bytes pendingBlock_;
};

}  // namespace vorn
