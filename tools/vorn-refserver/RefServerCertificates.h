#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <string_view>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// The reference server's certificates, made fresh at start: an authority of
// its own (trusted by a client through its CA-file setting), a server
// certificate for 127.0.0.1 and localhost, and one for another host name that
// the same authority signed, so only the host-name check refuses it. Valid
// from an hour before start for 30 days.
class RefServerCertificates {
public:
    RefServerCertificates();
    ~RefServerCertificates();
    RefServerCertificates(const RefServerCertificates&) = delete;
    RefServerCertificates& operator=(const RefServerCertificates&) = delete;

    static constexpr std::string_view OTHER_HOST = "wrong-host.invalid";

    // PEM of the authority, for a client's CA file.
    std::string authorityPem() const;
    // DER of the loopback server certificate (what a client captures).
    Bytes serverDer() const;

    X509* serverCertificate() const { return server_.certificate; }
    EVP_PKEY* serverKey() const { return server_.key; }
    X509* otherHostCertificate() const { return other_.certificate; }
    EVP_PKEY* otherHostKey() const { return other_.key; }

private:
    struct Pair {
        X509* certificate = nullptr;
        EVP_PKEY* key = nullptr;
    };
    static void release(Pair& pair);

    Pair authority_;
    Pair server_;
    Pair other_;
};

}  // namespace vorn
