/*
 * Keeps the namespace in one static string behind a mutex; get returns a copy made under the lock,
 * which a later set cannot change.
 */
#include "transport/ServiceNamespace.h"

#include <mutex>

namespace vorn {

namespace {
std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}
std::string& value() {
    static std::string uri(ServiceNamespace::DEFAULT);
    return uri;
}
}  // namespace

std::string ServiceNamespace::get() {
    std::lock_guard guard(lock());
    return value();
}

void ServiceNamespace::set(std::string uri) {
    std::lock_guard guard(lock());
    value() = std::move(uri);
}

}  // namespace vorn
