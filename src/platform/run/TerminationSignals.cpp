/*
 * Turns signals into callbacks through a pipe: the handler writes one byte naming the signal, and
 * the watcher thread reads it and calls the callback outside signal context. The handler reaches
 * the pipe through the file-wide writeEnd, which with the saved earlier actions is shared state,
 * hence one instance at a time.
 */
#include "platform/run/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace vorn {
namespace {

std::atomic<int> writeEnd{-1};
struct sigaction previousTerm;
struct sigaction previousInt;

constexpr char kTerm = 't';
constexpr char kInt = 'i';
constexpr char kStop = 'q';

extern "C" void onTerminationSignal(int signal) {
    // The interrupted code may be about to read errno, which the write can change.
    const int saved = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const char byte = signal == SIGINT ? kInt : kTerm;
        [[maybe_unused]] ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : TerminationSignals(std::function<void(int)>([callback = std::move(onSignal)](int) { callback(); })) {}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe for termination signals");
    }
    // Set before the handlers are installed, so the first signal already finds the pipe.
    writeEnd.store(pipe_[1]);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
    watcher_ = std::thread([this] { watch(); });
}

TerminationSignals::~TerminationSignals() {
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    // The stop byte queues behind signals already written, so those still reach the callback
    // before the watcher returns.
    const char byte = kStop;
    [[maybe_unused]] ssize_t written = ::write(pipe_[1], &byte, 1);
    watcher_.join();
    // Cleared before the descriptors are closed; a handler that runs later sees -1 and writes
    // nothing.
    writeEnd.store(-1);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::watch() {
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(pipe_[0], &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || byte == kStop) {
            return;
        }
        onSignal_(byte == kInt ? SIGINT : SIGTERM);
    }
}

}  // namespace vorn
