#include <gtest/gtest.h>

#include "foundation/text/Base64.h"
#include "foundation/text/UriHelper.h"
#include "foundation/util/CoreUtils.h"
#include "transport/LaunchTexts.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

std::shared_ptr<VornCoreInput> prepare(const std::string& text) {
    return LaunchTexts::prepareRequest(text, CoreUtils::retrieveURLParams(text));
}

const Bytes kAbc = {'A', 'B', 'C'};

TEST(LaunchTexts, LaunchTextParameters) {
    struct Row {
        const char* text;
        OptBytes authId;
        std::optional<std::string> vuxUrl;
    };
    const Row rows[] = {
        {"kelmar://callback?authId=QUJD&r3Url=https%3A%2F%2Fvux.example%2FVUX%2Fservices%2FR3", kAbc,
         "https://vux.example/VUX/services/R3"},
        {"kelmar://callback?id=QUJD&url=http://vux.example:8080/R3", kAbc, "http://vux.example:8080/R3"},
        // Old links give a value under both of its names.
        {"kelmar://callback?authId=QUJD&id=QUJD&r3Url=http://vux.example/R3&url=http%3A%2F%2Fvux.example%2FR3", kAbc,
         "http://vux.example/R3"},
        // The endpoint from the link's own host, in the link's scheme.
        {"https://shop.example/login/start?authId=QUJD", kAbc, "https://shop.example/VUX/services/R3"},
        {"http://shop.example:8080/p?authId=QUJD", kAbc, "http://shop.example:8080/VUX/services/R3"},
        {"https://shop.example?authId=QUJD", kAbc, std::nullopt},
        {"https://user@shop.example/p?authId=QUJD", kAbc, std::nullopt},
        // Two "?" or a bare "?" leave no parameters.
        {"kelmar://callback?authId=QUJD?x=1", std::nullopt, std::nullopt},
        {"kelmar://callback?", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto input = prepare(row.text);
        EXPECT_EQ(input->getAuthId(), row.authId);
        EXPECT_EQ(input->getVuxUrl(), row.vuxUrl);
        EXPECT_EQ(input->getVersion(), "1.0");
    }
}

TEST(LaunchTexts, PlusSignsOfBase64SurviveEveryEncoding) {
    for (const char* value : {"ab+c", "ab%2Bc", "ab%20c"}) {
        SCOPED_TRACE(value);
        const auto input = prepare(std::string("kelmar://callback?bindingKey=") + value);
        EXPECT_EQ(input->getBindingKey(), Base64::decode("ab+c"));
    }
}

TEST(LaunchTexts, TheOtherKeys) {
    const auto input = prepare(
        "kelmar://callback?bindingId=AQID&localIndex=KELMAR%23%23%23VORN-MGMT%2FfixCode&LocalLinkSecret=s3cr3t"
        "&offline=1&gui=full&type=qr&unknown=x");
    EXPECT_EQ(input->getBindingId(), (Bytes{1, 2, 3}));
    EXPECT_EQ(input->getLocalIndex(), "KELMAR###VORN-MGMT/fixCode");
    ASSERT_NE(input->getLocalParameters(), nullptr);
    ASSERT_EQ(input->getLocalParameters()->size(), 1U);
    EXPECT_EQ(input->getLocalParameters()->at(0).getParameterName(), "LocalLinkSecret");
    EXPECT_EQ(input->getLocalParameters()->at(0).getParameterValue(), "s3cr3t");
    EXPECT_EQ(input->getGuiControl(), "full");
    EXPECT_FALSE(input->getAuthId().has_value());
}

TEST(LaunchTexts, BadValuesEndThePreparation) {
    for (const char* text : {"kelmar://callback?authId=%C3%A9QUJD", "kelmar://callback?authId=Q*JD",
                             "kelmar://callback?bindingId=%C3%A9", "kelmar://callback?bindingKey=a",
                             // A server URL given must be one the transport accepts.
                             "kelmar://callback?r3Url=ftp%3A%2F%2Fvux.example%2FR3",
                             "kelmar://callback?r3Url=https%3A%2F%2Fu%3Ap%40vux.example%2FR3",
                             "kelmar://callback?url=javascript:alert(1)",
                             // Two names of one parameter that say two things.
                             "kelmar://callback?authId=QUJD&id=WFla",
                             "kelmar://callback?id=QUJD&authId=WFla",
                             "kelmar://callback?r3Url=https%3A%2F%2Fa.example%2FR3&url=https%3A%2F%2Fb.example%2FR3"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(prepare(text), Exception);
    }
}

// What every front end refuses before it hands a text on, as the login
// processor would refuse it.
TEST(LaunchTexts, TextsTakenAsRequests) {
    const std::string server = "&r3Url=https%3A%2F%2Fvux.example%2FR3";
    const std::string launch = "kelmar://callback?authId=QUJD" + server;
    struct Row {
        std::string text;
        bool request;
    };
    const Row rows[] = {
        {launch, true},
        {"https://shop.example/login?authId=QUJD", true},
        {"kelmar://callback?authId=QUJD", true},
        {launch + "&id=QUJD&url=https://vux.example/R3", true},
        {launch + "&pad=" + std::string(UriHelper::LAUNCH_TEXT_BOUND - launch.size() - 5, 'p'), true},
        {launch + "&pad=" + std::string(UriHelper::LAUNCH_TEXT_BOUND - launch.size() - 4, 'p'), false},
        {"kelmar://", false},
        {"kelmar://callback?", false},
        {"kelmar://callback", false},
        {"ftp://vux.example/x?authId=QUJD", false},
        {"", false},
        {launch + "&authId=QUJD", false},
        {launch + server, false},
        {launch + "&bindingKey=AQID&bindingKey=AQID", false},
        {launch + "&bindingId=AQID&bindingId=AQIE", false},
        {launch + "&id=WFla", false},
        {launch + "&url=https%3A%2F%2Fother.example%2FR3", false},
        {"kelmar://callback?authId=Q*JD", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 120));
        EXPECT_EQ(LaunchTexts::isRequest(row.text), row.request);
    }
}

TEST(LaunchTexts, BindingQrText) {
    VornCoreInput input;
    input.setAuthId(Bytes{0xFB, 0xFF, 0xFE});  // "+//+" in Base64
    input.setVuxUrl(std::string("https://vux.example/VUX/services/R3"));
    input.setBindingId(std::string_view("AQID"));
    EXPECT_EQ(LaunchTexts::createQRString(input, Bytes{0xFF, 0xEE}),
              "kelmar://callback?authId=%2B%2F%2F%2B&r3Url=https%3A%2F%2Fvux.example%2FVUX%2Fservices%2FR3"
              "&bindingId=AQID&bindingKey=%2F%2B4%3D");
    VornCoreInput bare;
    bare.setAuthId(kAbc);
    EXPECT_EQ(LaunchTexts::createQRString(bare, std::nullopt), "kelmar://callback?authId=QUJD");
}

TEST(LaunchTexts, LocalLinkTextReadsBack) {
    VornCoreInput onlyIndex;
    onlyIndex.setLocalIndex(std::string("a b/c"));
    EXPECT_EQ(LaunchTexts::inputToString(onlyIndex), "kelmar://callback?&localIndex=a%20b%2Fc");

    VornCoreInput full;
    full.setVuxUrl(std::string("https://vux.example/R3"));
    full.setLocalIndex(std::string("7"));
    LocalParameterType secret;
    secret.setParameterName(std::string("LocalLinkSecret"));
    secret.setParameterValue(std::string("x+y=z"));
    full.addLocalParameters(secret);
    const std::string text = LaunchTexts::inputToString(full);
    EXPECT_EQ(text, "kelmar://callback?r3Url=https%3A%2F%2Fvux.example%2FR3&localIndex=7&LocalLinkSecret=x%2By%3Dz");
    const auto back = prepare(text);
    EXPECT_EQ(back->getVuxUrl(), "https://vux.example/R3");
    EXPECT_EQ(back->getLocalIndex(), "7");
    ASSERT_NE(back->getLocalParameters(), nullptr);
    EXPECT_EQ(back->getLocalParameters()->at(0).getParameterValue(), "x+y=z");
}

TEST(LaunchTexts, ReturnUrl) {
    const auto result = [](std::optional<std::string> name, OptBytes authId, OptBytes authKey) {
        VornCoreResult r;
        r.setVornReturnName(std::move(name));
        r.setAuthId(std::move(authId));
        r.setAuthKey(std::move(authKey));
        return r;
    };
    const Bytes key = {0xFB, 0xEF};  // "++8=" in Base64
    struct Row {
        const char* name;
        VornCoreResult result;
        std::optional<std::string> defaultUrl;
        bool plainHttpAllowed;
        std::optional<std::string> expected;
    };
    const Row rows[] = {
        {"a name without query", result("https://sp.example/back", kAbc, key), std::nullopt, false,
         "https://sp.example/back?authId=QUJD&authKey=%2B%2B8%3D"},
        {"a name with a query", result("https://sp.example/back?step=2", kAbc, key), std::nullopt, false,
         "https://sp.example/back?step=2&authId=QUJD&authKey=%2B%2B8%3D"},
        {"no auth key", result("https://sp.example/back", kAbc, std::nullopt), std::nullopt, false,
         "https://sp.example/back?authId=QUJD"},
        {"no auth id keeps the name", result("myapp://back", std::nullopt, key), std::nullopt, false,
         "myapp://back"},
        {"the default when there is no name", result(std::nullopt, kAbc, std::nullopt), "https://d.example/x",
         false, "https://d.example/x?authId=QUJD"},
        {"no name and no default", result(std::nullopt, kAbc, key), std::nullopt, false, std::nullopt},
        // Where the auth key may go.
        {"plain http keeps the key back", result("http://sp.example/back", kAbc, key), std::nullopt, false,
         "http://sp.example/back?authId=QUJD"},
        {"plain http when allowed", result("http://sp.example/back", kAbc, key), std::nullopt, true,
         "http://sp.example/back?authId=QUJD&authKey=%2B%2B8%3D"},
        {"the loopback host", result("http://127.0.0.1:8080/back", kAbc, key), std::nullopt, false,
         "http://127.0.0.1:8080/back?authId=QUJD&authKey=%2B%2B8%3D"},
        {"a base that is no web URL", result("myapp://back", kAbc, key), std::nullopt, false, std::nullopt},
        {"a base with user information", result("https://u@sp.example/", kAbc, key), std::nullopt, false,
         std::nullopt},
        // The pairs go into the query, which the service receives, never
        // into the fragment, which stays in the browser.
        {"an empty query", result("https://sp.example/x?", kAbc, key), std::nullopt, false,
         "https://sp.example/x?authId=QUJD&authKey=%2B%2B8%3D"},
        {"a fragment", result("https://sp.example/x#f", kAbc, key), std::nullopt, false,
         "https://sp.example/x?authId=QUJD&authKey=%2B%2B8%3D#f"},
        {"a query and a fragment", result("https://sp.example/x?a=1#f", kAbc, key), std::nullopt, false,
         "https://sp.example/x?a=1&authId=QUJD&authKey=%2B%2B8%3D#f"},
        {"a question mark in the fragment only", result("https://sp.example/x#f?a=1", kAbc, key), std::nullopt,
         false, "https://sp.example/x?authId=QUJD&authKey=%2B%2B8%3D#f?a=1"},
        {"a fragment of the default", result(std::nullopt, kAbc, std::nullopt), "https://d.example/x?a=1#frag",
         false, "https://d.example/x?a=1&authId=QUJD#frag"},
        // The service reads the run's own pairs, once: those of the base go.
        {"a key already present", result("https://sp.example/x?authId=WFla&a=1&authKey=old#f", kAbc, key),
         std::nullopt, false, "https://sp.example/x?a=1&authId=QUJD&authKey=%2B%2B8%3D#f"},
        {"a key already present, encoded", result("https://sp.example/x?auth%4Bey=old&b=2", kAbc, std::nullopt),
         std::nullopt, false, "https://sp.example/x?b=2&authId=QUJD"},
        {"a key kept back over plain http", result("http://sp.example/x?authKey=old", kAbc, key), std::nullopt,
         false, "http://sp.example/x?authId=QUJD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LaunchTexts::buildUrl(&row.result, row.defaultUrl, row.plainHttpAllowed), row.expected);
    }
    EXPECT_FALSE(LaunchTexts::buildUrl(nullptr, std::nullopt).has_value());
    EXPECT_EQ(LaunchTexts::buildUrl(nullptr, std::string("https://d.example/")), "https://d.example/");
}

}  // namespace
}  // namespace vorn
