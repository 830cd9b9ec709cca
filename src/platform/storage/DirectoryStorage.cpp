/*
 * Stores each named entry as one file in a private directory, with the entry's name escaped into a
 * file name. Writes go through replace(), which fills a locked temporary file, flushes it and
 * renames it over the entry, so a reader opens either the old content or the new. Reads and
 * comparisons open the entry through openEntry(), which takes regular files only and follows no
 * link. File operations go through the injected fs_ and report failure by errno, which fail()
 * turns into an IOException. removeLeftovers() clears temporaries whose lock nobody holds, and
 * tryLock() offers entry-named lock files to callers.
 */
#include "platform/storage/DirectoryStorage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "vocabulary/errors/IOException.h"

namespace vorn {

namespace {

// Owner only: read, write and enter for the directory, read and write for files.
constexpr mode_t DIRECTORY_MODE = 0700;
constexpr mode_t FILE_MODE = 0600;
// Large entries are written and compared this much at a time.
constexpr std::size_t CHUNK = 256 * 1024;

// Spelled out as ranges, not isalnum, so the result does not change with the locale and file names
// stay the same between runs.
bool keptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Closes a descriptor on every path unless released.
class Descriptor {
public:
    // Takes ownership of fd; a negative one stands for a failed open and is not closed. The file
    // system is held by reference and must outlive this object.
    Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            fs_.close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor does not close it
    // a second time.
    int release() noexcept { return std::exchange(fd_, -1); }

private:
    FileSystem& fs_;
    int fd_;
};

// A lock file held open: closing its one descriptor lets the lock go.
class FileLock : public Storage::Lock {
public:
    FileLock(std::shared_ptr<FileSystem> fs, int fd) : fs_(std::move(fs)), fd_(fd) {}
    ~FileLock() override { fs_->close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    // Shared, so a lock may outlive the storage that gave it out and can still close its
    // descriptor.
    std::shared_ptr<FileSystem> fs_;
    int fd_;
};

// flock without waiting, through EINTR: 0 taken, else the errno.
int lockAtOnce(FileSystem& fs, int fd) {
    for (;;) {
        if (fs.flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

}  // namespace

DirectoryStorage::DirectoryStorage(std::string directory, std::shared_ptr<FileSystem> fileSystem)
    : directory_(std::move(directory)), fs_(std::move(fileSystem)) {
    if (directory_.empty()) {
        throw IOException(std::string("no storage directory"));
    }
    // Trailing slashes go, so "/data//" becomes "/data", while the root "/" keeps its one. lstat
    // on a path ending in a slash would follow a link and miss the check below.
    while (directory_.size() > 1 && directory_.back() == '/') {
        directory_.pop_back();
    }
    // An existing directory is fine here; whether this call made it decides below if its mode is
    // refused and if its files need narrowing.
    const bool made = fs_->mkdir(directory_, DIRECTORY_MODE) == 0;
    if (!made && errno != EEXIST) {
        fail("cannot create", directory_, errno);
    }
    struct stat info {};
    if (fs_->lstat(directory_, &info) != 0) {
        fail("cannot inspect", directory_, errno);
    }
    // A link could lead the store elsewhere behind the user's back: the
    // folder itself is named, or another one.
    if (S_ISLNK(info.st_mode)) {
        throw IOException(directory_ + " is a symlink, not a folder: name the folder itself");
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
    // The umask may have narrowed the mode of a new directory; an old one may
    // be wider, and so may the files written into it before.
    if ((info.st_mode & 07777) != DIRECTORY_MODE) {
        if (fs_->chmod(directory_, DIRECTORY_MODE) != 0) {
            fail("cannot restrict", directory_, errno);
        }
        if (!made) {
            narrowFiles();
        }
    }
}

// Takes group and other permissions from the regular files already in the directory. Each file is
// opened, checked and changed through one descriptor, so the file whose mode changes is the one
// that was inspected.
void DirectoryStorage::narrowFiles() {
    std::vector<std::string> names;
    if (fs_->list(directory_, names) != 0) {
        fail("cannot list", directory_, errno);
    }
    for (const std::string& name : names) {
        const std::string path = directory_ + "/" + name;
        // Links are not followed (they have no mode of their own), nor are
        // other kinds opened for more than their mode.
        Descriptor fd(*fs_, fs_->open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
        if (fd.get() < 0) {
            // A link, a file gone since the listing and a socket have nothing to narrow; another
            // error stops the opening of the store.
            if (errno == ELOOP || errno == ENOENT || errno == ENXIO) {
                continue;
            }
            fail("cannot restrict", path, errno);
        }
        struct stat file {};
        if (fs_->fstat(fd.get(), &file) != 0) {
            fail("cannot inspect", path, errno);
        }
        // Only the owner's bits are kept: 0644 becomes 0600 and 0755 becomes 0700. Files with no
        // group or other bits are left alone.
        if (S_ISREG(file.st_mode) && (file.st_mode & 077) != 0 && fs_->fchmod(fd.get(), file.st_mode & 0700) != 0) {
            fail("cannot restrict", path, errno);
        }
    }
}

// Escapes a name byte by byte: letters, digits, '.', '_' and '-' stay, the rest become '%' and two
// hex digits. '%' is escaped itself, so two names never share a file, and '/' becomes "%2F", so a
// name cannot leave the directory. For example ".a b" gives "%2Ea%20b".
std::string DirectoryStorage::fileNameOf(std::string_view name) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A leading dot is escaped, so no entry becomes ".", ".." or a hidden file.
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

// Builds the temporary prefix followed by 16 hex digits from 8 random bytes. Nothing is created
// here; createTemporary() deals with a name that is taken.
std::string DirectoryStorage::newTemporaryPath() const {
    static std::atomic<std::uint64_t> counter{0};
    std::array<std::uint8_t, 8> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        // Without random bytes, the process id fills the upper half and a counter the lower one,
        // so names differ between processes and between calls.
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

// Throws in every case, so code after a call to it runs only when the step succeeded. The errno
// comes in by value, before building the message can change it.
void DirectoryStorage::fail(std::string_view what, const std::string& path, int error) {
    throw IOException(std::string(what) + " " + path + ": " + std::strerror(error));
}

// Returns an open descriptor the caller must close. Type and size come from the descriptor and not
// from the path, so they belong to the very file that is read, even if the entry is replaced
// meanwhile.
int DirectoryStorage::openEntry(const std::string& path, std::size_t* size) {
    Descriptor fd(*fs_, fs_->open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (fd.get() < 0) {
        fail("cannot open", path, errno);
    }
    struct stat info {};
    if (fs_->fstat(fd.get(), &info) != 0) {
        fail("cannot inspect", path, errno);
    }
    // Opening a directory for reading succeeds, so the kind has to be checked separately.
    if (!S_ISREG(info.st_mode)) {
        fail("not a file", path, EINVAL);
    }
    if (size != nullptr) {
        *size = static_cast<std::size_t>(info.st_size);
    }
    return fd.release();
}

// The largest size_t as limit means the whole entry.
Bytes DirectoryStorage::read(std::string_view name) { return readUpTo(name, std::numeric_limits<std::size_t>::max()); }

Bytes DirectoryStorage::readStart(std::string_view name, std::size_t limit) { return readUpTo(name, limit); }

// Reads until the end of the file or the limit, whichever comes first. A limit of 0 still opens
// the entry, so a missing one throws and is not taken for empty.
Bytes DirectoryStorage::readUpTo(std::string_view name, std::size_t limit) {
    const std::string path = pathOf(name);
    std::size_t size = 0;
    Descriptor fd(*fs_, openEntry(path, &size));
    Bytes content;
    // The size only sets how much to reserve; the loop goes by what the reads return.
    content.reserve(std::min(size, limit));
    std::array<std::uint8_t, 64 * 1024> buffer{};
    while (content.size() < limit) {
        // Never asks for more than the limit leaves: with a limit of 100000, the first full read
        // takes 65536 bytes and the next asks for 34464.
        const ssize_t n = fs_->read(fd.get(), buffer.data(), std::min(buffer.size(), limit - content.size()));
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

// Describes the entry's current state without reading it; empty when there is no such entry. A
// replaced entry shows in the inode and times, an edit in place in the size or times, so callers
// compare two revisions for equality only.
std::optional<std::string> DirectoryStorage::revision(std::string_view name) {
    const std::string path = pathOf(name);
    struct stat info {};
    if (fs_->lstat(path, &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        fail("cannot inspect", path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        fail("not a file", path, EINVAL);
    }
    // The colons keep neighbouring numbers apart: 1 and 12 would otherwise read the same as 11 and
    // 2.
    const auto field = [](auto value) { return std::to_string(value) + ":"; };
    return field(info.st_dev) + field(info.st_ino) + field(info.st_size) + field(info.st_mtim.tv_sec) +
           field(info.st_mtim.tv_nsec) + field(info.st_ctim.tv_sec) + std::to_string(info.st_ctim.tv_nsec);
}

// Returns the held lock, or null when someone else holds it; everything else that stops it is
// thrown as a LockError with its reason. flock ties the lock to the open file, so a second attempt
// in the same process also gets null. Letting go closes the descriptor and leaves the file in
// place.
std::unique_ptr<Storage::Lock> DirectoryStorage::tryLock(std::string_view name) {
    const std::string path = pathOf(name);
    const auto refuse = [&path](LockFault fault, int error) {
        throw LockError(fault, path, "cannot lock " + path + ": " + std::strerror(error));
    };
    // Never through a link, never blocking on a pipe: whatever stands under
    // the name must be the plain file a lock is.
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // O_EXCL tells a file made here from one found: only a new one gets its mode set, an existing
    // one is opened as it stands.
    int opened = fs_->open(path, flags | O_CREAT | O_EXCL, FILE_MODE);
    const bool made = opened >= 0;
    if (!made && errno == EEXIST) {
        opened = fs_->open(path, flags, 0);
    }
    // Kept before later calls overwrite errno; it has meaning only when the open failed.
    const int openError = errno;
    Descriptor fd(*fs_, opened);
    // A new one is the store's own, whatever the umask left of its mode.
    if (made && fs_->fchmod(fd.get(), FILE_MODE) != 0) {
        refuse(LockFault::CannotMake, errno);
    }
    if (fd.get() < 0) {
        const int error = openError;
        struct stat there {};
        // This look at the path only explains the failed open; no decision to go on rests on it.
        const bool present = fs_->lstat(path, &there) == 0;
        if (present && S_ISDIR(there.st_mode)) {
            refuse(LockFault::Folder, error);
        }
        if (present && S_ISLNK(there.st_mode)) {
            refuse(LockFault::Link, error);
        }
        if (present && S_ISREG(there.st_mode) && (error == EACCES || error == EPERM || error == EROFS)) {
            refuse(LockFault::ReadOnly, error);
        }
        refuse(present ? LockFault::NotPlain : LockFault::CannotMake, error);
    }
    struct stat info {};
    if (fs_->fstat(fd.get(), &info) != 0) {
        refuse(LockFault::CannotLock, errno);
    }
    // One another user or program left there, under a second name or made
    // read-only, is no lock of this store's: refused, never trusted.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1) {
        refuse(LockFault::NotPlain, EINVAL);
    }
    if ((info.st_mode & S_IWUSR) == 0) {
        refuse(LockFault::ReadOnly, EACCES);
    }
    const int error = lockAtOnce(*fs_, fd.get());
    // Held elsewhere is an ordinary answer, not a fault.
    if (error == EWOULDBLOCK) {
        return nullptr;
    }
    if (error != 0) {
        refuse(LockFault::CannotLock, error);
    }
    // The descriptor moves into the lock object, which must keep it open for as long as the lock
    // is to last.
    return std::make_unique<FileLock>(fs_, fd.release());
}

// Writes all of the data, however the system splits it: if the first write of 10 bytes takes 4,
// the next starts at offset 4 with 6 left. Empty data writes nothing.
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
        // A write that takes nothing sets no errno and would repeat forever, so it is reported as
        // a full disk.
        if (n == 0) {
            fail("cannot write", path, ENOSPC);
        }
        done += static_cast<std::size_t>(n);
    }
}

// A rename is a change to the directory, so it survives a power loss for certain only once the
// directory itself is flushed.
void DirectoryStorage::syncDirectory() {
    Descriptor dir(*fs_, fs_->open(directory_, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (dir.get() < 0) {
        fail("cannot open", directory_, errno);
    }
    if (fs_->fsync(dir.get()) != 0) {
        fail("cannot flush", directory_, errno);
    }
}

// Creates and locks a new temporary file, returns its descriptor and leaves its name in path,
// which the caller needs for the rename or the clean-up. A taken name or a lost lock costs one of
// eight attempts.
int DirectoryStorage::createTemporary(std::string& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        path = newTemporaryPath();
        Descriptor fd(*fs_, fs_->open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FILE_MODE));
        if (fd.get() < 0) {
            if (errno != EEXIST) {
                fail("cannot create", path, errno);
            }
            continue;
        }
        // Locked as a write under way. Another program's clean-up that got
        // it first has removed it (or is removing it): then another name.
        // A file system without such locks writes unmarked.
        const int error = lockAtOnce(*fs_, fd.get());
        if (error == EWOULDBLOCK) {
            continue;
        }
        struct stat info {};
        // No names left means the clean-up unlinked the file between its creation and the lock;
        // data written to it could not be renamed into place.
        if (error == 0 && fs_->fstat(fd.get(), &info) == 0 && info.st_nlink == 0) {
            continue;
        }
        return fd.release();
    }
    fail("cannot create", path, EEXIST);
}

// The order carries the guarantee: content is flushed before the rename, so the entry's name never
// points at data still unwritten after a crash, and the directory is flushed last. Until the
// rename the old entry is untouched, and fill may throw at any point.
void DirectoryStorage::replace(std::string_view name,
                               const std::function<void(int fd, const std::string& path)>& fill) {
    const std::string path = pathOf(name);
    std::string temporary;
    Descriptor fd(*fs_, createTemporary(temporary));
    try {
        if (fs_->fchmod(fd.get(), FILE_MODE) != 0) {
            fail("cannot restrict", temporary, errno);
        }
        fill(fd.get(), temporary);
        if (fs_->fsync(fd.get()) != 0) {
            fail("cannot flush", temporary, errno);
        }
        // Released first, so the descriptor is closed once even when close reports an error. That
        // error counts, as some file systems report a failed write only here.
        if (fs_->close(fd.release()) != 0) {
            fail("cannot close", temporary, errno);
        }
        if (fs_->rename(temporary, path) != 0) {
            fail("cannot replace", path, errno);
        }
    } catch (...) {
        // The result is ignored, so the caller sees the error that caused the clean-up.
        fs_->unlink(temporary);
        throw;
    }
    // Outside the try, since the temporary name is gone by now. A failure here throws although the
    // new content already stands under the entry's name.
    syncDirectory();
}

void DirectoryStorage::write(std::string_view name, std::span<const std::uint8_t> data) {
    replace(name, [&](int fd, const std::string& path) { writeAll(fd, data, path); });
}

void DirectoryStorage::write(std::string_view name, std::span<const std::string_view> parts) {
    replace(name, [&](int fd, const std::string& path) {
        // Small parts go out together, a large one as it is.
        std::vector<std::uint8_t> batch;
        batch.reserve(CHUNK);
        const auto flush = [&] {
            writeAll(fd, batch, path);
            batch.clear();
        };
        for (const std::string_view part : parts) {
            const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size());
            // What is batched goes out before a part that does not fit, which keeps the parts in
            // order. With parts of 200 and 100 KiB, the first is written when the second arrives
            // and the second by the last flush; a part of 300 KiB skips the batch.
            if (batch.size() + bytes.size() > CHUNK) {
                flush();
            }
            if (bytes.size() >= CHUNK) {
                writeAll(fd, bytes, path);
            } else {
                batch.insert(batch.end(), bytes.begin(), bytes.end());
            }
        }
        flush();
    });
}

// Tells whether the entry equals the parts joined together, without loading it whole. A missing
// entry throws and does not count as different.
bool DirectoryStorage::holds(std::string_view name, std::span<const std::string_view> parts) {
    const std::string path = pathOf(name);
    std::size_t size = 0;
    Descriptor fd(*fs_, openEntry(path, &size));
    std::size_t expected = 0;
    for (const std::string_view part : parts) {
        expected += part.size();
    }
    // Different sizes settle it without reading any content.
    if (size != expected) {
        return false;
    }
    std::vector<std::uint8_t> chunk(CHUNK);
    std::size_t filled = 0;
    std::size_t used = 0;
    bool atEnd = false;
    // Whether the file's next bytes are `part`.
    const auto same = [&](std::string_view part) {
        // The chunk and its position carry over from part to part: for a file "abcdef" and the
        // parts "abc" and "def", one read fills the chunk, the first part uses 3 bytes and the
        // second is compared from offset 3.
        std::size_t done = 0;
        while (done < part.size()) {
            if (used == filled) {
                if (atEnd) {
                    return false;
                }
                const ssize_t n = fs_->read(fd.get(), chunk.data(), chunk.size());
                if (n < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    fail("cannot read", path, errno);
                }
                // A read of 0 bytes marks the end; the next round finds the chunk empty and
                // answers false, as the file ended before the part did.
                atEnd = n == 0;
                filled = static_cast<std::size_t>(n);
                used = 0;
                continue;
            }
            // Compares as far as both the chunk and the part reach; the loop goes on with
            // whichever has more.
            const std::size_t length = std::min(filled - used, part.size() - done);
            if (std::memcmp(chunk.data() + used, part.data() + done, length) != 0) {
                return false;
            }
            used += length;
            done += length;
        }
        return true;
    };
    for (const std::string_view part : parts) {
        if (!same(part)) {
            return false;
        }
    }
    return true;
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
    // A folder or link under the name counts as no entry here, whereas revision() throws for it.
    return S_ISREG(info.st_mode);
}

void DirectoryStorage::remove(std::string_view name) {
    const std::string path = pathOf(name);
    // An entry that is already gone counts as removed.
    if (fs_->unlink(path) != 0 && errno != ENOENT) {
        fail("cannot remove", path, errno);
    }
}

// Deletes temporaries left by writes that never finished. The system drops a lock when its process
// ends, so such a file can be locked here, while one still being written cannot.
void DirectoryStorage::removeLeftovers() {
    std::vector<std::string> names;
    if (fs_->list(directory_, names) != 0) {
        fail("cannot list", directory_, errno);
    }
    for (const std::string& name : names) {
        if (!name.starts_with(TEMPORARY_PREFIX)) {
            continue;
        }
        const std::string path = directory_ + "/" + name;
        // Removed while locked, so a writer that locks it later sees it gone.
        Descriptor fd(*fs_, fs_->open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
        if (fd.get() >= 0 && lockAtOnce(*fs_, fd.get()) == EWOULDBLOCK) {
            continue;  // another program's write under way
        }
        // Also reached when the open failed, as for a link: unlink removes the link and not what
        // it points to. A name already gone is no error, so the result is not checked.
        fs_->unlink(path);
    }
}

}  // namespace vorn
