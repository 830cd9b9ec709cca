#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PhotoLibInterface.h"

namespace vorn {

// Headless: the photo library is the picture files (".jpg", ".jpeg",
// ".png", any letter case) directly in one directory, in name order, each
// taken at its file's modification time. Files are read only when asked
// for, and none larger than the cap. Thread-safe.
class DirectoryPhotoLib : public PhotoLibInterface {
public:
    static constexpr std::uintmax_t MAX_FILE_BYTES = 64u * 1024u * 1024u;

    explicit DirectoryPhotoLib(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // Whether the directory exists.
    bool isSupported() override;
    // Collects the file list; an unreadable directory gives an empty library.
    void start() override;
    std::int32_t getStatus() override;
    std::int32_t getCount() override;
    OptBytes getImageData(std::int32_t position) override;
    std::int64_t getTimestamp(std::int32_t position) override;

private:
    struct Photo {
        std::filesystem::path path;
        std::int64_t timestamp = 0;
    };
    const Photo* at(std::int32_t position) const;

    std::filesystem::path directory_;
    mutable std::mutex mutex_;
    bool started_ = false;
    std::vector<Photo> photos_;
};

}  // namespace vorn
