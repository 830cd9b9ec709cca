#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// One open blocking dialog and its own answer. The interface closes it once:
// with the answer recorded for it (a tap), or as cancelled (a close from
// outside, or another dialog taking the screen), which answers 0, no text and
// no bytes. The waiting thread reads only its own ticket, so two dialogs can
// never hand each other their answers.
class DialogTicket {
public:
    struct Result {
        std::int32_t answer = 0;
        std::optional<std::string> answerStr;
        OptBytes byteResponse;
        std::int32_t byteResponseCount = 0;
        bool cancelled = true;
    };

    // Blocks until the dialog is closed; then its result.
    Result await();
    bool isClosed() const;
    // The first close wins; later ones change nothing.
    void close(Result result);

private:
    mutable std::mutex mutex_;
    std::condition_variable closed_;
    std::optional<Result> result_;
};

}  // namespace vorn
