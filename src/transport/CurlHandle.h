#pragma once

#include <curl/curl.h>

namespace vorn {

// One libcurl easy handle, owned. Move-only; the handle keeps its connection
// to the last server open, so a handle used again for the same origin reuses
// it. A handle serves one exchange at a time.
class CurlHandle {
public:
    // A fresh handle; empty (false) when libcurl cannot make one.
    CurlHandle();
    ~CurlHandle();
    CurlHandle(CurlHandle&& other) noexcept;
    CurlHandle& operator=(CurlHandle&& other) noexcept;
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    CURL* get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

private:
    CURL* handle_ = nullptr;
};

}  // namespace vorn
