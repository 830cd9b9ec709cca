#include "platform/interfaces/DirectoryPhotoLib.h"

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

// Whole milliseconds since 1970, rounded toward the earlier one.
std::int64_t millisOf(std::filesystem::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::floor<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

bool isHidden(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

}  // namespace

DirectoryPhotoLib::DirectoryPhotoLib(std::filesystem::path directory, Runner runner)
    : directory_(std::move(directory)), runner_(std::move(runner)) {}

bool DirectoryPhotoLib::isSupported() {
    std::error_code error;
    return std::filesystem::is_directory(directory_, error);
}

void DirectoryPhotoLib::start() {
    {
        std::lock_guard lock(mutex_);
        if (started_) {
            return;
        }
        started_ = true;
        if (!runner_ && !worker_) {
            worker_ = std::make_unique<BackgroundQueue>([this](std::exception_ptr) { finish(-1, {}); });
        }
    }
    if (runner_) {
        runner_([this] { collect(); });
    } else {
        worker_->schedule([this] { collect(); });
    }
}

void DirectoryPhotoLib::collect() {
    std::vector<std::filesystem::path> folders{directory_};
    std::error_code error;
    std::filesystem::directory_iterator top(directory_, error);
    if (error) {
        finish(-1, {});
        return;
    }
    for (std::filesystem::directory_iterator it = top, end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (!isHidden(it->path()) && it->is_directory(entryError) && !entryError && !it->is_symlink(entryError)) {
            folders.push_back(it->path());
        }
    }
    std::vector<Photo> photos;
    for (const auto& folder : folders) {
        std::error_code listError;
        for (std::filesystem::directory_iterator it(folder, listError), end; !listError && it != end;
             it.increment(listError)) {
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
    }
    std::sort(photos.begin(), photos.end(), [](const Photo& a, const Photo& b) { return a.path < b.path; });
    finish(1, std::move(photos));
}

void DirectoryPhotoLib::finish(std::int32_t status, std::vector<Photo> photos) {
    std::lock_guard lock(mutex_);
    if (status_ != 0) {
        return;  // the outcome is given once
    }
    photos_ = std::move(photos);
    status_ = status;
}

std::int32_t DirectoryPhotoLib::getStatus() {
    std::lock_guard lock(mutex_);
    return status_;
}

std::int32_t DirectoryPhotoLib::getCount() {
    std::lock_guard lock(mutex_);
    return status_ == 1 ? static_cast<std::int32_t>(photos_.size()) : 0;
}

const DirectoryPhotoLib::Photo* DirectoryPhotoLib::at(std::int32_t position) const {
    if (status_ != 1 || position < 0 || static_cast<std::size_t>(position) >= photos_.size()) {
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
