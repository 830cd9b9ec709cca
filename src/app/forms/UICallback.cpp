#include "app/forms/UICallback.h"

#include "foundation/log/Log.h"
#include "platform/display/Display.h"

namespace vorn {

void UICallback::active() {}

void UICallback::exceptionCaught(const std::exception& error) {
    active();
    Log::e("UICallback", error.what(), error);
}

void UICallback::display(std::function<void()> task) {
    active();
    callSerially(std::move(task));
}

void UICallback::callSerially(std::function<void()> task) {
    auto wrapped = [this, task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& error) {
            exceptionCaught(error);
        }
    };
    if (auto display = Display::ref.get()) {
        display->callSerially(std::move(wrapped));
    } else {
        wrapped();
    }
}

}  // namespace vorn
