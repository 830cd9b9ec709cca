#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/ModalDialog.h"

namespace vorn {

// Headless dialogs: each one shown is recorded with the thread that showed it
// and closed with OK at once, or, while holding, only once `release` is called.
class RecordingModalDialog : public ModalDialog {
public:
    struct Shown {
        std::string title;
        std::string body;
        std::string okLabel;
        std::optional<std::string> cancelLabel;
        std::thread::id thread;
    };

    bool show(std::string_view title, std::string_view body, std::string_view okLabel,
              std::optional<std::string_view> cancelLabel) override;

    std::vector<Shown> shown() const;
    // Holding: every dialog stays open until `release` closes it.
    void hold();
    void release();
    // Waits until at least `count` dialogs have been shown.
    void waitUntilShown(std::size_t count);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Shown> shown_;
    bool holding_ = false;
};

}  // namespace vorn
