/*
 * Checks how a command line is turned into desktop options, and how those options then give a bus
 * name and a store path. DesktopOptions::parse gets the arguments without the program name, plus
 * an error string; a refusal is an empty result together with an exact message, so the wording of
 * the messages is pinned here too. The remaining functions take the environment and working
 * directory as arguments, so no case has to change the state of the test process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text/UriHelper.h"
#include "native/DesktopOptions.h"

namespace vorn {
namespace {

// A launch text the parser takes as it stands. Other cases build on it by appending: "&pad=" keeps
// it good, while a second authId or an id beside the authId makes it a refused one.
const std::string LAUNCH = "kelmar://callback?authId=QUJD&authKey=K1";

TEST(DesktopOptionsTest, TakesTheStoreTheAuthorityFileAndOneLaunchUrl) {
    std::string error;
    const auto options = DesktopOptions::parse({"--store", "/tmp/s", "--ca-file", "/tmp/ca.pem", LAUNCH}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->store, "/tmp/s");
    EXPECT_EQ(options->caFile, "/tmp/ca.pem");
    EXPECT_EQ(options->launch, LAUNCH);
    EXPECT_TRUE(error.empty());

    // No arguments at all is a valid start. Both fields stay unset instead of becoming empty
    // texts, so a caller can tell "not given" from a value.
    const auto none = DesktopOptions::parse({}, error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->launch);
    EXPECT_FALSE(none->store);
}

TEST(DesktopOptionsTest, AKelmarLinkDeepInAnAddressStillCountsAsTheKeeperReadsIt) {
    // The keeper keeps any text holding the callback prefix; the second start
    // must not refuse what the primary would run.
    std::string error;
    // The address begins with https and holds the callback prefix only after "u=". It has a single
    // "?", so its authId can still be read; the refusal table below has an address with two, which
    // is turned down.
    const auto options = DesktopOptions::parse({"https://bank.example/x?u=kelmar://callback&authId=QUJD"}, error);
    ASSERT_TRUE(options) << error;
    // Blanks around it are dropped, as the login drops them.
    EXPECT_TRUE(DesktopOptions::parse({" " + LAUNCH + "\n"}, error)) << error;
}

// The command line and a start handed over on the bus are parsed alike:
// over the bound a launch text is refused there, before it reaches a running
// program; at the bound it is taken.
TEST(LaunchTextBounds, TheDesktopsCommandLineRefusesALaunchTextOverTheBound) {
    // Fills a good launch text up to an exact length. LAUNCH has 40 characters and "&pad=" adds 5,
    // so a size of 8192 appends 8147 letters. The size must be at least 45: the subtraction is
    // unsigned and would wrap around below that.
    const auto padded = [](std::size_t size) {
        std::string text = LAUNCH + "&pad=";
        text.append(size - text.size(), 'p');
        return text;
    };
    std::string error;
    EXPECT_TRUE(DesktopOptions::parse({padded(UriHelper::LAUNCH_TEXT_BOUND)}, error)) << error;
    // One byte over the bound catches an off-by-one comparison, and 20 << 20, which is 20971520
    // bytes, shows that a huge text ends in the same message. The valid --store in front does not
    // rescue the line.
    for (const std::size_t size : {UriHelper::LAUNCH_TEXT_BOUND + 1, std::size_t{20} << 20}) {
        EXPECT_FALSE(DesktopOptions::parse({"--store", "/tmp/s", padded(size)}, error)) << size;
        EXPECT_EQ(error, "not a launch URL: longer than 8192 bytes") << size;
    }
}

// One message for several causes: the callback prefix is there, but the parameters after it name
// nothing usable or name something twice.
const std::string kBadLaunch =
    "a bad launch text: it names nothing, or gives twice where to connect or what it proves";

// The rows that expect this go just past each limit: "2nd" starts with a digit, "x-y" holds a
// character outside the set, and 33 letters are one too many.
const std::string kBadInstance =
    "an instance is named by 1 to 32 letters, digits or underscores, starting with a letter";

TEST(DesktopOptionsTest, RefusesWhatCannotBeUsed) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Launch texts fail in two stages. Without the callback prefix the answer is "not a launch
    // URL"; with it, but with unusable parameters, it is kBadLaunch. An empty argument counts as a
    // launch text and is not skipped, and an option followed by an empty value is treated like one
    // with no value.
    const std::vector<Case> cases = {
        {{"https://bank.example/login"}, "not a launch URL"},
        {{"kelmar://other"}, "not a launch URL"},
        {{""}, "not a launch URL"},
        {{LAUNCH, LAUNCH}, "only one launch text may be given"},
        // What the login would refuse as a bad launch text.
        {{"kelmar://callback?"}, kBadLaunch},
        {{"kelmar://callback"}, kBadLaunch},
        {{LAUNCH + "&authId=QUJD"}, kBadLaunch},
        {{LAUNCH + "&id=WFla"}, kBadLaunch},
        // Two "?": no parameters are read from it.
        {{"https://bank.example/x?INNER_URI=" + LAUNCH}, kBadLaunch},
        {{"--store"}, "option --store needs a value"},
        {{"--store", ""}, "option --store needs a value"},
        {{"--ca-file"}, "option --ca-file needs a value"},
        {{"--data-dir", "/tmp"}, "unknown option --data-dir"},
        {{"--usage"}, "unknown option --usage"},
        {{"--instance"}, "option --instance needs a value"},
        {{"--instance", "second.one"}, kBadInstance},
        {{"--instance", "2nd"}, kBadInstance},
        {{"--instance", "a b"}, kBadInstance},
        {{"--instance", "x-y"}, kBadInstance},
        {{"--instance", std::string(33, 'a')}, kBadInstance},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so a message left by the row before cannot satisfy the
        // comparison.
        std::string error;
        // front() labels the failing row and needs at least one argument, so a row with an empty
        // list must not be added here.
        EXPECT_FALSE(DesktopOptions::parse(c.args, error)) << c.args.front();
        EXPECT_EQ(error, c.error) << c.args.front();
    }
}

// Asked anywhere on the line, beside other options or a launch text; the
// version comes from the build's settings and the usage names each option
// on a line of its own, each told in that one line.
TEST(DesktopOptionsTest, HelpAndVersionAreAskedForAnywhere) {
    const std::vector<std::vector<std::string>> lines = {
        {"--help"}, {"--version"}, {"--store", "/tmp/s", "--help"}, {LAUNCH, "--version"}, {"--version", "--help"}};
    for (const auto& line : lines) {
        std::string error;
        const auto options = DesktopOptions::parse(line, error);
        ASSERT_TRUE(options) << error;
        // The expected flags are worked out from the line itself, so each row checks both that the
        // flag asked for is set and that the other one is not. With both on the line, both are set
        // and neither hides the other.
        const bool help = std::find(line.begin(), line.end(), "--help") != line.end();
        EXPECT_EQ(options->help, help) << line.back();
        EXPECT_EQ(options->version, std::find(line.begin(), line.end(), "--version") != line.end()) << line.back();
    }
    // The two build settings are joined by literal concatenation, so they have to be defined as
    // quoted strings. The line ends with its own newline.
    EXPECT_EQ(DesktopOptions::versionLine(), "vorn " VORN_VERSION " (build " VORN_BUILD_NUMBER ")\n");
    std::istringstream usage(DesktopOptions::usage());
    std::vector<std::string> options;
    // Turns true at the first option entry and never goes back. From then on each line must be an
    // entry too, so a blank line or a closing remark after the options would fail as well.
    bool inOptions = false;
    for (std::string line; std::getline(usage, line);) {
        // An entry is indented by exactly two blanks. A wrapped description indented by four has a
        // blank at index 2 and goes to the other branch. The size check comes first because it
        // guards line[2].
        if (line.starts_with("  ") && line.size() > 2 && line[2] != ' ') {
            inOptions = true;
        } else {
            EXPECT_FALSE(inOptions) << "an option told on more than one line: " << line;
        }
        if (line.starts_with("  -")) {
            // Cuts out the option's name: in "  --store DIR" the blank after the name is at index
            // 9, so 7 characters are taken from index 2. Without a later blank the count becomes
            // huge and substr stops at the end of the line.
            options.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    // The order counts as well as the names. The same list is expected with and without
    // VORN_TEST_HOOKS, so the usage must not mention the hook options in either build.
    EXPECT_EQ(options, (std::vector<std::string>{"--instance", "--store", "--ca-file", "--version", "--help"}));
    std::string error;
    // Asking for help does not end the parsing early: a bad launch text later on the line still
    // refuses the whole line.
    EXPECT_FALSE(DesktopOptions::parse({"--help", "https://bank.example/login"}, error));
    EXPECT_EQ(error, "not a launch URL");
}

TEST(DesktopOptionsTest, TheTestHooksExistOnlyInATestHooksBuild) {
    std::string error;
    // Both options are given at once, and without the hooks the error names the first of them, so
    // parsing ends at the first unknown option.
    const auto options = DesktopOptions::parse({"--test-script", "/tmp/a.js", "--test-result", "/tmp/r"}, error);
#ifdef VORN_TEST_HOOKS
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->testScript, "/tmp/a.js");
    EXPECT_EQ(options->testResult, "/tmp/r");
#else
    EXPECT_FALSE(options);
    EXPECT_EQ(error, "unknown option --test-script");
#endif
}

TEST(DesktopOptionsTest, TheDefaultStoreFollowsTheUsersDataDirectory) {
    // The data directory wins only when it is absolute; a relative one is ignored in favour of the
    // home directory. With neither, the result is itself relative, and storePath later sets it
    // against the working directory.
    EXPECT_EQ(DesktopOptions::defaultStore(std::string("/x/data"), std::string("/home/u")), "/x/data/vorn");
    EXPECT_EQ(DesktopOptions::defaultStore(std::string("relative"), std::string("/home/u")), "/home/u/.local/share/vorn");
    EXPECT_EQ(DesktopOptions::defaultStore(std::nullopt, std::string("/home/u")), "/home/u/.local/share/vorn");
    EXPECT_EQ(DesktopOptions::defaultStore(std::nullopt, std::nullopt), "./.local/share/vorn");
}

// Each instance is a name of its own on the session bus: one element more.
TEST(DesktopOptionsTest, AnInstanceNamesAProgramOfItsOwnOnTheBus) {
    std::string error;
    const auto options = DesktopOptions::parse({"--instance", "second_2", "--store", "/tmp/b", LAUNCH}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->instance, "second_2");
    EXPECT_EQ(DesktopOptions::applicationId("org.example.Vorn", options->instance), "org.example.Vorn.second_2");
    EXPECT_EQ(DesktopOptions::applicationId("org.example.Vorn", std::nullopt), "org.example.Vorn");
    // 32 characters is the longest name the parser takes, and it goes into the id uncut.
    EXPECT_EQ(DesktopOptions::applicationId("org.example.Vorn", std::string(32, 'z')),
              "org.example.Vorn." + std::string(32, 'z'));
}

// The store two starts name, compared as paths: from each start's own
// working directory and environment.
TEST(DesktopOptionsTest, TheStoreAStartNamesIsAnAbsolutePath) {
    struct Row {
        std::optional<std::string> store;
        std::string cwd;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string path;
    };
    // Paths are made absolute and tidied, so that two spellings of one place compare equal:
    // "/tmp/a/" loses its slash, and "../a" from "/work/sub" becomes "/work/a". The test creates
    // none of these directories, so the result must not depend on their being there. In the last
    // row the relative default store is joined to the working directory.
    const std::vector<Row> rows = {
        {std::string("/tmp/a"), "/work", std::nullopt, std::nullopt, "/tmp/a"},
        {std::string("/tmp/a/"), "/work", std::nullopt, std::nullopt, "/tmp/a"},
        {std::string("a"), "/work", std::nullopt, std::nullopt, "/work/a"},
        {std::string("./x/../a"), "/work/", std::nullopt, std::nullopt, "/work/a"},
        {std::string("../a"), "/work/sub", std::nullopt, std::nullopt, "/work/a"},
        {std::nullopt, "/work", std::string("/data"), std::string("/home/u"), "/data/vorn"},
        {std::nullopt, "/work", std::nullopt, std::string("/home/u"), "/home/u/.local/share/vorn"},
        {std::nullopt, "/work", std::nullopt, std::nullopt, "/work/.local/share/vorn"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DesktopOptions::storePath(row.store, row.cwd, row.xdg, row.home), row.path)
            << row.store.value_or("(default)") << " from " << row.cwd;
    }
}

}  // namespace
}  // namespace vorn
