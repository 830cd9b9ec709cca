#pragma once

#include <cerrno>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "platform/storage/PosixFileSystem.h"

namespace vorn::test {

// The real calls, with chosen ones failing: a call kind fails with its errno
// from its n-th use on (counting from 1), and writes can stop after a byte
// budget with ENOSPC, as a full disc does in the middle of a file.
class FaultyFileSystem : public PosixFileSystem {
public:
    enum class Call { Open, Write, Fsync, Rename, Unlink, Close, Fchmod };

    // `call` fails from its `fromUse`-th use on, `count` times (0: for ever).
    void failCall(Call call, int error, int fromUse = 1, int count = 0) {
        std::lock_guard lock(mutex_);
        faults_[call] = Fault{error, fromUse, count};
    }
    // Writes succeed for `bytes` bytes in total, then fail with ENOSPC.
    void limitWrites(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        writeBudget_ = bytes;
        limited_ = true;
    }
    void heal() {
        std::lock_guard lock(mutex_);
        faults_.clear();
        limited_ = false;
    }
    int uses(Call call) {
        std::lock_guard lock(mutex_);
        return uses_[call];
    }

    int open(const std::string& path, int flags, mode_t mode) override {
        return trip(Call::Open) ? -1 : PosixFileSystem::open(path, flags, mode);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        if (trip(Call::Write)) {
            return -1;
        }
        std::size_t allowed = size;
        {
            std::lock_guard lock(mutex_);
            if (limited_) {
                if (writeBudget_ == 0) {
                    errno = ENOSPC;
                    return -1;
                }
                allowed = std::min(size, writeBudget_);
                writeBudget_ -= allowed;
            }
        }
        return PosixFileSystem::write(fd, data, allowed);
    }
    int fsync(int fd) override { return trip(Call::Fsync) ? -1 : PosixFileSystem::fsync(fd); }
    int fchmod(int fd, mode_t mode) override { return trip(Call::Fchmod) ? -1 : PosixFileSystem::fchmod(fd, mode); }
    int close(int fd) override {
        if (trip(Call::Close)) {
            PosixFileSystem::close(fd);  // the descriptor is gone either way
            return -1;
        }
        return PosixFileSystem::close(fd);
    }
    int rename(const std::string& from, const std::string& to) override {
        return trip(Call::Rename) ? -1 : PosixFileSystem::rename(from, to);
    }
    int renameNoReplace(const std::string& from, const std::string& to) override {
        return trip(Call::Rename) ? -1 : PosixFileSystem::renameNoReplace(from, to);
    }
    int unlink(const std::string& path) override { return trip(Call::Unlink) ? -1 : PosixFileSystem::unlink(path); }

private:
    struct Fault {
        int error = 0;
        int fromUse = 1;
        int count = 0;
    };

    bool trip(Call call) {
        std::lock_guard lock(mutex_);
        const int use = ++uses_[call];
        const auto found = faults_.find(call);
        if (found == faults_.end()) {
            return false;
        }
        const Fault& f = found->second;
        if (use < f.fromUse || (f.count > 0 && use >= f.fromUse + f.count)) {
            return false;
        }
        errno = f.error;
        return true;
    }

    std::mutex mutex_;
    std::map<Call, Fault> faults_;
    std::map<Call, int> uses_;
    std::size_t writeBudget_ = 0;
    bool limited_ = false;
};

}  // namespace vorn::test
