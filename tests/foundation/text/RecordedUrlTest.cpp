#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/text/RecordedUrl.h"

namespace vorn {
namespace {

TEST(RecordedUrlTest, TakesTheLoginParametersOut) {
    struct Row {
        const char* name;
        std::string url;
        std::string kept;
    };
    const std::vector<Row> rows = {
        {"no query", "https://shop.example/a/b", "https://shop.example/a/b"},
        {"nothing secret", "https://shop.example/r?x=1&y=2#top", "https://shop.example/r?x=1&y=2#top"},
        {"return URL", "https://shop.example/r?authId=A&authKey=B", "https://shop.example/r"},
        {"first of three", "https://shop.example/r?authKey=B&x=1&y=2", "https://shop.example/r?x=1&y=2"},
        {"middle", "https://shop.example/r?x=1&authId=A&y=2", "https://shop.example/r?x=1&y=2"},
        {"last before a fragment", "https://shop.example/r?x=1&authKey=B#top", "https://shop.example/r?x=1#top"},
        {"alone before a fragment", "https://shop.example/r?authKey=B#top", "https://shop.example/r#top"},
        {"in the fragment", "https://shop.example/r#authKey=B&view=2", "https://shop.example/r#view=2"},
        {"letter case of the name", "https://shop.example/r?AUTHKEY=B&x=1", "https://shop.example/r?x=1"},
        {"launch URL", "kelmar://callback?r3Url=https://s.example/x&bindingId=7&bindingKey=K9&LocalLinkSecret=S3",
         "kelmar://callback?r3Url=https://s.example/x&bindingId=7"},
        {"nested raw address", "https://x.example/?INNER_URI=https://y.example/?authKey=K&z=1",
         "https://x.example/?INNER_URI=https://y.example/?z=1"},
        {"nested encoded address", "https://x.example/?next=https%3A%2F%2Fy.example%2F%3FauthKey%3DK%26z%3D1",
         "https://x.example/?next=https%3A%2F%2Fy.example%2F%3Fz%3D1"},
        {"encoded ampersand in a secret", "https://s.example/r?authKey=a%26b&x=1", "https://s.example/r?x=1"},
        {"similar names stay", "https://s.example/r?authKeys=1&myauthId=2&authId", "https://s.example/r?authKeys=1&myauthId=2&authId"},
        {"name in the path stays", "https://s.example/authKey=1/x", "https://s.example/authKey=1/x"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RecordedUrl::strip(row.url), row.kept) << row.name;
    }
}

TEST(RecordedUrlTest, AbsentStaysAbsent) {
    EXPECT_EQ(RecordedUrl::stripOptional(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(RecordedUrl::stripOptional(std::optional<std::string>("https://a.example/?authId=1")),
              std::optional<std::string>("https://a.example/"));
}

}  // namespace
}  // namespace vorn
