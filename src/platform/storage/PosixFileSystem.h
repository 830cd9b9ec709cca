/*
 * Implements the file-system interface with one method per operating-system call, holding no
 * descriptors or other state, so closing what open returns is up to the caller.
 */
#pragma once

#include "platform/storage/FileSystem.h"

namespace vorn {

// The operating system's file-system calls, unchanged (EINTR is the caller's).
class PosixFileSystem : public FileSystem {
public:
    int open(const std::string& path, int flags, mode_t mode) override;
    ssize_t read(int fd, void* buffer, std::size_t size) override;
    // May take fewer bytes than asked; the caller must send the rest.
    ssize_t write(int fd, const void* data, std::size_t size) override;
    int fsync(int fd) override;
    int fchmod(int fd, mode_t mode) override;
    int fstat(int fd, struct stat* info) override;
    int flock(int fd, int operation) override;
    int close(int fd) override;
    int rename(const std::string& from, const std::string& to) override;
    int renameNoReplace(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;
    int lstat(const std::string& path, struct stat* info) override;
    int mkdir(const std::string& path, mode_t mode) override;
    int chmod(const std::string& path, mode_t mode) override;
    // Appends to names without clearing it first; after a failure it may hold part of the listing.
    int list(const std::string& directory, std::vector<std::string>& names) override;
};

}  // namespace vorn
