#include "app/launch/LaunchUrlKeeper.h"

#include "foundation/text/UriHelper.h"
#include "platform/display/Display.h"

namespace vorn {

bool LaunchUrlKeeper::keep(const std::string& url) {
    if (!UriHelper::isUriValid(url)) {
        return false;
    }
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        url_ = url;
        listener = listener_;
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

std::optional<std::string> LaunchUrlKeeper::take() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> url = std::move(url_);
    url_.reset();
    return url;
}

std::optional<std::string> LaunchUrlKeeper::peek() const {
    std::lock_guard lock(mutex_);
    return url_;
}

bool LaunchUrlKeeper::holdsUrl() const {
    std::lock_guard lock(mutex_);
    return url_.has_value();
}

void LaunchUrlKeeper::clear() {
    std::lock_guard lock(mutex_);
    url_.reset();
}

void LaunchUrlKeeper::setListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

}  // namespace vorn
