// The watch over freed blocks: it replaces the global allocation functions,
// so that every block given back is looked at, while a test watches, for a
// marker written into a secret before the block goes. Include it in exactly
// one source file of a test program of its own.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vorn::freed_watch {

constexpr std::size_t kMarkerSize = 16;
// Two markers: the secret a slot held and the one it takes.
constexpr std::uint8_t kOld[kMarkerSize] = {0xC3, 0x5A, 0x17, 0xE9, 0x42, 0x0D, 0xB8, 0x6F,
                                            0x91, 0x2E, 0xD4, 0x7B, 0x08, 0xA6, 0x3C, 0xF5};
constexpr std::uint8_t kNew[kMarkerSize] = {0x5C, 0xA5, 0x71, 0x9E, 0x24, 0xD0, 0x8B, 0xF6,
                                            0x19, 0xE2, 0x4D, 0xB7, 0x80, 0x6A, 0xC3, 0x5F};

std::atomic<bool> watching{false};
std::atomic<int> freedWithOld{0};
std::atomic<int> freedWithNew{0};

bool holds(const void* block, std::size_t size, const std::uint8_t* marker) {
    return size >= kMarkerSize && memmem(block, size, marker, kMarkerSize) != nullptr;
}

void look(void* block, std::size_t size) noexcept {
    if (block == nullptr || !watching.load()) {
        return;
    }
    freedWithOld += holds(block, size, kOld) ? 1 : 0;
    freedWithNew += holds(block, size, kNew) ? 1 : 0;
}

void* take(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void give(void* block) noexcept {
    if (block != nullptr) {
        look(block, malloc_usable_size(block));
    }
    std::free(block);
}

}  // namespace vorn::freed_watch

void* operator new(std::size_t size) { return vorn::freed_watch::take(size); }
void* operator new[](std::size_t size) { return vorn::freed_watch::take(size); }
void operator delete(void* block) noexcept { vorn::freed_watch::give(block); }
void operator delete[](void* block) noexcept { vorn::freed_watch::give(block); }
void operator delete(void* block, std::size_t) noexcept { vorn::freed_watch::give(block); }
void operator delete[](void* block, std::size_t) noexcept { vorn::freed_watch::give(block); }

