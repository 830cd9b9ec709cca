#pragma once

#include <functional>
#include <optional>
#include <string>

#include "vocabulary/base/Installed.h"

namespace vorn {

// Asks the user for a folder to save a file in (the desktop's folder
// chooser). `picked` runs once, on any thread: with the chosen folder, or
// with none when the user cancelled.
class FolderPicker {
public:
    using Picked = std::function<void(std::optional<std::string> folder)>;

    virtual ~FolderPicker() = default;
    virtual void pickFolder(const std::string& fileName, Picked picked) = 0;

    static Installed<FolderPicker> ref;
};

// Headless: answers every request at once with the folder it was given
// (none: the user cancels); counts the requests.
class ScriptedFolderPicker : public FolderPicker {
public:
    explicit ScriptedFolderPicker(std::optional<std::string> folder) : folder_(std::move(folder)) {}
    void pickFolder(const std::string& fileName, Picked picked) override {
        ++requests_;
        lastName_ = fileName;
        picked(folder_);
    }
    int requests() const { return requests_; }
    const std::string& lastName() const { return lastName_; }

private:
    std::optional<std::string> folder_;
    int requests_ = 0;
    std::string lastName_;
};

}  // namespace vorn
