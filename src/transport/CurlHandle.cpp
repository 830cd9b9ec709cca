#include "transport/CurlHandle.h"

#include <mutex>
#include <utility>

namespace vorn {

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlHandle::CurlHandle() {
    globalInit();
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
