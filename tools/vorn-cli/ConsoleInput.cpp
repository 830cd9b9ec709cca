// The user's typed lines, which a signal can end while a read waits.
#include "ConsoleInput.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "foundation/bytes/SecureBytes.h"

namespace vorn {

namespace {

// The line handed out; nothing of it stays in the reader's own text.
std::optional<std::string> handOut(std::string& text) {
    std::optional<std::string> out(std::move(text));
    SecureBytes::wipe(text);
    return out;
}

// A text that grows without leaving a copy of what it held behind.
void append(std::string& text, char c) {
    if (text.size() == text.capacity()) {
        std::string larger;
        larger.reserve(text.capacity() * 2);
        larger = text;
        SecureBytes::wipe(text);
        text.swap(larger);
    }
    text.push_back(c);
}

}  // namespace

ConsoleInput::ConsoleInput(int fd) : fd_(fd) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe for the console input");
    }
}

ConsoleInput::ConsoleInput(std::istream& in) : stream_(&in) {}

ConsoleInput::~ConsoleInput() {
    for (const int end : wake_) {
        if (end >= 0) {
            ::close(end);
        }
    }
}

void ConsoleInput::interrupt() {
    interrupted_.store(true);
    if (wake_[1] >= 0) {
        const char byte = 'x';
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
    }
}

std::optional<std::string> ConsoleInput::line(std::size_t limit) {
    if (interrupted_.load()) {
        return std::nullopt;
    }
    if (stream_) {
        std::string text;
        for (int c = stream_->get(); c != std::char_traits<char>::eof(); c = stream_->get()) {
            if (c == '\n') {
                return handOut(text);
            }
            append(text, static_cast<char>(c));
            if (text.size() >= limit) {
                return handOut(text);
            }
        }
        if (text.empty()) {
            return std::nullopt;
        }
        return handOut(text);
    }
    return fromDescriptor(limit);
}

std::optional<std::string> ConsoleInput::secretLine(std::size_t limit) {
    termios shown{};
    if (stream_ || interrupted_.load() || ::tcgetattr(fd_, &shown) != 0) {
        return line(limit);
    }
    termios hidden = shown;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    if (::tcsetattr(fd_, TCSANOW, &hidden) != 0) {
        return std::nullopt;  // never read a secret with the echo on
    }
    std::optional<std::string> entered = fromDescriptor(limit);
    ::tcsetattr(fd_, TCSANOW, &shown);
    return entered;
}

std::optional<std::string> ConsoleInput::fromDescriptor(std::size_t limit) {
    std::string text;
    text.reserve(64);
    const auto none = [&text]() -> std::optional<std::string> {
        SecureBytes::wipe(text);
        return std::nullopt;
    };
    for (;;) {
        pollfd ready[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return none();
        }
        if (ready[1].revents != 0 || interrupted_.load()) {
            return none();
        }
        // One byte at a time, so that nothing after the line is taken from the input.
        char c = 0;
        const ssize_t got = ::read(fd_, &c, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            if (text.empty()) {
                return none();
            }
            return handOut(text);
        }
        if (c == '\n') {
            return handOut(text);
        }
        append(text, c);
        if (text.size() >= limit) {
            return handOut(text);
        }
    }
}

}  // namespace vorn
