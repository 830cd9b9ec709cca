#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace vorn {

// The lines the user types: from a file descriptor (standard input) or a
// stream. `interrupt()`, called from any thread, ends a read under way and
// every later one as if the input had ended, so that a signal reaches a run
// that waits for the user's answer. Over a stream it ends only later reads
// (a stream cannot be woken).
class ConsoleInput {
public:
    explicit ConsoleInput(int fd);
    explicit ConsoleInput(std::istream& in);
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // The next line without its end; none at the end of the input or once
    // interrupted. A line may hold a secret: the caller wipes it. At most
    // `limit` bytes are taken: a longer line ends there, its rest unread.
    std::optional<std::string> line(std::size_t limit = SIZE_MAX);
    // A line that holds a secret: on a terminal it is read with the echo off
    // (the terminal's settings are put back after it), so that what is typed
    // does not show. The caller wipes it.
    std::optional<std::string> secretLine(std::size_t limit = SIZE_MAX);
    void interrupt();
    bool isInterrupted() const { return interrupted_.load(); }

private:
    std::optional<std::string> fromDescriptor(std::size_t limit);

    int fd_ = -1;
    std::istream* stream_ = nullptr;
    int wake_[2] = {-1, -1};
    std::atomic<bool> interrupted_{false};
};

}  // namespace vorn
