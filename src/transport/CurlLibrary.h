#pragma once

#include <curl/curl.h>

#include <type_traits>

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

    // The types are libcurl's own declarations.
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_reset) easyReset = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_free) freeMemory = nullptr;

    // One option through `easySetopt`, its value checked against the
    // option's kind at compile time: the checks libcurl's header puts on its
    // own call do not reach a call through a pointer, and a value of the
    // wrong width in the variable arguments is read as garbage.
    template <CURLoption Option, typename Value>
    CURLcode setOption(CURL* handle, Value value) const {
        constexpr long kind = Option / 10000 * 10000;
        if constexpr (kind == CURLOPTTYPE_LONG) {
            static_assert(std::is_same_v<Value, long>, "this option takes a long");
        } else if constexpr (kind == CURLOPTTYPE_OFF_T) {
            static_assert(std::is_same_v<Value, curl_off_t>, "this option takes a curl_off_t");
        } else if constexpr (kind == CURLOPTTYPE_FUNCTIONPOINT) {
            static_assert(std::is_pointer_v<Value> && std::is_function_v<std::remove_pointer_t<Value>>,
                          "this option takes a function");
            if constexpr (Option == CURLOPT_WRITEFUNCTION || Option == CURLOPT_HEADERFUNCTION) {
                static_assert(std::is_same_v<Value, curl_write_callback>, "not a write callback");
            } else if constexpr (Option == CURLOPT_XFERINFOFUNCTION) {
                static_assert(std::is_same_v<Value, curl_xferinfo_callback>, "not a progress callback");
            } else if constexpr (Option == CURLOPT_SSL_CTX_FUNCTION) {
                static_assert(std::is_same_v<Value, curl_ssl_ctx_callback>, "not a TLS context callback");
            }
        } else {
            static_assert(kind == CURLOPTTYPE_OBJECTPOINT, "an option of a kind not used here");
            static_assert(std::is_pointer_v<Value> || std::is_null_pointer_v<Value>, "this option takes a pointer");
        }
        return easySetopt(handle, Option, value);
    }

private:
    CurlLibrary();
};

}  // namespace vorn
