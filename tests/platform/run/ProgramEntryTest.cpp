#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/run/ProgramEntry.h"

namespace vorn {
namespace {

// The arguments as a block of texts, each ended by a NUL, argv pointing into it.
struct Area {
    explicit Area(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            offsets.push_back(block.size());
            block.insert(block.end(), text.begin(), text.end());
            block.push_back('\0');
        }
        for (const std::size_t offset : offsets) {
            pointers.push_back(block.data() + offset);
        }
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(offsets.size()); }
    // Each argument as it now reads, NULs and all.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] - 1 : block.size() - 1;
            out.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(offsets[i]),
                             block.begin() + static_cast<std::ptrdiff_t>(end));
        }
        return out;
    }

    std::vector<char> block;
    std::vector<std::size_t> offsets;
    std::vector<char*> pointers;
};

const std::string LAUNCH = "kelmar://callback?authId=QUJD&bindingKey=S2V5";
const std::string GONE(LAUNCH.size(), '\0');
const std::string ADDRESS = "https://x.example/?authId=QUJD";

// A program that sets no option apart (the desktop program): every argument
// holding an address is blanked, option values too; the rest stays.
TEST(ProgramEntry, WithoutOptionRulesEveryArgumentHoldingAnAddressIsBlanked) {
    struct Row {
        std::vector<std::string> given;
        std::vector<std::string> left;
    };
    const Row rows[] = {
        {{"vorn", "--store", "/s", LAUNCH}, {"vorn", "--store", "/s", GONE}},
        {{"vorn", LAUNCH, "--instance", "a"}, {"vorn", GONE, "--instance", "a"}},
        {{"vorn", "--store", ADDRESS}, {"vorn", "--store", std::string(ADDRESS.size(), '\0')}},
        {{"vorn", "--store", "/s"}, {"vorn", "--store", "/s"}},
        {{"kelmar://the-program-name-is-not-read"}, {"kelmar://the-program-name-is-not-read"}},
    };
    for (const Row& row : rows) {
        Area area(row.given);
        ProgramEntry::blankSecrets(area.argc(), area.pointers.data(), {nullptr, nullptr});
        EXPECT_EQ(area.shown(), row.left);
    }
}

// Where the program's object is missing, the entry says so and exits 127;
// the secrets left the arguments first all the same. In a child, since the
// entry also keeps its process out of core dumps.
TEST(ProgramEntry, AMissingProgramEndsWithItsStatusAfterTheSecretsAreBlanked) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        Area area({"/nowhere/vorn-test", "--pin", "4711", LAUNCH});
        static constexpr const char* const VALUES[] = {"--pin", nullptr};
        const ProgramEntry::Program program{"vorn-test", "libvorn-no-such-program.so", {VALUES, VALUES}};
        const int status = ProgramEntry::run(area.argc(), area.pointers.data(), program);
        (void)!::write(pipe[1], area.block.data(), area.block.size());
        ::_exit(status);
    }
    ::close(pipe[1]);
    std::string left;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        left.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ProgramEntry::NOT_LOADED);
    EXPECT_EQ(left, std::string("/nowhere/vorn-test") + '\0' + "--pin" + '\0' + std::string(4, '\0') + '\0' + GONE + '\0');
}

}  // namespace
}  // namespace vorn
