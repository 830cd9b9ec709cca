#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// One picture picked from the device's gallery for a personal picture
// keyboard, as a size x size PNG. `run` opens the gallery on the dispatch
// thread and waits, never there: on the dispatch thread it moves the wait to
// invoke-and-block's worker. The wait ends when the gallery answers: with a
// picture, or at once with none when the user chose nothing.
class LoadPictureAction {
public:
    static constexpr const char* TAG = "LoadPictureAction";
    // The longest wait for the gallery's answer.
    static constexpr std::chrono::milliseconds TIMEOUT{300000};

    explicit LoadPictureAction(std::int32_t size) : size_(size) {}

    void run();
    OptBytes getImage() const;
    std::int32_t getSize() const { return size_; }

    // The picture file at the path ("file:" and "file://" stripped) as a
    // size x size PNG; none (logged) when it cannot be read.
    static OptBytes loadFileSystemImage(const std::string& path, std::int32_t size);

private:
    // Shared with the gallery's answer, which may come after the wait.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool answered = false;
        OptBytes image;
    };

    void waitForAnswer();

    const std::int32_t size_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vorn
