/*
 * Serves keyboard pictures from three places: bundled resources, the storage disc and the device's
 * photo library. Lookups answer with none when a source, a name or a picture is missing. The photo
 * library is opened on first need through loader_, kept in photoLib_ under mutex_ and shared by
 * the personal picture methods; getRandomPersonal asks chooseIndices which photos to take and
 * converts each to PNG. Saving a picture, opening the library and running the gallery picker go
 * through blocking, so they can be started on the dispatch thread.
 */
#include "localfactor/boards/ImageProcessorHtml.h"

#include <algorithm>

#include "crypto/VornCryptoServices.h"
#include "env/VornStoreDisc.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/log/Log.h"
#include "platform/display/Display.h"
#include "platform/interfaces/NativeLookup.h"
#include "platform/interfaces/PhotoLibInterface.h"
#include "platform/pictures/PictureConverter.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {

namespace {

constexpr std::string_view TAG = "ImageProcessorHtml";

// Runs the work off the dispatch thread when called on it, keeping the
// dispatch thread serving events meanwhile.
template <class Result, class Work>
Result blocking(Work work) {
    // Without a display, or on another thread, the work runs right here. Result must be
    // default-constructible, because the lambda fills it in while the dispatch thread waits.
    const auto display = Display::ref.get();
    if (display && display->isEdt()) {
        Result result{};
        display->invokeAndBlock([&] { result = work(); });
        return result;
    }
    return work();
}

// Names become file or resource paths, so a name has to stay a single path element. The two dots
// are looked for anywhere in the text: a..b is refused too, while a.b passes.
bool isSafeName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string listText(const std::vector<std::int32_t>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i ? ", " : "") + std::to_string(values[i]);
    }
    return text + "]";
}

}  // namespace

// The timestamp is read once here, so sorting compares fixed values and does not ask the library
// again.
ImageProcessorHtml::DateIndex::DateIndex(PhotoLibInterface& library, std::int32_t index)
    : date_(library.getTimestamp(index)), index_(index) {}

// Compares instead of subtracting, since a 64-bit difference cut to 32 bits could change its sign.
std::int32_t ImageProcessorHtml::DateIndex::compareTo(const DateIndex& other) const {
    if (date_ > other.date_) {
        return 1;
    }
    return date_ < other.date_ ? -1 : 0;
}

// An empty loader is replaced by the native one, so loader_ can be called without a test; picker_
// may stay empty, and getPersonal tests it.
ImageProcessorHtml::ImageProcessorHtml(std::shared_ptr<const ResourceLoader> resources,
                                       std::shared_ptr<VornStoreDisc> disc, PhotoLibLoader loader,
                                       GalleryPicker picker)
    : resources_(std::move(resources)),
      disc_(std::move(disc)),
      loader_(loader ? std::move(loader) : PhotoLibLoader(&ImageProcessorHtml::loadNativePhotoLib)),
      picker_(std::move(picker)) {}

OptBytes ImageProcessorHtml::loadStorageImage(const std::string& name) {
    if (!isSafeName(name) || !disc_ || !disc_->ExistsFile(name)) {
        return std::nullopt;
    }
    return disc_->readFile(name);
}

OptBytes ImageProcessorHtml::loadSystemImage(const std::string& name) {
    if (!resources_ || !isSafeName(name)) {
        return std::nullopt;
    }
    const auto text = resources_->read(SYSTEM_IMAGE_FOLDER + name);
    if (!text) {
        Log::d(TAG, "No system image " + name);
        return std::nullopt;
    }
    return Bytes(text->begin(), text->end());
}

// A failed write, a failed read and a mismatch each use up one of the two attempts. Needs disc_,
// which saveStorageImage has checked.
bool ImageProcessorHtml::writeVerified(const std::string& name, const Bytes& picture) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (disc_->writeFile(name, picture) == 1) {
            const auto back = disc_->readFile(name);
            if (back && *back == picture) {
                return true;
            }
        }
    }
    return false;
}

bool ImageProcessorHtml::saveStorageImage(const std::string& name, const Bytes& picture) {
    if (!isSafeName(name) || !disc_) {
        return false;
    }
    return blocking<bool>([&] { return writeVerified(name, picture); });
}

