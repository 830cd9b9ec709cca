#include "transport/CurlHandle.h"

#include <stdexcept>
#include <utility>

#include "transport/CurlLibrary.h"

namespace vorn {

CurlHandle::CurlHandle() {
    try {
        handle_ = CurlLibrary::get().easyInit();
    } catch (const std::runtime_error&) {
        handle_ = nullptr;  // no libcurl: no handle
    }
}

CurlHandle::~CurlHandle() {
    if (handle_ != nullptr) {
        CurlLibrary::get().easyCleanup(handle_);
    }
}

CurlHandle::CurlHandle(CurlHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

CurlHandle& CurlHandle::operator=(CurlHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            CurlLibrary::get().easyCleanup(handle_);
        }
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

}  // namespace vorn
