#include "platform/storage/DirectoryStorage.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "vocabulary/errors/IOException.h"

namespace vorn {

namespace {

constexpr mode_t DIRECTORY_MODE = 0700;
constexpr mode_t FILE_MODE = 0600;

bool keptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Closes a descriptor on every path unless released.
class Descriptor {
public:
    Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            fs_.close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }
    int release() noexcept { return std::exchange(fd_, -1); }

private:
    FileSystem& fs_;
    int fd_;
};

}  // namespace

DirectoryStorage::DirectoryStorage(std::string directory, std::shared_ptr<FileSystem> fileSystem)
    : directory_(std::move(directory)), fs_(std::move(fileSystem)) {
    if (directory_.empty()) {
        throw IOException(std::string("no storage directory"));
    }
    while (directory_.size() > 1 && directory_.back() == '/') {
        directory_.pop_back();
    }
    const bool made = fs_->mkdir(directory_, DIRECTORY_MODE) == 0;
    if (!made && errno != EEXIST) {
        fail("cannot create", directory_, errno);
    }
    struct stat info {};
    if (fs_->lstat(directory_, &info) != 0) {
        fail("cannot inspect", directory_, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        fail("not a directory", directory_, ENOTDIR);
    }
    // A directory its owner made read-only (or closed) for themselves is
    // theirs to open again: refused, as one on a read-only mount is, never
    // opened up behind their back.
    if (!made && (info.st_mode & DIRECTORY_MODE) != DIRECTORY_MODE) {
        fail("cannot use, and leaves as it is, a folder its owner may not read, write or enter:", directory_, EACCES);
    }
    // The umask may have narrowed the mode of a new directory; an old one may be wider.
    if ((info.st_mode & 07777) != DIRECTORY_MODE && fs_->chmod(directory_, DIRECTORY_MODE) != 0) {
        fail("cannot restrict", directory_, errno);
    }
}

std::string DirectoryStorage::fileNameOf(std::string_view name) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (keptAsIs(c) && !(i == 0 && c == '.')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0x0F]);
        }
    }
    return out;
}

std::string DirectoryStorage::pathOf(std::string_view name) const {
    checkName(name);
    return directory_ + "/" + fileNameOf(name);
}

std::string DirectoryStorage::newTemporaryPath() const {
    static std::atomic<std::uint64_t> counter{0};
    std::array<std::uint8_t, 8> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        const std::uint64_t fallback = (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
        std::memcpy(random.data(), &fallback, random.size());
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string path = directory_ + "/" + std::string(TEMPORARY_PREFIX);
    for (const std::uint8_t b : random) {
        path.push_back(HEX[b >> 4]);
        path.push_back(HEX[b & 0x0F]);
    }
    return path;
}

void DirectoryStorage::fail(std::string_view what, const std::string& path, int error) {
    throw IOException(std::string(what) + " " + path + ": " + std::strerror(error));
}

Bytes DirectoryStorage::read(std::string_view name) {
    const std::string path = pathOf(name);
    Descriptor fd(*fs_, fs_->open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (fd.get() < 0) {
        fail("cannot open", path, errno);
    }
    struct stat info {};
    if (fs_->fstat(fd.get(), &info) != 0) {
        fail("cannot inspect", path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        fail("not a file", path, EINVAL);
    }
    Bytes content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    std::array<std::uint8_t, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t n = fs_->read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot read", path, errno);
        }
        if (n == 0) {
            break;
        }
        content.insert(content.end(), buffer.begin(), buffer.begin() + n);
    }
    return content;
}

void DirectoryStorage::writeAll(int fd, std::span<const std::uint8_t> data, const std::string& path) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = fs_->write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot write", path, errno);
        }
        if (n == 0) {
            fail("cannot write", path, ENOSPC);
        }
        done += static_cast<std::size_t>(n);
    }
}

void DirectoryStorage::syncDirectory() {
    Descriptor dir(*fs_, fs_->open(directory_, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (dir.get() < 0) {
        fail("cannot open", directory_, errno);
    }
    if (fs_->fsync(dir.get()) != 0) {
        fail("cannot flush", directory_, errno);
    }
}

void DirectoryStorage::write(std::string_view name, std::span<const std::uint8_t> data) {
    const std::string path = pathOf(name);
    std::string temporary;
    int created = -1;
    for (int attempt = 0; attempt < 8 && created < 0; ++attempt) {
        temporary = newTemporaryPath();
        created = fs_->open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FILE_MODE);
        if (created < 0 && errno != EEXIST) {
            fail("cannot create", temporary, errno);
        }
    }
    if (created < 0) {
        fail("cannot create", temporary, EEXIST);
    }
    Descriptor fd(*fs_, created);
    try {
        if (fs_->fchmod(fd.get(), FILE_MODE) != 0) {
            fail("cannot restrict", temporary, errno);
        }
        writeAll(fd.get(), data, temporary);
        if (fs_->fsync(fd.get()) != 0) {
            fail("cannot flush", temporary, errno);
        }
        if (fs_->close(fd.release()) != 0) {
            fail("cannot close", temporary, errno);
        }
        if (fs_->rename(temporary, path) != 0) {
            fail("cannot replace", path, errno);
        }
    } catch (...) {
        fs_->unlink(temporary);
        throw;
    }
    syncDirectory();
}

bool DirectoryStorage::exists(std::string_view name) {
    const std::string path = pathOf(name);
    struct stat info {};
    if (fs_->lstat(path, &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return false;
        }
        fail("cannot inspect", path, errno);
    }
    return S_ISREG(info.st_mode);
}

void DirectoryStorage::remove(std::string_view name) {
    const std::string path = pathOf(name);
    if (fs_->unlink(path) != 0 && errno != ENOENT) {
        fail("cannot remove", path, errno);
    }
}

void DirectoryStorage::removeLeftovers() {
    std::vector<std::string> names;
    if (fs_->list(directory_, names) != 0) {
        fail("cannot list", directory_, errno);
    }
    for (const std::string& name : names) {
        if (name.starts_with(TEMPORARY_PREFIX)) {
            fs_->unlink(directory_ + "/" + name);
        }
    }
}

}  // namespace vorn
