#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace vorn {

// The file-system calls the directory storage makes, one virtual per call, so
// tests can wrap the real ones and fail any of them (a full disc, a failed
// flush or rename). Each returns what the POSIX call returns: -1 with errno
// set on failure.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int open(const std::string& path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
    virtual ssize_t write(int fd, const void* data, std::size_t size) = 0;
    virtual int fsync(int fd) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int fstat(int fd, struct stat* info) = 0;
    // An advisory lock on the whole file (flock: LOCK_EX, LOCK_NB, LOCK_UN),
    // held by the open file and gone with its last descriptor.
    virtual int flock(int fd, int operation) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    // As rename, but fails with EEXIST where `to` exists (a link included)
    // instead of replacing it.
    virtual int renameNoReplace(const std::string& from, const std::string& to) = 0;
    virtual int unlink(const std::string& path) = 0;
    virtual int lstat(const std::string& path, struct stat* info) = 0;
    virtual int mkdir(const std::string& path, mode_t mode) = 0;
    virtual int chmod(const std::string& path, mode_t mode) = 0;
    // The names in a directory, without "." and "..".
    virtual int list(const std::string& directory, std::vector<std::string>& names) = 0;

    // The operating system's calls.
    static std::shared_ptr<FileSystem> posix();
};

}  // namespace vorn
