#pragma once

#include "crypto/entropy/OnUpdateSeedListener.h"
#include "crypto/digests/SHA256Impl.h"

namespace vorn {

// Data handed in to the pool, with its SHA-256 taken on arrival.
class BufferSeedUpdateSeed : public OnUpdateSeedListener {
public:
    explicit BufferSeedUpdateSeed(Bytes data) : data_(std::move(data)), sha_(SHA256Impl::encode(data_)) {}
    Bytes onUpdate() override { return data_; }
    const Bytes& onUpdateSha() const noexcept { return sha_; }

private:
    Bytes data_;
    Bytes sha_;
};

}  // namespace vorn
