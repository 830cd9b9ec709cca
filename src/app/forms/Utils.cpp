/*
 * Hands work to the dispatch thread or to a new thread through the installed display, and polls
 * that display for its current form. Display::ref is read anew on each use, so a display installed
 * or removed between two calls takes effect at once.
 */
#include "app/forms/Utils.h"

#include "platform/display/Display.h"
#include "platform/display/Form.h"
#include "platform/display/PeerComponent.h"

namespace vorn {

bool Utils::isEmulator() {
    auto display = Display::ref.get();
    return display && !display->hasCodeScanner();
}

bool Utils::waitForForm(const std::optional<std::string>& name) { return waitForForm(name, 5000); }

bool Utils::waitForForm(const std::optional<std::string>& name, std::int64_t timeout) {
    // A form without a name matches an empty optional, as both sides are compared as optionals.
    return waitFor(10, timeout, [&name] {
        auto display = Display::ref.get();
        std::shared_ptr<Form> current = display ? display->getCurrent() : nullptr;
        if (!current) {
            return false;
        }
        return display->getCurrentFormName() == name;
    });
}

void Utils::callSerially(std::int32_t passes, std::function<void()> runnable) {
    auto display = Display::ref.get();
    if (!display) {
        runnable();
        return;
    }
    if (passes <= 0) {
        if (display->isEdt()) {
            runnable();
        } else {
            display->callSerially(std::move(runnable));
        }
        return;
    }
    // With 2 passes the queue runs callSerially(1), which queues callSerially(0), which runs the
    // work there. `mutable` lets each pass move the runnable on instead of copying it.
    display->callSerially([passes, runnable = std::move(runnable)]() mutable { callSerially(passes - 1, std::move(runnable)); });
}

void Utils::call(std::function<void()> runnable) {
    if (auto display = Display::ref.get()) {
        display->startThread("Utils.call", std::move(runnable));
        return;
    }
    runnable();
}

std::int64_t Utils::getNativePeer(const std::shared_ptr<Component>& peer) {
    if (auto native = std::dynamic_pointer_cast<PeerComponent>(peer)) {
        return native->getNativePeer();
    }
    return 0;
}

}  // namespace vorn
