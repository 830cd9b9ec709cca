/*
 * A one-shot result under a mutex: close() stores it and wakes the waiters, await() returns a
 * copy, at once when the close came first.
 */
#include "gui/screens/DialogTicket.h"

namespace vorn {

DialogTicket::Result DialogTicket::await() {
    std::unique_lock lock(mutex_);
    closed_.wait(lock, [this] { return result_.has_value(); });
    return *result_;
}

bool DialogTicket::isClosed() const {
    std::lock_guard lock(mutex_);
    return result_.has_value();
}

void DialogTicket::close(Result result) {
    {
        std::lock_guard lock(mutex_);
        if (result_) {
            return;
        }
        result_ = std::move(result);
    }
    closed_.notify_all();
}

}  // namespace vorn