std::shared_ptr<PhotoLibInterface> ImageProcessorHtml::loadNativePhotoLib() {
    const auto library = NativeLookup::create<PhotoLibInterface>(PhotoLibInterface::NAME);
    Log::d(TAG, std::string("Is null? ") + (library ? "false" : "true"));
    if (!library || !library->isSupported()) {
        return nullptr;
    }
    Log::d(TAG, "Starting on status: " + std::to_string(library->getStatus()));
    library->start();
    // Any status other than 0 ends the wait, and so does the timeout, so the status is read again
    // afterwards to decide.
    CoreUtils::waitFor(LIBRARY_POLL_MS, LIBRARY_TIMEOUT_MS, [&] { return library->getStatus() != 0; });
    const std::int32_t status = library->getStatus();
    Log::d(TAG, "After status: " + std::to_string(status) + " count: " + std::to_string(library->getCount()));
    // Only a library that finished collecting is read.
    return status == 1 ? library : nullptr;
}

// The lock is not held while loader_ runs, since the native one may wait for up to 30 seconds. Two
// threads may therefore both load; the first to return with a library sets photoLib_, and the
// other is given that one too.
std::shared_ptr<PhotoLibInterface> ImageProcessorHtml::photoLibrary() {
    {
        std::lock_guard lock(mutex_);
        if (photoLib_) {
            return photoLib_;
        }
    }
    // An absent library is asked for again next time.
    auto library = blocking<std::shared_ptr<PhotoLibInterface>>([&] { return loader_(); });
    std::lock_guard lock(mutex_);
    if (!photoLib_) {
        photoLib_ = std::move(library);
    }
    return photoLib_;
}

OptBytes ImageProcessorHtml::getPersonal(std::int32_t position) {
    if (picker_) {
        return blocking<OptBytes>([&] { return picker_(position); });
    }
    const auto library = photoLibrary();
    return library ? library->getImageData(position) : std::nullopt;
}

std::vector<std::int32_t> ImageProcessorHtml::chooseIndices(std::int32_t count) {
    const auto library = photoLibrary();
    if (!library || count < 1) {
        return {};
    }
    const std::int32_t max = library->getCount();
    if (count > max) {
        return {};
    }
    // With max 10 and count 3, skip is 3 and range is 10 - 2 * 3 = 4, so start is 0 to 3. The last
    // position is at most 3 + 6 = 9, which keeps the positions distinct and inside the library.
    const std::int32_t skip = max / count;
    const std::int64_t range = std::int64_t{max} - std::int64_t{count - 1} * skip;
    const auto start = static_cast<std::int32_t>(VornCryptoServices::uniformBelow(static_cast<std::uint64_t>(range)));
    Log::d(TAG, "max: " + std::to_string(max) + " skip: " + std::to_string(skip) + " start: " + std::to_string(start));
    std::vector<DateIndex> entries;
    entries.reserve(static_cast<std::size_t>(max));
    for (std::int32_t i = 0; i < max; ++i) {
        entries.emplace_back(*library, i);
    }
    // Photos taken at the same time keep their library order. The positions below count along this
    // sorted list, and getIndex turns them back into library positions.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DateIndex& a, const DateIndex& b) { return a.compareTo(b) < 0; });
    std::vector<std::int32_t> indices;
    indices.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t position = (std::int64_t{start} + std::int64_t{skip} * i) % max;
        indices.push_back(entries[static_cast<std::size_t>(position)].getIndex());
    }
    Log::d(TAG, "Indices: " + listText(indices));
    return indices;
}

ImageProcessor::Pictures ImageProcessorHtml::getRandomPersonal(std::int32_t count, std::int32_t size) {
    const auto library = photoLibrary();
    if (!library || count < 1 || library->getCount() < count) {
        return std::nullopt;
    }
    const auto indices = chooseIndices(count);
    // chooseIndices reads the library's count anew and returns an empty list when it no longer
    // suffices, so the size is checked before a photo is read.
    if (indices.size() != static_cast<std::size_t>(count)) {
        return std::nullopt;
    }
    Log::d(TAG, "Chosen indices: " + listText(indices));
    std::vector<OptBytes> pictures;
    pictures.reserve(indices.size());
    for (const std::int32_t index : indices) {
        const auto photo = library->getImageData(index);
        pictures.push_back(photo ? PictureConverter::toPng(*photo, size, size) : std::nullopt);
    }
    return pictures;
}

}  // namespace vorn
