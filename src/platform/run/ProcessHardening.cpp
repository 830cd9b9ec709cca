#include "platform/run/ProcessHardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

namespace vorn {

bool ProcessHardening::forbidCoreDumps() {
#ifndef NDEBUG
    const char* allow = std::getenv(ALLOW_CORE_DUMPS);
    if (allow != nullptr && std::strcmp(allow, "1") == 0) {
        return true;
    }
#endif
    // The limit first: it is inherited, so a helper the program starts
    // (which is dumpable again after exec) writes no core file either.
    const struct rlimit none {};
    if (::setrlimit(RLIMIT_CORE, &none) != 0) {
        return false;
    }
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace vorn
