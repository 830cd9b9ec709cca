/*
 * Runs LinuxConnectionManager against a local RefServer and checks certificate capture,
 * reachability and access to web views. A successful check by URL or by view keeps one certificate
 * in the manager, which the getters then read; a failed check leaves none. The calls that take a
 * peer number ask the web host instead and do not use that kept certificate. The last two tests
 * cover the device manager's SOAP post and the forwarding from ConnectionManager to a registered
 * native side.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "TransportTestSupport.h"
#include "foundation/text/Base64.h"
#include "gui/views/HeadlessWebHost.h"
#include "native/LinuxConnectionManager.h"
#include "native/LinuxDeviceManager.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/interfaces/NativeLookup.h"
#include "transport/HttpClient.h"

namespace vorn {
namespace {

using test::RefServerTest;

class LinuxConnectionManagerTest : public RefServerTest {
protected:
    // Gives a manager its own client and a fixed answer to whether a network route exists. The web
    // host stays unset, so a test that needs one adds it before constructing the manager.
    static LinuxConnectionManager::Settings over(const TransportSettings& settings, bool route = true) {
        LinuxConnectionManager::Settings made;
        made.route = [route] { return route; };
        made.client = std::make_shared<HttpClient>(std::make_shared<const TransportSettings>(settings));
        return made;
    }
    // Starts a server only to learn a port and stops it again, which gives a well-formed address
    // where nothing listens any more.
    static std::string closedUrl(bool https) {
        RefServer closed;
        closed.start();
        const std::string url = https ? closed.httpsBase() + "/" : closed.httpBase() + "/";
        closed.stop();
        return url;
    }
};

TEST_F(LinuxConnectionManagerTest, TheCaptureKeepsTheLeafOfTheVerifiedConnectionOnOneLine) {
    LinuxConnectionManager connection(over(trusting()));
    EXPECT_EQ(connection.getSslCertificate(), std::nullopt);
    ASSERT_TRUE(connection.checkSslCertificateWithPage(server().r3Url(true)));
    const auto text = connection.getSslCertificate();
    ASSERT_TRUE(text.has_value());
    // A line break inside the Base64 text, as PEM wrapping would produce, fails here.
    EXPECT_EQ(text->find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64::decode(*text), server().certificates().serverDer());
    const auto key = connection.getSslCertificatePublicKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_FALSE(Base64::decode(*key).empty());
    EXPECT_EQ(server().requests().at(0).method, "GET");
}

TEST_F(LinuxConnectionManagerTest, ASecondServersCertificateReplacesTheFirst) {
    // Without plain http this server offers only its TLS side, which is the only one the test
    // uses.
    RefServer second(RefServerOptions{.http = false});
    second.start();
    const std::string bundle = ::testing::TempDir() + "vorn-native-two-authorities.pem";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the client reads it. With both authorities in one file, both servers verify under the
    // same settings.
    std::ofstream(bundle, std::ios::trunc) << server().certificates().authorityPem()
                                           << second.certificates().authorityPem();
    TransportSettings settings;
    settings.caFile = bundle;
    LinuxConnectionManager connection(over(settings));
    ASSERT_TRUE(connection.checkSslCertificateWithPage(server().r3Url(true)));
    ASSERT_TRUE(connection.checkSslCertificateWithPage(second.r3Url(true)));
    // Were the two certificates equal, the comparison below could not tell a replaced one from one
    // that was kept.
    ASSERT_NE(second.certificates().serverDer(), server().certificates().serverDer());
    EXPECT_EQ(Base64::decode(connection.getSslCertificate().value_or("")), second.certificates().serverDer());
    second.stop();
    std::remove(bundle.c_str());
}

TEST_F(LinuxConnectionManagerTest, NothingCapturedIsFalseAndLeavesNoEarlierCertificate) {
    const struct {
        const char* label;
        std::string url;
    } cases[] = {
        {"plain http", server().r3Url(false)},
        {"closed port", closedUrl(true)},
        {"not a server URL", "ftp://127.0.0.1/"},
        {"no URL", ""},
    };
    LinuxConnectionManager connection(over(trusting()));
    for (const auto& c : cases) {
        // Every round first captures a good certificate. Finding nullopt after the failed check
        // then shows that the old one was dropped, not merely that none was ever there.
        ASSERT_TRUE(connection.checkSslCertificateWithPage(server().r3Url(true))) << c.label;
        EXPECT_FALSE(connection.checkSslCertificateWithPage(c.url)) << c.label;
        EXPECT_EQ(connection.getSslCertificate(), std::nullopt) << c.label;
        EXPECT_EQ(connection.getSslCertificatePublicKey(), std::nullopt) << c.label;
    }
}

TEST_F(LinuxConnectionManagerTest, AServerThatIsNotTrustedGivesNoCertificate) {
    // No CA file is set, so the authority behind the test server is unknown and verification
    // fails.
    LinuxConnectionManager connection(over(TransportSettings{}));  // the system's authorities only
    EXPECT_FALSE(connection.checkSslCertificateWithPage(server().r3Url(true)));
    EXPECT_EQ(connection.getSslCertificate(), std::nullopt);
}

TEST_F(LinuxConnectionManagerTest, TheProbeAnswersWhetherAnyReplyCame) {
    LinuxConnectionManager connection(over(trusting()));
    // Without a hostname the route alone decides; the calls with a hostname also need a reply from
    // the server.
    EXPECT_TRUE(connection.reachabilityForInternetConnection());
    EXPECT_TRUE(connection.reachabilityForInternetConnectionWithHostname(server().r3Url(true) + "/ping"));
    // Any reply counts, even for a page the server does not know. Only a connection or URL that
    // yields no reply gives false.
    EXPECT_TRUE(connection.reachabilityForInternetConnectionWithHostname(server().httpBase() + "/no-such-page"));
    EXPECT_FALSE(connection.reachabilityForInternetConnectionWithHostname(closedUrl(false)));
    EXPECT_FALSE(connection.reachabilityForInternetConnectionWithHostname("not a url"));

    // With no route the answer is false even for the address that was reachable just above.
    LinuxConnectionManager offline(over(trusting(), false));
    EXPECT_FALSE(offline.reachabilityForInternetConnection());
    EXPECT_FALSE(offline.reachabilityForInternetConnectionWithHostname(server().r3Url(true) + "/ping"));
}

TEST_F(LinuxConnectionManagerTest, WebViewsAreReachedThroughTheHost) {
    auto host = std::make_shared<HeadlessWebHost>();
    // Differs from the server's own certificate, so the checks below can tell what the host
    // reports for a page from what a fresh connection captures.
    const Bytes pageCertificate{0x30, 0x03, 0x02, 0x01, 0x07};
    const std::string page = server().r3Url(true);
    // The page source captures the local certificate by reference, so pages may be loaded only
    // while this test's locals are alive.
    host->setPageSource([&](const std::string& url) -> std::optional<HeadlessWebHost::Page> {
        HeadlessWebHost::Page shown;
        shown.url = url;
        shown.html = "<p>hi</p>";
        shown.title = "Bank";
        // Finding the prefix at position 0 means the URL starts with it; other pages carry no
        // certificate.
        if (url.rfind("https:", 0) == 0) {
            shown.certificate = pageCertificate;
        }
        return shown;
    });
    host->addContentView("0");
    host->addContentView("1");
    host->loadUrl("0", page);
    // The page must have arrived before its title and certificate are read.
    host->waitForPageAfter("0", 0);
    host->loadUrl("1", server().r3Url(false));
    host->waitForPageAfter("1", 0);
    auto settings = over(trusting());
    settings.webHost = host;
    LinuxConnectionManager connection(settings);

    // Peer number 0 addresses the content view named "0"; the number's decimal text is the view's
    // name.
    EXPECT_EQ(connection.getBrowserTitleWithPeer(0), "Bank");
    EXPECT_EQ(connection.getSslCertificateWithPeer(0), Base64::encode(pageCertificate));
    EXPECT_EQ(connection.getSslCertificateWithPeer(1), std::nullopt);  // plain http
    EXPECT_EQ(connection.getBrowserTitleWithPeer(7), std::nullopt);    // no such view
    EXPECT_EQ(connection.getSslCertificateWithPeer(-1), std::nullopt);
    EXPECT_TRUE(connection.checkSslCertificate(0));  // the view's address, captured afresh
    EXPECT_EQ(Base64::decode(connection.getSslCertificate().value_or("")), server().certificates().serverDer());
    // View 1 shows a plain http page, so its check fails and also drops the certificate captured
    // for view 0.
    EXPECT_FALSE(connection.checkSslCertificate(1));
    EXPECT_EQ(connection.getSslCertificate(), std::nullopt);
    EXPECT_FALSE(connection.checkSslCertificate(7));
    connection.reloadBrowser(0);
    // An unknown view is ignored, which leaves a single reload on view "0".
    connection.reloadBrowser(7);
    EXPECT_EQ(host->reloads("0"), 1);
    connection.clearBrowserCache(0);
    // Clearing the cache is not tied to a view: the number 12345 names none, yet the host counts
    // this call too.
    connection.clearBrowserCache(12345);
    EXPECT_EQ(host->cacheClears(), 2);

    // Without a web host the view calls answer nullopt or do nothing.
    LinuxConnectionManager hostless(over(trusting()));
    EXPECT_EQ(hostless.getBrowserTitleWithPeer(0), std::nullopt);
    hostless.reloadBrowser(0);
    hostless.clearBrowserCache(0);
}

TEST_F(LinuxConnectionManagerTest, TheDevicesSoapPostCarriesItsTypeAndTheUtf8Length) {
    test::SettingsScope scope(trusting());
    LinuxDeviceManager device(std::make_shared<MemoryStorage>());
    // Three characters outside ASCII take 2, 2 and 3 bytes, so the body is 12 characters but 16
    // bytes. A length counted in characters would send 12 and fail the header check.
    const std::string body = "<x>Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC</x>";
    device.sendHttpPost(server().r3Url(false), body);
    // Posts are flushed first so that the request has reached the server before its record is
    // read.
    device.flushPosts();
    const auto seen = server().requests();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    for (const auto& [name, value] : seen[0].headers) {
        if (name == "Content-Length") {
            EXPECT_EQ(value, std::to_string(body.size()));
        }
        // Header names are case-insensitive in HTTP, so either spelling is accepted.
        if (name == "Content-type" || name == "Content-Type") {
            EXPECT_EQ(value, "application/soap+xml;charset=UTF-8;");
        }
    }
    EXPECT_EQ(seen[0].headerCount("Content-Length"), 1U);
}

TEST_F(LinuxConnectionManagerTest, TheManagerForwardsToTheRegisteredSide) {
    // Drops registrations and the native side remembered from earlier tests; otherwise the manager
    // could go on using an old one.
    NativeLookup::clear();
    ConnectionManager::forgetNative();
    auto side = std::make_shared<LinuxConnectionManager>(over(trusting()));
    // The factory hands out the same object on each call, so a captured certificate is still there
    // for the next getter.
    NativeLookup::registerInterface(ConnectionManager::NAME, [side] { return side; });
    EXPECT_TRUE(ConnectionManager::get()->checkSslCertificateWithPage(server().r3Url(true)));
    EXPECT_EQ(Base64::decode(ConnectionManager::get()->getSslCertificate().value_or("")),
              server().certificates().serverDer());
    EXPECT_TRUE(ConnectionManager::get()->reachabilityForInternetConnection());
    EXPECT_EQ(ConnectionManager::get()->getBrowserTitleWithPeer(1), std::nullopt);
    NativeLookup::clear();
    ConnectionManager::forgetNative();
}

}  // namespace
}  // namespace vorn
