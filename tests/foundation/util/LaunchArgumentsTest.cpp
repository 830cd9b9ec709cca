/*
 * Checks that LaunchArguments keeps full copies of a program's arguments while it blanks launch
 * texts in the original argument area. Each row builds such an area, constructs LaunchArguments
 * over it, and then compares the copies with what was given and the area with what may still be
 * shown. The area must keep its size and its terminators, since texts are overwritten in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/LaunchArguments.h"

namespace vorn {
namespace {

// A process's argument area as the kernel keeps it: one block of texts, each
// ended by a NUL, argv pointing into it.
class ArgumentArea {
public:
    // Offsets are collected first and turned into pointers only when the block is complete,
    // because growing the vector can move its bytes and would leave earlier pointers dangling.
    explicit ArgumentArea(const std::vector<std::string>& texts) {
        for (const auto& text : texts) {
            offsets_.push_back(block_.size());
            block_.insert(block_.end(), text.begin(), text.end());
            block_.push_back('\0');
        }
        for (const std::size_t offset : offsets_) {
            pointers_.push_back(block_.data() + offset);
        }
        // By convention argv ends with a null pointer, which argc does not count.
        pointers_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(offsets_.size()); }
    char** argv() { return pointers_.data(); }
    // What /proc/<pid>/cmdline would show.
    std::string shown() const { return std::string(block_.begin(), block_.end()); }

private:
    std::vector<char> block_;
    std::vector<std::size_t> offsets_;
    // These point into block_, so the block must not change size after construction, and a copied
    // area would still refer to the original's bytes.
    std::vector<char*> pointers_;
};

const std::string LAUNCH = "kelmar://callback?authId=QUJD&bindingKey=S2V5&r3Url=https://id.example/r";

TEST(LaunchArguments, TheLaunchTextLeavesTheAreaAndTheCopiesKeepEverything) {
    struct Row {
        const char* name;
        std::vector<std::string> given;  // after the program's name
        std::vector<std::string> kept;   // what the area still shows of them
    };
    // An empty string under kept means that the text was taken out. An option's value is taken too
    // if it carries such a parameter, while the option's name stays.
    const std::vector<Row> rows = {
        {"options and a launch", {"--store", "/home/u/vorn", "--ca-file", "ca.pem", LAUNCH},
         {"--store", "/home/u/vorn", "--ca-file", "ca.pem", ""}},
        {"the launch first", {LAUNCH, "--store", "s"}, {"", "--store", "s"}},
        {"a text the parser will refuse", {"KELMAR-DEV://x?bindingKey=S2V5"}, {""}},
        {"an address nested in an option's value", {"--store", "https://x.example/?authId=QUJD"}, {"--store", ""}},
        {"nothing to take out", {"--store", "/tmp/a"}, {"--store", "/tmp/a"}},
        {"no arguments", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> texts = {"/usr/bin/vorn"};
        texts.insert(texts.end(), row.given.begin(), row.given.end());
        ArgumentArea area(texts);
        const std::size_t size = area.shown().size();
        LaunchArguments arguments(area.argc(), area.argv());

        EXPECT_EQ(arguments.args(), row.given);
        ASSERT_EQ(arguments.argc(), area.argc());
        EXPECT_STREQ(arguments.argv()[0], "/usr/bin/vorn");
        for (std::size_t i = 0; i < row.given.size(); ++i) {
            EXPECT_EQ(std::string(arguments.argv()[i + 1]), row.given[i]);
        }
        EXPECT_EQ(arguments.argv()[arguments.argc()], nullptr);

        // The area keeps its size; a taken text is all NULs.
        std::string expected = "/usr/bin/vorn";
        expected.push_back('\0');
        for (std::size_t i = 0; i < row.given.size(); ++i) {
            // A taken text leaves as many NULs as it had bytes, and its terminator follows: the 30
            // bytes of the KELMAR-DEV text become 31 NULs in all.
            expected += row.kept[i].empty() ? std::string(row.given[i].size(), '\0') : row.kept[i];
            expected.push_back('\0');
        }
        EXPECT_EQ(area.shown(), expected);
        EXPECT_EQ(area.shown().size(), size);
        EXPECT_EQ(area.shown().find("S2V5"), std::string::npos);
        EXPECT_EQ(area.shown().find("QUJD"), std::string::npos);
    }
}

}  // namespace
}  // namespace vorn
