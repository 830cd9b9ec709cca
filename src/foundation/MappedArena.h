#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

namespace vorn {

// Blocks that the nodes of record trees are carved from. A whole identity
// memory is a tree of some hundred thousand small nodes; taking each from the
// general heap and handing it back one by one cost more than reading the text
// itself. While a Scope is open on a thread, the nodes made there come from
// the scope's arena, which is given back whole once its last node is gone.
// Freed space is not reused before that: trees are built, read and dropped.
class MappedArena : public std::pmr::memory_resource {
public:
    MappedArena() = default;
    ~MappedArena() override;
    MappedArena(const MappedArena&) = delete;
    MappedArena& operator=(const MappedArena&) = delete;

    // Opens an arena for this thread unless one is open already (then the
    // outer one goes on serving).
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool opened_ = false;
    };

    // A new node: from this thread's open arena, else from the heap.
    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        if (const std::shared_ptr<MappedArena>& arena = current()) {
            return std::allocate_shared<T>(Allocator<T>(arena), std::forward<Args>(args)...);
        }
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // Where the lists and names inside a new node go: this thread's open
    // arena, else the heap.
    static std::pmr::memory_resource* resource() noexcept;

    template <class T>
    class Allocator {
    public:
        using value_type = T;
        explicit Allocator(std::shared_ptr<MappedArena> arena) noexcept : arena_(std::move(arena)) {}
        template <class U>
        Allocator(const Allocator<U>& other) noexcept : arena_(other.arena_) {}  // NOLINT: rebinding

        T* allocate(std::size_t n) { return static_cast<T*>(arena_->carve(n * sizeof(T), alignof(T))); }
        void deallocate(T* p, std::size_t n) noexcept { arena_->release(p, n * sizeof(T)); }

        template <class U>
        bool operator==(const Allocator<U>& other) const noexcept { return arena_ == other.arena_; }

    private:
        template <class U>
        friend class Allocator;
        std::shared_ptr<MappedArena> arena_;
    };

private:
    static constexpr std::size_t BLOCK_BYTES = 64 * 1024;

    static std::shared_ptr<MappedArena>& current() noexcept;
    void* carve(std::size_t bytes, std::size_t align);
    // Marks the space as gone (for the address checker); it comes back with the arena.
    static void release(void* p, std::size_t bytes) noexcept;

    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t size;
    };
    void* do_allocate(std::size_t bytes, std::size_t align) override { return carve(bytes, align); }
    void do_deallocate(void* p, std::size_t bytes, std::size_t /*align*/) override { release(p, bytes); }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::vector<Block> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
};

}  // namespace vorn
