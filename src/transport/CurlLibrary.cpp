#include "transport/CurlLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace vorn {

namespace {

// The OpenSSL build of libcurl 4, whose TLS the transport reaches into.
constexpr const char* LIBRARY = "libcurl.so.4";

template <typename Function>
void resolve(void* library, const char* name, Function& into) {
    void* found = ::dlsym(library, name);
    if (found == nullptr) {
        throw std::runtime_error(std::string(LIBRARY) + " has no " + name);
    }
    into = reinterpret_cast<Function>(found);
}

}  // namespace

const CurlLibrary& CurlLibrary::get() {
    // A failed load throws, and the next call tries again.
    static const CurlLibrary loaded;
    return loaded;
}

CurlLibrary::CurlLibrary() {
    // Kept for the process: handles and their connections outlive any caller.
    void* library = ::dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = ::dlerror();
        throw std::runtime_error(std::string(LIBRARY) + " cannot be loaded: " + (reason != nullptr ? reason : ""));
    }
    resolve(library, "curl_global_init", globalInit);
    resolve(library, "curl_easy_init", easyInit);
    resolve(library, "curl_easy_cleanup", easyCleanup);
    resolve(library, "curl_easy_reset", easyReset);
    resolve(library, "curl_easy_setopt", easySetopt);
    resolve(library, "curl_easy_getinfo", easyGetinfo);
    resolve(library, "curl_easy_perform", easyPerform);
    resolve(library, "curl_easy_strerror", easyStrerror);
    resolve(library, "curl_slist_append", slistAppend);
    resolve(library, "curl_slist_free_all", slistFreeAll);
    resolve(library, "curl_url", url);
    resolve(library, "curl_url_cleanup", urlCleanup);
    resolve(library, "curl_url_set", urlSet);
    resolve(library, "curl_url_get", urlGet);
    resolve(library, "curl_free", freeMemory);
    // Once, before the first handle; later calls in the same process are counted by libcurl.
    globalInit(CURL_GLOBAL_DEFAULT);
}

}  // namespace vorn
