#pragma once

#include <atomic>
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
// The arena counts the nodes carved from it (plus one for the open scope),
// one step per node made and one per node gone, and goes with the last.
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
        if (MappedArena* arena = current()) {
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
        explicit Allocator(MappedArena* arena) noexcept : arena_(arena) {}
        template <class U>
        Allocator(const Allocator<U>& other) noexcept : arena_(other.arena_) {}  // NOLINT: rebinding

        T* allocate(std::size_t n) {
            T* p = static_cast<T*>(arena_->carve(n * sizeof(T), alignof(T)));
            arena_->hold();
            return p;
        }
        void deallocate(T* p, std::size_t n) noexcept {
            release(p, n * sizeof(T));
            arena_->drop();  // the arena may be gone after this
        }

        template <class U>
        bool operator==(const Allocator<U>& other) const noexcept { return arena_ == other.arena_; }

    private:
        template <class U>
        friend class Allocator;
        MappedArena* arena_;
    };

private:
    static constexpr std::size_t BLOCK_BYTES = 64 * 1024;

    static MappedArena*& current() noexcept;
    void hold() noexcept { holds_.fetch_add(1, std::memory_order_relaxed); }
    void drop() noexcept {
        if (holds_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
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

    std::atomic<std::size_t> holds_{1};  // the scope that opened it
    std::vector<Block> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
};

}  // namespace vorn
