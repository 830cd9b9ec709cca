#pragma once

#include <curl/curl.h>

namespace vorn {

// libcurl, loaded on first use rather than with the program: loading it and
// what it brings (its TLS, LDAP, SSH and RTMP libraries) is work before the
// desktop program's first screen that no start needs, where the first
// exchange can wait for it (on the thread that makes it).
class CurlLibrary {
public:
    // The library, loaded once; throws std::runtime_error when it or one of
    // its functions is missing.
    static const CurlLibrary& get();

    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL* handle) = nullptr;
    void (*easyReset)(CURL* handle) = nullptr;
    CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* handle) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
    curl_slist* (*slistAppend)(curl_slist* list, const char* text) = nullptr;
    void (*slistFreeAll)(curl_slist* list) = nullptr;
    CURLU* (*url)() = nullptr;
    void (*urlCleanup)(CURLU* url) = nullptr;
    CURLUcode (*urlSet)(CURLU* url, CURLUPart part, const char* content, unsigned int flags) = nullptr;
    CURLUcode (*urlGet)(const CURLU* url, CURLUPart part, char** content, unsigned int flags) = nullptr;
    void (*freeMemory)(void* pointer) = nullptr;

private:
    CurlLibrary();
};

}  // namespace vorn
