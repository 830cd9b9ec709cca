#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/FolderPicker.h"
#include "vocabulary/Bytes.h"

namespace vorn {

// Saves a file a web page handed over (a download the views cannot show):
// the user picks a folder, and the file is written there under the name the
// server suggested, made safe. The file is written whole into a temporary
// file of that folder, flushed, then renamed over any file of the same name,
// so a failed write leaves the older file as it was. A cancelled picker
// writes nothing.
class DocumentSaver {
public:
    static constexpr std::string_view FALLBACK_NAME = "download";
    // With the saved file's path, or none when nothing was written.
    using Done = std::function<void(std::optional<std::string> path)>;

    explicit DocumentSaver(std::shared_ptr<FolderPicker> picker,
                           std::shared_ptr<FileSystem> files = FileSystem::posix());

    // Asks for the folder; `done` runs once the file is written or dropped.
    void save(const std::string& suggestedName, Bytes data, Done done = {});
    // A finished download: without data (the fetch failed) no folder is
    // asked for and nothing is written.
    void saveDownload(const std::string& suggestedName, OptBytes data, Done done = {});

    // The last path segment of the suggestion; an empty name, "." or "..",
    // or one holding a backslash or a control character, is FALLBACK_NAME.
    static std::string safeName(std::string_view suggested);

    // Writes the data as `name` in the folder; the path, or none on failure.
    std::optional<std::string> writeInto(const std::string& folder, const std::string& name, const Bytes& data);

private:
    bool writeAll(int fd, const Bytes& data);

    std::shared_ptr<FolderPicker> picker_;
    std::shared_ptr<FileSystem> files_;
};

}  // namespace vorn
