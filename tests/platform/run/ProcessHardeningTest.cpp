#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/run/ProcessHardening.h"

namespace vorn {
namespace {

// What a child process sees after the call; the test process itself stays as it was.
struct Seen {
    bool called = false;
    bool refused = false;
    bool dumpable = true;
    bool softZero = false;
    bool hardZero = false;
    bool limitRaised = false;  // the child held a core limit above 0 before the call
};

// In a child: the variable as given, a core limit above 0 where the hard
// limit allows it, then the call.
Seen inChild(const std::optional<std::string>& allow) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (allow) {
            ::setenv(ProcessHardening::ALLOW_CORE_DUMPS, allow->c_str(), 1);
        } else {
            ::unsetenv(ProcessHardening::ALLOW_CORE_DUMPS);
        }
        struct rlimit limit {};
        ::getrlimit(RLIMIT_CORE, &limit);
        if (limit.rlim_max == 0) {
            // Raising a hard limit of 0 takes the right to; without it the
            // call would have nothing to lower and proves nothing.
            limit.rlim_max = 1 << 20;
        }
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? 1 << 20 : limit.rlim_max;
        ::setrlimit(RLIMIT_CORE, &limit);
        ::getrlimit(RLIMIT_CORE, &limit);
        const bool raised = limit.rlim_cur != 0 && limit.rlim_max != 0;
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        const bool ok = ProcessHardening::forbidCoreDumps();
        ::getrlimit(RLIMIT_CORE, &limit);
        const int dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        ::_exit((ok ? 0 : 1) | (dumpable != 0 ? 2 : 0) | (limit.rlim_cur == 0 ? 4 : 0) |
                (limit.rlim_max == 0 ? 8 : 0) | (raised ? 0 : 16));
    }
    Seen seen;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return seen;
    }
    const int bits = WEXITSTATUS(status);
    seen.called = true;
    seen.refused = (bits & 1) != 0;
    seen.dumpable = (bits & 2) != 0;
    seen.softZero = (bits & 4) != 0;
    seen.hardZero = (bits & 8) != 0;
    seen.limitRaised = (bits & 16) == 0;
    return seen;
}

TEST(ProcessHardening, TheProcessIsNotDumpableAndItsCoreLimitIsZeroForGood) {
    struct Row {
        const char* name;
        std::optional<std::string> allow;
        bool hardened;
    };
#ifdef NDEBUG
    const bool debugAllows = false;
#else
    const bool debugAllows = true;
#endif
    const Row rows[] = {
        {"no variable", std::nullopt, true},
        {"the debug exception", "1", !debugAllows},
        {"another value", "yes", true},
        {"zero", "0", true},
        {"empty", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Seen seen = inChild(row.allow);
        ASSERT_TRUE(seen.called);
        EXPECT_FALSE(seen.refused);
        EXPECT_EQ(seen.dumpable, !row.hardened);
        if (row.hardened) {
            if (!seen.limitRaised) {
                GTEST_SKIP() << "the core limit is 0 here and cannot be raised: the limit's lowering is not seen";
            }
            EXPECT_TRUE(seen.softZero);
            // The hard limit too: the process cannot raise it again.
            EXPECT_TRUE(seen.hardZero);
        }
    }
}

}  // namespace
}  // namespace vorn
