// The system's authorities are read as connections need them: from a
// directory of certificates named by their subject's hash, else from the
// bundle, read whole once. A server whose authority is in none of the CA
// file, the directory and the bundle is refused, however often it is tried.
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "RefServerCertificates.h"
#include "TransportTestSupport.h"
#include "transport/HttpClient.h"

namespace vorn {
namespace {

using test::RefServerTest;

class SystemAuthoritiesTest : public RefServerTest {
protected:
    void SetUp() override {
        RefServerTest::SetUp();
        root_ = std::filesystem::path(::testing::TempDir()) /
                ("vorn-system-authorities-" + std::to_string(server().httpsPort()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(directory());
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path directory() const { return root_ / "certs"; }
    std::filesystem::path bundle() const { return root_ / "bundle.pem"; }

    // The PEM under the name OpenSSL looks for: the subject's hash, ".0".
    void hash(const std::string& pem) const {
        BIO* in = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
        BIO_free(in);
        ASSERT_NE(certificate, nullptr);
        char name[16];
        std::snprintf(name, sizeof name, "%08lx.0", X509_NAME_hash_ex(X509_get_subject_name(certificate), nullptr,
                                                                      nullptr, nullptr));
        X509_free(certificate);
        std::ofstream(directory() / name) << pem;
    }
    void writeBundle(const std::string& pems) const { std::ofstream(bundle()) << pems; }

    HttpReply exchangeWith(const TransportSettings& settings) {
        HttpClient client(std::make_shared<const TransportSettings>(settings));
        HttpRequest request;
        request.method = HttpRequest::Method::GET;
        request.url = server().r3Url(true) + "/ping";
        request.timeoutMillis = 5000;
        return client.exchange(request);
    }

private:
    std::filesystem::path root_;
};

TEST_F(SystemAuthoritiesTest, AServerIsTrustedWhereverItsAuthorityIsAndRefusedWhereItIsNot) {
    const std::string own = server().certificates().authorityPem();
    const RefServerCertificates stranger;
    const std::string other = stranger.authorityPem();
    struct Row {
        const char* name;
        bool caFile;
        bool inDirectory;
        bool inBundle;
        bool otherAuthorities;  // another authority in the bundle and, under no hash, the directory
        HttpFailure expected;
    };
    const Row rows[] = {
        {"the CA file", true, false, false, true, HttpFailure::NONE},
        {"the hashed directory", false, true, false, true, HttpFailure::NONE},
        {"the bundle, the directory lacking it", false, false, true, true, HttpFailure::NONE},
        {"the bundle, without a directory", false, false, true, false, HttpFailure::NONE},
        {"nowhere", false, false, false, true, HttpFailure::TLS},
        {"nowhere, and no system authority at all", false, false, false, false, HttpFailure::TLS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(directory());
        std::filesystem::create_directories(directory());
        std::filesystem::remove(bundle());
        if (row.otherAuthorities) {
            std::ofstream(directory() / "stranger.pem") << other;
        }
        if (row.inDirectory) {
            hash(own);
        }
        writeBundle((row.otherAuthorities ? other : std::string()) + (row.inBundle ? own : std::string()));
        TransportSettings settings = row.caFile ? trusting() : TransportSettings{};
        settings.systemCaDirectory = directory().string();
        settings.systemCaBundle = bundle().string();
        // Twice on one client: the second connection meets what the first read.
        HttpClient client(std::make_shared<const TransportSettings>(settings));
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            server().reset();
            HttpRequest request;
            request.method = HttpRequest::Method::GET;
            request.url = server().r3Url(true) + "/ping";
            request.timeoutMillis = 5000;
            CurlHandle fresh;  // a new connection each time, so that each is verified
            const HttpReply reply = client.exchange(fresh, request);
            EXPECT_EQ(reply.failure, row.expected) << reply.reason;
            EXPECT_EQ(server().requests().size(), row.expected == HttpFailure::NONE ? 1U : 0U);
        }
    }
}

// A bundle that cannot be read takes nothing away: the CA file and the
// directory still hold, and a server of no known authority is still refused.
TEST_F(SystemAuthoritiesTest, AnUnreadableBundleTakesNothingAway) {
    hash(server().certificates().authorityPem());
    TransportSettings settings;
    settings.systemCaDirectory = directory().string();
    settings.systemCaBundle = (directory() / "no-such-bundle.pem").string();
    EXPECT_EQ(exchangeWith(settings).failure, HttpFailure::NONE);
    std::filesystem::remove_all(directory());
    std::filesystem::create_directories(directory());
    EXPECT_EQ(exchangeWith(settings).failure, HttpFailure::TLS);
    TransportSettings withFile = trusting();
    withFile.systemCaDirectory = settings.systemCaDirectory;
    withFile.systemCaBundle = settings.systemCaBundle;
    EXPECT_EQ(exchangeWith(withFile).failure, HttpFailure::NONE);
}

}  // namespace
}  // namespace vorn
