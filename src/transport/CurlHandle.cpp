#include "transport/CurlHandle.h"

#include <utility>

namespace vorn {

namespace {

// Once, before the first handle, whichever thread makes it.
void initialiseLibcurl() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    static_cast<void>(initialised);
}

}  // namespace

CurlHandle::CurlHandle() {
    initialiseLibcurl();
    handle_ = curl_easy_init();
}

CurlHandle::~CurlHandle() {
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
    }
}

CurlHandle::CurlHandle(CurlHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

CurlHandle& CurlHandle::operator=(CurlHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            curl_easy_cleanup(handle_);
        }
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

}  // namespace vorn
