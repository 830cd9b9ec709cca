#pragma once

#include <cerrno>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>

#include "platform/storage/PosixFileSystem.h"

namespace vorn::test {

// The real calls, until the disc fills up after a chosen number of saves of
// the identity file: from then on every write fails with ENOSPC. A save is
// complete when its secondary copy is in place (the store writes it only
// after a good main file). The main file is kept as it stood when the disc
// filled up, so a test can tell whether a failed save changed it.
class DiscFillingUp : public PosixFileSystem {
public:
    DiscFillingUp(std::string mainPath, std::string secondaryPath)
        : mainPath_(std::move(mainPath)), secondaryPath_(std::move(secondaryPath)) {}

    // The disc is full once `saves` more saves completed (0: at once).
    void fullAfter(int saves) {
        std::lock_guard lock(mutex_);
        remaining_ = saves;
        armed_ = true;
        if (saves == 0) {
            fill();
        }
    }
    void heal() {
        std::lock_guard lock(mutex_);
        armed_ = false;
        full_ = false;
    }
    // Whether a write met the full disc.
    bool refused() {
        std::lock_guard lock(mutex_);
        return refused_ > 0;
    }
    // The main file when the disc filled up; none when it did not exist.
    std::optional<std::string> mainWhenFull() {
        std::lock_guard lock(mutex_);
        return whenFull_;
    }
    // The main file now; none when it does not exist.
    std::optional<std::string> mainNow() const { return contentOf(mainPath_); }

    ssize_t write(int fd, const void* data, std::size_t size) override {
        {
            std::lock_guard lock(mutex_);
            if (full_) {
                ++refused_;
                errno = ENOSPC;
                return -1;
            }
        }
        return PosixFileSystem::write(fd, data, size);
    }
    int rename(const std::string& from, const std::string& to) override {
        const int result = PosixFileSystem::rename(from, to);
        std::lock_guard lock(mutex_);
        if (result == 0 && to == secondaryPath_ && armed_ && !full_ && --remaining_ == 0) {
            fill();
        }
        return result;
    }

private:
    static std::optional<std::string> contentOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void fill() {
        full_ = true;
        whenFull_ = contentOf(mainPath_);
    }

    const std::string mainPath_;
    const std::string secondaryPath_;
    std::mutex mutex_;
    bool armed_ = false;
    bool full_ = false;
    int remaining_ = 0;
    int refused_ = 0;
    std::optional<std::string> whenFull_;
};

}  // namespace vorn::test
