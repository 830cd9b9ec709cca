#include "platform/DirectoryPhotoLib.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vorn {

namespace {

bool isPictureName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

std::int64_t millisOf(std::filesystem::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

}  // namespace

bool DirectoryPhotoLib::isSupported() {
    std::error_code error;
    return std::filesystem::is_directory(directory_, error);
}

void DirectoryPhotoLib::start() {
    std::vector<Photo> photos;
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory_, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || entryError || !isPictureName(it->path())) {
            continue;
        }
        const auto time = it->last_write_time(entryError);
        if (entryError) {
            continue;
        }
        photos.push_back(Photo{it->path(), millisOf(time)});
    }
    std::sort(photos.begin(), photos.end(), [](const Photo& a, const Photo& b) { return a.path < b.path; });
    std::lock_guard lock(mutex_);
    photos_ = std::move(photos);
    started_ = true;
}

std::int32_t DirectoryPhotoLib::getStatus() {
    std::lock_guard lock(mutex_);
    return started_ ? 1 : 0;
}

std::int32_t DirectoryPhotoLib::getCount() {
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(photos_.size());
}

const DirectoryPhotoLib::Photo* DirectoryPhotoLib::at(std::int32_t position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= photos_.size()) {
        return nullptr;
    }
    return &photos_[static_cast<std::size_t>(position)];
}

OptBytes DirectoryPhotoLib::getImageData(std::int32_t position) {
    std::filesystem::path path;
    {
        std::lock_guard lock(mutex_);
        const Photo* photo = at(position);
        if (photo == nullptr) {
            return std::nullopt;
        }
        path = photo->path;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > MAX_FILE_BYTES) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() > MAX_FILE_BYTES) {
        return std::nullopt;
    }
    return bytes;
}

std::int64_t DirectoryPhotoLib::getTimestamp(std::int32_t position) {
    std::lock_guard lock(mutex_);
    const Photo* photo = at(position);
    return photo == nullptr ? 0 : photo->timestamp;
}

}  // namespace vorn
