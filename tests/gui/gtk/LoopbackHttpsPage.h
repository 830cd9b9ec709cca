/*
 * Serves fixed HTML pages over HTTPS from a thread of its own for as long as the object lives. The
 * constructor registers the handlers, binds a free port and only then starts the thread, so url()
 * is right once the object exists. The certificate handed out as PEM or DER is the same X509 the
 * server presents, picked by one choice made at construction.
 */
#pragma once

#include <httplib.h>
#include <openssl/pem.h>

#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "RefServerCertificates.h"
#include "vocabulary/base/Bytes.h"

namespace vorn::test {

// A page server on a loopback port over TLS with the reference server's
// certificates: "/" links to "/other" in a new window, further pages may be
// added before the first request. It presents the certificate for the
// loopback host, or the one the same authority issued for another host.
class LoopbackHttpsPage {
public:
    enum class Presents { LOOPBACK, OTHER_HOST };

    explicit LoopbackHttpsPage(std::map<std::string, std::string> pages = {}, Presents presents = Presents::LOOPBACK)
        : presents_(presents), server_(certificate(), presents_ == Presents::LOOPBACK ? certificates_.serverKey()
                                                                                      : certificates_.otherHostKey()) {
        for (const auto& [path, html] : pages) {
            // The handler keeps its own copy of the HTML, since it runs after the constructor's
            // map may be gone.
            server_.Get(path, [html](const httplib::Request&, httplib::Response& response) {
                response.set_content(html, "text/html");
            });
        }
        server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                "<html><head><title>Bank</title></head><body><a id=\"w\" target=\"_blank\" "
                "href=\"/other\">w</a></body></html>",
                "text/html");
        });
        server_.Get("/other", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>Other</title></head><body>other</body></html>", "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("no loopback port");
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackHttpsPage() {
        server_.stop();
        // The thread runs inside server_, so it must end before the members are destroyed.
        thread_.join();
    }
    std::string url(const std::string& path = "/") const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    std::string certificatePem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, certificate());
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // data points into the BIO's own buffer, so the text is copied before BIO_free.
        std::string pem(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        return pem;
    }
    Bytes certificateDer() const {
        Bytes der(static_cast<std::size_t>(i2d_X509(certificate(), nullptr)));
        // i2d_X509 moves the pointer it is given past the written bytes, so it gets a copy of the
        // start address.
        unsigned char* out = der.data();
        i2d_X509(certificate(), &out);
        return der;
    }
    std::string authorityPem() const { return certificates_.authorityPem(); }

private:
    X509* certificate() const {
        return presents_ == Presents::LOOPBACK ? certificates_.serverCertificate()
                                               : certificates_.otherHostCertificate();
    }

    // Members are initialised in this order: server_ needs certificate(), which reads
    // certificates_ and presents_, so both stay above it.
    RefServerCertificates certificates_;
    Presents presents_;
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};


}  // namespace vorn::test
