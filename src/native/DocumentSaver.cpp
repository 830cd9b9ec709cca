/*
 * Turns a suggested name and a block of bytes into a finished file in a folder the user picks. The
 * download entry point drops fetches without data and hands the rest to save, which cleans the
 * name, asks the picker and calls writeInto from its answer. There the data goes to a hidden
 * temporary file first, and placeWithoutReplacing gives it its visible name. Causes of failure
 * travel in errno, so it has to be read before another call can change it.
 */
#include "native/DocumentSaver.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "foundation/log/Log.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "DocumentSaver";

std::string errorText(int error) { return std::strerror(error); }

std::string joined(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

}  // namespace

DocumentSaver::DocumentSaver(std::shared_ptr<FolderPicker> picker, std::shared_ptr<FileSystem> files)
    : picker_(std::move(picker)), files_(files ? std::move(files) : FileSystem::posix()) {}

// Cutting at the last slash keeps the result a single path segment: "a/b.pdf" gives "b.pdf", while
// "a/" leaves an empty base and so the fallback.
std::string DocumentSaver::safeName(std::string_view suggested) {
    const auto slash = suggested.find_last_of('/');
    const std::string_view base = slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") {
        return std::string(FALLBACK_NAME);
    }
    for (const char c : base) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            return std::string(FALLBACK_NAME);
        }
    }
    return std::string(base);
}

void DocumentSaver::save(const std::string& suggestedName, Bytes data, Done done) {
    const std::string name = safeName(suggestedName);
    if (!picker_) {
        Log::e(TAG, "No folder picker");
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    // Copying the callback copies a pointer, not the whole file. The callback also uses this
    // object, which therefore has to live until the picker answers.
    auto shared = std::make_shared<Bytes>(std::move(data));
    picker_->pickFolder(name, [this, name, shared, done](std::optional<std::string> folder) {
        std::optional<std::string> saved;
        if (folder) {
            Log::d(TAG, "didPickDocumentAtURL, " + *folder);
            saved = writeInto(*folder, name, *shared);
        } else {
            Log::d(TAG, "Folder picker cancelled");
        }
        if (done) {
            done(saved);
        }
    });
}

void DocumentSaver::saveDownload(const std::string& suggestedName, OptBytes data, Done done) {
    if (!data) {
        Log::e(TAG, "Download Error: no data");
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    save(suggestedName, std::move(*data), std::move(done));
}

std::string DocumentSaver::numberedName(std::string_view name, int number) {
    if (number == 0) {
        return std::string(name);
    }
    const auto dot = name.find_last_of('.');
    // The last dot decides: "a.tar.gz" with 1 becomes "a.tar (1).gz", and ".profile" becomes
    // ".profile (1)".
    const std::size_t split = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    return std::string(name.substr(0, split)) + " (" + std::to_string(number) + ")" + std::string(name.substr(split));
}

std::optional<std::string> DocumentSaver::placeWithoutReplacing(FileSystem& files, const std::string& from,
                                                                const std::string& folder, const std::string& name) {
    for (int number = 0; number <= MAX_NUMBERED_NAMES; ++number) {
        const std::string target = joined(folder, numberedName(name, number));
        // The rename itself reports a taken name, so there is no gap between a check and the move
        // in which another program could create the target.
        if (files.renameNoReplace(from, target) == 0) {
            return target;
        }
        // Another number helps only against a taken name. Other errors end the search with errno
        // left for the caller.
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    // Reached after 1001 taken names, the plain one and 1 to 1000.
    errno = EEXIST;
    return std::nullopt;
}

bool DocumentSaver::writeAll(int fd, const Bytes& data) {
    std::size_t written = 0;
    while (written < data.size()) {
        // A write may take only part of the data, so each round goes on at the count reached. A
        // return of 0 ends in failure, since repeating it might never finish.
        const ssize_t n = files_->write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> DocumentSaver::writeInto(const std::string& folder, const std::string& name,
                                                    const Bytes& data) {
    // The process id separates processes and the counter separates saves within one. Should a name
    // exist all the same, O_EXCL makes the open fail with EEXIST and the next number is tried, 16
    // attempts at most.
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = joined(folder, "." + name + "." + std::to_string(::getpid()) + "." +
                                       std::to_string(counter.fetch_add(1)) + ".part");
        fd = files_->open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        Log::e(TAG, "Error " + errorText(errno));
        return std::nullopt;
    }
    bool ok = writeAll(fd, data);
    // A write that returns 0 need not set errno, so EIO stands in when there is no code.
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    if (ok && files_->fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    // The descriptor is closed in either case, but its error counts only if nothing failed before,
    // so the log names the first cause.
    if (files_->close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    std::optional<std::string> target;
    // The visible name comes last, after flush and close, so it never points at half-written data.
    if (ok && !(target = placeWithoutReplacing(*files_, temporary, folder, name))) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        // The cause was copied into error beforehand, because the unlink may change errno.
        files_->unlink(temporary);
        Log::e(TAG, "Error " + errorText(error));
        return std::nullopt;
    }
    // Flushing the folder makes the new name durable as well. The file is already in place, so a
    // failure here does not change the result.
    const int dir = files_->open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir >= 0) {
        files_->fsync(dir);
        files_->close(dir);
    }
    Log::d(TAG, "File is saved to " + *target);
    return target;
}

}  // namespace vorn
