#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/run/BackgroundQueue.h"
#include "platform/interfaces/PhotoLibInterface.h"

namespace vorn {

// The photo library of a picture folder: the picture files (".jpg",
// ".jpeg", ".png", any letter case) in the folder and in each of its
// folders one level down (hidden ones left out), in path order, each taken
// at its file's modification time (whole milliseconds, rounded down). `start`
// collects them on a worker: the status stays 0 until every folder has been
// listed, then becomes 1 once, with the count fixed (an empty folder
// completes at once with none), or -1 when the folder cannot be listed; it
// never changes again, and a later `start` does nothing. Files are read only
// when asked for, and none larger than the cap. Thread-safe.
class DirectoryPhotoLib : public PhotoLibInterface {
public:
    static constexpr std::uintmax_t MAX_FILE_BYTES = 64u * 1024u * 1024u;
    // Runs the collection; by default on a worker of the library's own,
    // joined when the library goes.
    using Runner = std::function<void(std::function<void()>)>;
    static void runHere(std::function<void()> task) { task(); }

    explicit DirectoryPhotoLib(std::filesystem::path directory, Runner runner = {});

    // Whether the folder exists.
    bool isSupported() override;
    void start() override;
    std::int32_t getStatus() override;
    // 0 until the collection is complete.
    std::int32_t getCount() override;
    // None for a position outside 0 .. count - 1 or a file that cannot be read.
    OptBytes getImageData(std::int32_t position) override;
    // 0 for a position outside 0 .. count - 1.
    std::int64_t getTimestamp(std::int32_t position) override;

private:
    struct Photo {
        std::filesystem::path path;
        std::int64_t timestamp = 0;
    };
    void collect();
    void finish(std::int32_t status, std::vector<Photo> photos);
    const Photo* at(std::int32_t position) const;

    std::filesystem::path directory_;
    Runner runner_;
    mutable std::mutex mutex_;
    bool started_ = false;
    std::int32_t status_ = 0;
    std::vector<Photo> photos_;
    std::unique_ptr<BackgroundQueue> worker_;  // last: joined before the rest goes
};

}  // namespace vorn
