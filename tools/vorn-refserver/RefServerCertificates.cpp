/*
 * Builds three key and certificate pairs in memory with OpenSSL and hands them out as raw pointers
 * or as encoded text and bytes. The constructor makes the self-signed authority first, because its
 * key then signs the loopback certificate and the one for the other host name. The class owns the
 * pairs until destruction, so pointers taken from its accessors must not outlive it. A failed step
 * that is checked surfaces as a std::runtime_error naming that step.
 */
#include "RefServerCertificates.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace vorn {

namespace {

// Empties OpenSSL's per-thread error queue before throwing, so that a later, unrelated OpenSSL
// call on this thread does not report this failure as its own.
void check(bool ok, const char* what) {
    if (!ok) {
        ERR_clear_error();
        throw std::runtime_error(std::string("certificate: ") + what);
    }
}

EVP_PKEY* newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(key != nullptr, "key generation");
    return key;
}

// The context gives the extension text its meaning: "hash" is computed from the subject's public
// key, and "keyid:always" copies the key identifier of the issuer. The public key must therefore
// be set before this is called, and the authority must already carry its own identifier.
// X509_add_ext stores a copy, so the extension is freed here whether or not adding worked.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    const int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    check(added == 1, "extension");
}

// A certificate for `subject`, signed by the issuer (itself when none).
X509* newCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool authority,
                     const char* altNames) {
    X509* certificate = X509_new();
    check(certificate != nullptr, "allocation");
    // The field counts from zero: 2 means X.509 version 3, the version that may carry extensions.
    X509_set_version(certificate, 2);
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Clears the top bit, so 0xFF becomes 0x7F. A set top bit would need a leading zero byte to
    // stay positive in DER, making 17 bytes of the 16.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    check(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate)) != nullptr, "serial");
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30L * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("vorn reference server"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    // Without an issuer the certificate is its own signer. Its subject name must be complete by
    // now, since the next line copies it as the issuer name.
    X509* signer = issuer != nullptr ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    if (authority) {
        addExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(certificate, signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate, signer, NID_key_usage, "critical,digitalSignature,keyAgreement");
        addExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
        addExtension(certificate, signer, NID_subject_alt_name, altNames);
        addExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers every field and extension set above.
    // X509_sign returns the signature's size, and 0 on failure.
    check(X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return certificate;
}

}  // namespace

RefServerCertificates::RefServerCertificates() {
    // A constructor that throws never reaches the destructor, so the pairs finished so far are
    // released here. Those not yet made still hold null, which both free functions accept.
    try {
        authority_.key = newKey();
        authority_.certificate =
            newCertificate("vorn reference authority", authority_.key, nullptr, nullptr, true, nullptr);
        server_.key = newKey();
        server_.certificate = newCertificate("127.0.0.1", server_.key, authority_.certificate, authority_.key, false,
                                             "IP:127.0.0.1,DNS:localhost");
        other_.key = newKey();
        const std::string otherNames = "DNS:" + std::string(OTHER_HOST);
        other_.certificate = newCertificate(std::string(OTHER_HOST).c_str(), other_.key, authority_.certificate,
                                            authority_.key, false, otherNames.c_str());
    } catch (...) {
        release(authority_);
        release(server_);
        release(other_);
        throw;
    }
}

RefServerCertificates::~RefServerCertificates() {
    release(authority_);
    release(server_);
    release(other_);
}

// Resetting the pair to nulls makes a second release of it do nothing.
void RefServerCertificates::release(Pair& pair) {
    X509_free(pair.certificate);
    EVP_PKEY_free(pair.key);
    pair = Pair{};
}

std::string RefServerCertificates::authorityPem() const {
    BIO* out = BIO_new(BIO_s_mem());
    check(out != nullptr && PEM_write_bio_X509(out, authority_.certificate) == 1, "PEM");
    char* data = nullptr;
    const long length = BIO_get_mem_data(out, &data);
    // The data pointer refers to memory owned by the BIO, so the text is copied out before
    // BIO_free.
    std::string pem(data, static_cast<std::size_t>(length));
    BIO_free(out);
    return pem;
}

Bytes RefServerCertificates::serverDer() const {
    // The first call, with no buffer, only returns the encoded length. The second writes the bytes
    // and advances the pointer it is given, which is why it gets a separate variable.
    const int length = i2d_X509(server_.certificate, nullptr);
    check(length > 0, "DER");
    Bytes der(static_cast<std::size_t>(length));
    unsigned char* out = der.data();
    i2d_X509(server_.certificate, &out);
    return der;
}

}  // namespace vorn
