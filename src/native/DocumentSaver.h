#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/FileSystem.h"
#include "platform/display/FolderPicker.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// Saves a file a web page handed over (a download the views cannot show):
// the user picks a folder, and the file is written there under the name the
// server suggested, made safe. The file is written whole into a temporary
// file of that folder, flushed, then given its name; a file that has the name
// already stays as it is, and the new one takes the first free name of the
// form "name (1).ext", as browsers do. A failed write leaves nothing behind.
// A cancelled picker writes nothing.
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

    // `name` with " (number)" before its extension ("report (2).pdf"); the
    // name itself for 0. A leading dot does not begin an extension.
    static std::string numberedName(std::string_view name, int number);
    // Moves the finished file `from` into the folder under `name`, or under
    // the first free numbered name, never replacing an entry; the path it
    // took, or none when no name could be taken.
    static std::optional<std::string> placeWithoutReplacing(FileSystem& files, const std::string& from,
                                                            const std::string& folder, const std::string& name);
    static constexpr int MAX_NUMBERED_NAMES = 1000;

    // Writes the data as `name` (or a free numbered name) in the folder; the
    // path, or none on failure.
    std::optional<std::string> writeInto(const std::string& folder, const std::string& name, const Bytes& data);

private:
    bool writeAll(int fd, const Bytes& data);

    std::shared_ptr<FolderPicker> picker_;
    std::shared_ptr<FileSystem> files_;
};

}  // namespace vorn
