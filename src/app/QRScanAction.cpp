/*
 * Holds one process-wide scanner factory behind a mutex; getFactory returns a copy, so callers
 * invoke it without the lock.
 */
#include "app/QRScanAction.h"

#include <mutex>

namespace vorn {
namespace {
std::mutex factoryMutex;
QRScanAction::Factory installed;
}  // namespace

QRScanAction::Factory QRScanAction::getFactory() {
    std::lock_guard lock(factoryMutex);
    return installed;
}

void QRScanAction::setFactory(Factory factory) {
    std::lock_guard lock(factoryMutex);
    installed = std::move(factory);
}

}  // namespace vorn
