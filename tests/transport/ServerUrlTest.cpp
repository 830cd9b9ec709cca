#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/ServerUrl.h"

namespace vorn {
namespace {

TEST(ServerUrl, AcceptedUrlsAndTheirOrigin) {
    struct Row {
        const char* url;
        const char* origin;
        bool loopback;
    };
    const Row rows[] = {
        {"http://127.0.0.1:8080/VUX/services/R3", "http://127.0.0.1:8080", true},
        {"https://Example.COM/VUX/services/R3", "https://example.com:443", false},
        {"HTTP://host.example", "http://host.example:80", false},
        {"http://[::1]:9/x", "http://[::1]:9", true},
        {"https://localhost/x", "https://localhost:443", true},
        {"http://127.1.2.3/", "http://127.1.2.3:80", true},
        {"http://127.evil.example/", "http://127.evil.example:80", false},
        // An "@" after the host is no user information.
        {"https://h.example/p?mail=a@b", "https://h.example:443", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const auto url = ServerUrl::parse(row.url);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->origin(), row.origin);
        EXPECT_EQ(url->isLoopback(), row.loopback);
        EXPECT_TRUE(ServerUrl::isAcceptable(std::string_view(row.url)));
    }
}

TEST(ServerUrl, RefusedUrls) {
    const char* const rows[] = {
        // other schemes, or none
        "ftp://h.example/", "kelmar://callback?authId=QUJD", "javascript:alert(1)", "h.example/VUX", "",
        // no host
        "http://", "http:///VUX/services/R3", "https://:443/x",
        // user information
        "http://user@h.example/", "http://user:secret@h.example/", "http://@h.example/",
        // bad ports
        "http://h.example:0/", "http://h.example:65536/", "http://h.example:99999999999/", "http://h.example:x/",
        // blanks and control characters
        "http://h.example /", "http://h.example/a b", "http://h.example/\n", "http://h.exa\tmple/",
        // hosts the parser would decode into another name, or bytes outside ASCII
        "https://sp.exa%41/", "https://sp.exa%252Fx/", "https://h.example%2F@x/", "https://h.ex\xC3\xA4mple/",
        "https://h.example:4%343/",
        // a scheme without its "//": the host would be read from further on
        "https:/h.example/", "https:h.example/", "https:/\xF4/h.example/p?u=https://other.example",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(ServerUrl::parse(row).has_value());
    }
    EXPECT_FALSE(ServerUrl::isAcceptable(std::nullopt));
}

// The address check for servers that another server names.
TEST(ServerUrl, AddressesThatAnotherServerNames) {
    struct Row {
        std::string url;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {"https://vux.example/VUX/services/R3", true},
        {"HTTP://vux.example:8080/R3", true},
        {"https://[::1]:8443/R3", true},
        {"https://vux.example", true},
        {"https://vux.example?x=1", true},
        {"ftp://vux.example/R3", false},
        {"file:///etc/passwd", false},
        {"https:///R3", false},
        {"https://user@vux.example/R3", false},
        {"https://user:secret@vux.example/R3", false},
        {"https://@vux.example/R3", false},
        {"https://vux.example:0/R3", false},
        {"https://vux.example:65536/R3", false},
        {"https://vux.example:80x/R3", false},
        {"https://vux .example/R3", false},
        {"https://vux.example/R3\n", false},
        {"vux.example/R3", false},
        {"", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ServerUrl::isAcceptable(row.url), row.accepted) << row.url;
    }
}

}  // namespace
}  // namespace vorn
