#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/FileSystem.h"
#include "platform/storage/Storage.h"

namespace vorn {

// Entries as files in one private directory (0700, files 0600 whatever the
// umask). Each name becomes one flat file name: bytes outside [A-Za-z0-9._-],
// and a leading ".", become "%XX", so no name reaches outside the directory.
// A write goes to a new temporary file beside the entry, is flushed to the
// disc, renamed over the entry and the directory flushed: a crash at any
// moment leaves the old entry or the new one. Temporary files are the only
// names that begin with "."; a write holds a lock on its own (flock) until it
// ends, and removeLeftovers deletes those nobody holds, so it never takes the
// file from under another program's write. A lock name is a file of the
// folder, locked with flock and never removed.
class DirectoryStorage : public Storage {
public:
    // Creates the directory when it is missing; IOException when it cannot,
    // for a symlink, and for one there already that its owner may not read,
    // write or enter (left as it is; one that others may enter is narrowed
    // to 0700, and its files to their owner alone).
    explicit DirectoryStorage(std::string directory, std::shared_ptr<FileSystem> fileSystem = FileSystem::posix());

    Bytes read(std::string_view name) override;
    void write(std::string_view name, std::span<const std::uint8_t> data) override;
    void write(std::string_view name, std::span<const std::string_view> parts) override;
    bool holds(std::string_view name, std::span<const std::string_view> parts) override;
    bool exists(std::string_view name) override;
    void remove(std::string_view name) override;
    void removeLeftovers() override;
    Bytes readStart(std::string_view name, std::size_t limit) override;
    // Device, inode, size and the change times: a replacing write makes a new file.
    std::optional<std::string> revision(std::string_view name) override;
    std::unique_ptr<Lock> tryLock(std::string_view name) override;

    const std::string& getDirectory() const noexcept { return directory_; }
    // The file name an entry name is kept under.
    static std::string fileNameOf(std::string_view name);

    static constexpr std::string_view TEMPORARY_PREFIX = ".tmp-";

private:
    std::string pathOf(std::string_view name) const;
    std::string newTemporaryPath() const;
    // A new temporary file, locked as a write under way; its descriptor.
    int createTemporary(std::string& path);
    // At most `limit` bytes from the entry's start.
    Bytes readUpTo(std::string_view name, std::size_t limit);
    // The entry opened for reading, a regular file, and its size.
    int openEntry(const std::string& path, std::size_t* size = nullptr);
    void writeAll(int fd, std::span<const std::uint8_t> data, const std::string& path);
    // The temporary file filled by `fill`, flushed and renamed over the entry.
    void replace(std::string_view name, const std::function<void(int fd, const std::string& path)>& fill);
    void syncDirectory();
    // Takes group's and others' rights from the directory's regular files.
    void narrowFiles();
    [[noreturn]] static void fail(std::string_view what, const std::string& path, int error);

    std::string directory_;
    std::shared_ptr<FileSystem> fs_;
};

}  // namespace vorn
