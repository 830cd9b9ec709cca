/*
 * Passes each call straight to the operating system and leaves errno as the call set it, so
 * callers can read the cause after a -1. Two methods do more: renameNoReplace falls back to a hard
 * link where the rename flag is not supported, and list walks a directory and carries a read error
 * past the closing call. The class has no state of its own, so one instance serves the whole
 * process.
 */
#include "platform/storage/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vorn {

std::shared_ptr<FileSystem> FileSystem::posix() {
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race.
    static const std::shared_ptr<FileSystem> system = std::make_shared<PosixFileSystem>();
    return system;
}

int PosixFileSystem::open(const std::string& path, int flags, mode_t mode) {
    return ::open(path.c_str(), flags, mode);
}

ssize_t PosixFileSystem::read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }

ssize_t PosixFileSystem::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

int PosixFileSystem::fsync(int fd) { return ::fsync(fd); }

int PosixFileSystem::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int PosixFileSystem::fstat(int fd, struct stat* info) { return ::fstat(fd, info); }

int PosixFileSystem::flock(int fd, int operation) { return ::flock(fd, operation); }

int PosixFileSystem::close(int fd) { return ::close(fd); }

int PosixFileSystem::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}

int PosixFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only these two errors mean that the flag or the call is not supported. Others, EEXIST among
    // them, are the real answer and go to the caller.
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // A file system without the flag: a new link fails where the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return -1;
    }
    // The old name goes only after the new one exists, so the file is never without a name.
    return ::unlink(from.c_str());
}

int PosixFileSystem::unlink(const std::string& path) { return ::unlink(path.c_str()); }

int PosixFileSystem::lstat(const std::string& path, struct stat* info) { return ::lstat(path.c_str(), info); }

int PosixFileSystem::mkdir(const std::string& path, mode_t mode) { return ::mkdir(path.c_str(), mode); }

int PosixFileSystem::chmod(const std::string& path, mode_t mode) { return ::chmod(path.c_str(), mode); }

int PosixFileSystem::list(const std::string& directory, std::vector<std::string>& names) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return -1;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be zero before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
        errno = 0;
    }
    // Saved here because closedir may change errno.
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        errno = readError;
        return -1;
    }
    return 0;
}

}  // namespace vorn
