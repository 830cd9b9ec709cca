/*
 * Holds at most one launch URL under a mutex until it is taken, replaced or cleared. Wiping and
 * notifying happen after the lock is released.
 */
#include "app/launch/LaunchUrlKeeper.h"

#include "foundation/text/UriHelper.h"
#include "platform/display/Display.h"

namespace vorn {

bool LaunchUrlKeeper::keep(std::string_view url) {
    if (!UriHelper::isUriValid(url)) {
        return false;
    }
    auto kept = std::make_shared<SecretText>(url);
    Text replaced;
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        replaced = std::move(url_);
        url_ = std::move(kept);
        // Copied under the lock and called outside it, so the listener may call take() without
        // blocking on the mutex.
        listener = listener_;
    }
    if (replaced) {
        replaced->wipe();  // never started
    }
    if (listener) {
        if (auto display = Display::ref.get()) {
            display->callSerially(listener);
        } else {
            listener();
        }
    }
    return true;
}

LaunchUrlKeeper::Text LaunchUrlKeeper::take() {
    std::lock_guard lock(mutex_);
    // A moved-from shared pointer is null, so a second take() gets nothing.
    return std::move(url_);
}

std::shared_ptr<const SecretText> LaunchUrlKeeper::peek() const {
    std::lock_guard lock(mutex_);
    // The buffer is shared, so a later keep() or clear() also wipes what this caller holds.
    return url_;
}

bool LaunchUrlKeeper::holdsUrl() const {
    std::lock_guard lock(mutex_);
    return url_ != nullptr;
}

void LaunchUrlKeeper::clear() {
    Text dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = std::move(url_);
    }
    if (dropped) {
        dropped->wipe();
    }
}

void LaunchUrlKeeper::setListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

}  // namespace vorn
