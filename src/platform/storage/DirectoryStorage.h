#pragma once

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
// names that begin with "."; removeLeftovers deletes them.
class DirectoryStorage : public Storage {
public:
    // Creates the directory when it is missing; IOException when it cannot,
    // and for one there already that its owner may not read, write or enter
    // (left as it is; one that others may enter is narrowed to 0700).
    explicit DirectoryStorage(std::string directory, std::shared_ptr<FileSystem> fileSystem = FileSystem::posix());

    Bytes read(std::string_view name) override;
    void write(std::string_view name, std::span<const std::uint8_t> data) override;
    bool exists(std::string_view name) override;
    void remove(std::string_view name) override;
    void removeLeftovers() override;

    const std::string& getDirectory() const noexcept { return directory_; }
    // The file name an entry name is kept under.
    static std::string fileNameOf(std::string_view name);

    static constexpr std::string_view TEMPORARY_PREFIX = ".tmp-";

private:
    std::string pathOf(std::string_view name) const;
    std::string newTemporaryPath() const;
    void writeAll(int fd, std::span<const std::uint8_t> data, const std::string& path);
    void syncDirectory();
    [[noreturn]] static void fail(std::string_view what, const std::string& path, int error);

    std::string directory_;
    std::shared_ptr<FileSystem> fs_;
};

}  // namespace vorn
