#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "localfactor/boards/ImageProcessor.h"

namespace vorn {

class PhotoLibInterface;
class ResourceLoader;
class VornStoreDisc;

// The picture source of the HTML screens: a picture is its encoded bytes.
// Built-in pictures come from the bundled resources (under "keyboard/"),
// board pictures are items of the storage disc written with a verified
// write (write, read back, compare, once more on a mismatch), personal
// pictures come from the photo library, spread evenly over the time the
// photos were taken and scaled on the way. Storage names with "/", "\",
// ".." or NUL are refused. Work started on the dispatch thread goes through
// invoke-and-block. One instance serves the application; it is thread-safe.
class ImageProcessorHtml : public ImageProcessor {
public:
    using PhotoLibLoader = std::function<std::shared_ptr<PhotoLibInterface>()>;
    using GalleryPicker = std::function<OptBytes(std::int32_t)>;

    static constexpr const char* SYSTEM_IMAGE_FOLDER = "keyboard/";
    // Polling of a starting photo library.
    static constexpr std::int64_t LIBRARY_POLL_MS = 100;
    static constexpr std::int64_t LIBRARY_TIMEOUT_MS = 30000;

    // A photo of the library with the time it was taken; the oldest sorts first.
    class DateIndex {
    public:
        DateIndex(PhotoLibInterface& library, std::int32_t index);
        std::int64_t getDate() const { return date_; }
        std::int32_t getIndex() const { return index_; }
        // 1 when this photo is newer, -1 when older, 0 when taken at the same time.
        std::int32_t compareTo(const DateIndex& other) const;

    private:
        std::int64_t date_;
        std::int32_t index_;
    };

    // The photo library comes from `loader` (by default the registered
    // native one, started and awaited); a picked gallery picture from
    // `picker` (by default the library's photo at that position).
    ImageProcessorHtml(std::shared_ptr<const ResourceLoader> resources, std::shared_ptr<VornStoreDisc> disc,
                       PhotoLibLoader loader = {}, GalleryPicker picker = {});

    OptBytes loadStorageImage(const std::string& name) override;
    OptBytes loadSystemImage(const std::string& name) override;
    bool saveStorageImage(const std::string& name, const Bytes& picture) override;
    OptBytes getPersonal(std::int32_t position) override;
    Pictures getRandomPersonal(std::int32_t count, std::int32_t size) override;
    Bytes getImageData(const Bytes& picture) override { return picture; }
    Bytes createImage(const Bytes& data, std::int32_t /*size*/) override { return data; }

    // `count` library positions, `max / count` apart in time order from a
    // uniformly drawn start; empty for a count below 1 or above the library.
    std::vector<std::int32_t> chooseIndices(std::int32_t count);

    // The library the native lookup registered, started and awaited; none
    // when there is none, it is not supported, or it did not finish
    // collecting (failed, or still at it after 30000 ms).
    static std::shared_ptr<PhotoLibInterface> loadNativePhotoLib();

private:
    std::shared_ptr<PhotoLibInterface> photoLibrary();
    bool writeVerified(const std::string& name, const Bytes& picture);

    std::shared_ptr<const ResourceLoader> resources_;
    std::shared_ptr<VornStoreDisc> disc_;
    PhotoLibLoader loader_;
    GalleryPicker picker_;
    std::mutex mutex_;
    std::shared_ptr<PhotoLibInterface> photoLib_;
};

}  // namespace vorn
