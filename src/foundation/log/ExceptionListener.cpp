/*
 * Hands each reported error to the one listener held in a process-wide slot. The slot is filled
 * with the base listener on first use, so a report made before anything is installed still has a
 * receiver.
 */
#include "foundation/log/ExceptionListener.h"

#include "vocabulary/base/Installed.h"

namespace vorn {
namespace {

Installed<IExceptionListener>& holder() {
    static Installed<IExceptionListener> listener;
    // This initialiser runs once, before any caller gets the slot, so the default cannot overwrite
    // a listener set later.
    static const bool installedOnce = [] {
        listener.set(std::make_shared<IExceptionListener>());
        return true;
    }();
    (void)installedOnce;
    return listener;
}

}  // namespace

void ExceptionListener::setImpl(std::shared_ptr<IExceptionListener> listener) {
    // The report methods call through `installed()` without a null test, so an empty pointer must
    // not reach the slot.
    if (!listener) {
        listener = std::make_shared<IExceptionListener>();
    }
    holder().set(std::move(listener));
}

std::shared_ptr<IExceptionListener> ExceptionListener::installed() { return holder().get(); }

void ExceptionListener::catchProcessException(const std::exception& error) { catchProcessException(&error); }

void ExceptionListener::catchProcessException(const std::exception* error) {
    installed()->catchProcessException(error);
}

void ExceptionListener::catchGeneralException(const std::exception& error) { catchGeneralException(&error); }

void ExceptionListener::catchGeneralException(const std::exception* error) {
    installed()->catchGeneralException(error);
}

}  // namespace vorn
