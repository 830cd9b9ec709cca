#include "foundation/records/MappedArena.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define VORN_ARENA_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ARENA_POISON 1
#endif
#endif
#ifdef VORN_ARENA_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace vorn {

MappedArena::~MappedArena() {
#ifdef VORN_ARENA_POISON
    for (const Block& block : blocks_) {
        ASAN_UNPOISON_MEMORY_REGION(block.bytes.get(), block.size);
    }
#endif
}

MappedArena*& MappedArena::current() noexcept {
    thread_local MappedArena* arena = nullptr;
    return arena;
}

MappedArena::Scope::Scope() {
    MappedArena*& arena = current();
    if (arena == nullptr) {
        arena = new MappedArena();
        opened_ = true;
    }
}

MappedArena::Scope::~Scope() {
    if (opened_) {
        MappedArena* arena = current();
        current() = nullptr;
        arena->drop();  // the nodes made keep the arena alive
    }
}

std::pmr::memory_resource* MappedArena::resource() noexcept {
    if (MappedArena* arena = current()) {
        return arena;
    }
    return std::pmr::new_delete_resource();
}

namespace {

// Bytes up to the next multiple of align (a power of two, as every alignment is).
std::size_t padding(const std::byte* at, std::size_t align) noexcept {
    return static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(at)) & (align - 1);
}

}  // namespace

void* MappedArena::carve(std::size_t bytes, std::size_t align) {
    if (bytes > BLOCK_BYTES / 4) {
        // Nodes are small; anything large still has a home here, in a block of its own.
        blocks_.push_back(Block{std::make_unique_for_overwrite<std::byte[]>(bytes + align), bytes + align});
        std::byte* at = blocks_.back().bytes.get();
        return at + padding(at, align);
    }
    std::size_t shift = padding(next_, align);
    if (next_ == nullptr || shift + bytes > left_) {
        blocks_.push_back(Block{std::make_unique_for_overwrite<std::byte[]>(BLOCK_BYTES), BLOCK_BYTES});
        next_ = blocks_.back().bytes.get();
        left_ = BLOCK_BYTES;
#ifdef VORN_ARENA_POISON
        ASAN_POISON_MEMORY_REGION(next_, BLOCK_BYTES);
#endif
        shift = padding(next_, align);
    }
    std::byte* at = next_ + shift;
    next_ = at + bytes;
    left_ -= shift + bytes;
#ifdef VORN_ARENA_POISON
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#endif
    return at;
}

void MappedArena::release(void* p, std::size_t bytes) noexcept {
#ifdef VORN_ARENA_POISON
    ASAN_POISON_MEMORY_REGION(p, bytes);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace vorn
