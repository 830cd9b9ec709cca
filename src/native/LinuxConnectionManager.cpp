/*
 * Answers connection questions: whether there is a network, which certificate a server presents,
 * and what a browser view shows. A certificate check makes a request, then keeps the leaf
 * certificate and its public key as Base64 for the getters to read later. Calls that name a web
 * view first turn the handle into a view id and do without an answer when that fails. The
 * collaborators come from the settings, and most of them may be absent.
 */
#include "native/LinuxConnectionManager.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "foundation/text/Base64.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "platform/display/BrowserBackground.h"
#include "transport/HttpClient.h"
#include "transport/ServerUrl.h"
#include "transport/TransportSettings.h"

namespace vorn {
namespace {

constexpr const char* TAG = "ConnectionManager";

std::optional<std::string> publicKeyOf(const Bytes& der) {
    // d2i_X509 moves the pointer it is given, so it gets this separate one.
    const unsigned char* in = der.data();
    X509* certificate = d2i_X509(nullptr, &in, static_cast<long>(der.size()));
    if (certificate == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    // The key is borrowed from the certificate: it must not be freed and can't be used after
    // X509_free.
    if (EVP_PKEY* key = X509_get0_pubkey(certificate)) {
        unsigned char* encoded = nullptr;
        // With encoded null, OpenSSL allocates the buffer, which is freed below. The output is the
        // bare key, for RSA the PKCS#1 structure that KeyHelper reads, without the algorithm
        // wrapper of a SubjectPublicKeyInfo.
        const int length = i2d_PublicKey(key, &encoded);
        if (length > 0) {
            text = Base64::encode(std::span<const std::uint8_t>(encoded, static_cast<std::size_t>(length)));
        }
        OPENSSL_free(encoded);
    }
    X509_free(certificate);
    return text;
}

}  // namespace

LinuxConnectionManager::LinuxConnectionManager() : LinuxConnectionManager(Settings{}) {}

LinuxConnectionManager::LinuxConnectionManager(Settings settings) : settings_(std::move(settings)) {}

void LinuxConnectionManager::startSpinner() {
    if (settings_.indicator) {
        settings_.indicator(true);
    }
}

void LinuxConnectionManager::stopSpinner() {
    if (settings_.indicator) {
        settings_.indicator(false);
    }
}

std::shared_ptr<HttpClient> LinuxConnectionManager::client() const {
    return settings_.client ? settings_.client : HttpClient::shared();
}

bool LinuxConnectionManager::hasNetworkRoute() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    for (const ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // One interface that is up, running and not loopback is enough. Entries without an address
        // are passed over. This shows a usable link, not that any host can be reached.
        found = entry->ifa_addr != nullptr && (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 &&
                (flags & IFF_LOOPBACK) == 0;
    }
    ::freeifaddrs(list);
    return found;
}

bool LinuxConnectionManager::reachabilityForInternetConnection() {
    // Without a route function the answer is false, so the host probe below sends nothing either.
    return settings_.route && settings_.route();
}

bool LinuxConnectionManager::reachabilityForInternetConnectionWithHostname(const std::string& url) {
    if (!reachabilityForInternetConnection() || !ServerUrl::parse(url)) {
        return false;
    }
    HttpRequest request;
    // HEAD asks for no body, as only the outcome of the exchange matters.
    request.method = HttpRequest::Method::HEAD;
    request.url = url;
    request.timeoutMillis = TransportSettings::get()->probeTimeoutMillis;
    return client()->exchange(request).ok();
}

bool LinuxConnectionManager::checkSslCertificateWithPage(const std::string& url) {
    // Held through the whole exchange, so checks run one at a time and cert_ and key_ come from
    // the same reply. mutex_ is taken only for the short writes, which keeps the getters from
    // waiting on the network. Where both are needed, capture_ is taken first.
    std::lock_guard capture(capture_);
    {
        // Clearing up front means a failed check leaves none, not the previous server's
        // certificate.
        std::lock_guard lock(mutex_);
        cert_.reset();
        key_.reset();
    }
    if (!ServerUrl::parse(url)) {
        return false;
    }
    Log::d(TAG, "start connection");
    HttpRequest request;
    request.url = url;
    request.timeoutMillis = TransportSettings::get()->probeTimeoutMillis;
    const HttpReply reply = client()->exchange(request);
    if (!reply.ok() || !reply.leafCertificate || reply.leafCertificate->empty()) {
        Log::d(TAG, "no certificate from " + LogRedact::url(url) + (reply.ok() ? "" : ": " + reply.reason));
        return false;
    }
    std::lock_guard lock(mutex_);
    cert_ = Base64::encode(*reply.leafCertificate);
    // May be none although the check returns true, when the certificate or its key can't be
    // decoded.
    key_ = publicKeyOf(*reply.leafCertificate);
    return true;
}

std::optional<std::string> LinuxConnectionManager::getSslCertificate() {
    std::lock_guard lock(mutex_);
    return cert_;
}

std::optional<std::string> LinuxConnectionManager::getSslCertificatePublicKey() {
    std::lock_guard lock(mutex_);
    return key_;
}

void LinuxConnectionManager::setBrowserBackgroundColor(bool transparent) { BrowserBackground::set(transparent); }

std::optional<WebHost::ViewId> LinuxConnectionManager::tabView(std::int64_t handle) {
    // Negative handles name no view; 0 gives "0" and 12 gives "12".
    if (handle < 0) {
        return std::nullopt;
    }
    return std::to_string(handle);
}

std::optional<WebHost::ViewId> LinuxConnectionManager::view(std::int64_t handle) const {
    // A returned id implies that webHost is set, which is why callers use it without testing it
    // again.
    if (!settings_.webHost || !settings_.viewOf) {
        return std::nullopt;
    }
    return settings_.viewOf(handle);
}

bool LinuxConnectionManager::checkSslCertificate(std::int64_t webView) {
    const auto named = view(webView);
    const auto url = named ? settings_.webHost->getUrl(*named) : std::nullopt;
    // With no address to check, the kept results are still cleared, as a failed page check would
    // do.
    if (!url) {
        std::lock_guard capture(capture_);
        std::lock_guard lock(mutex_);
        cert_.reset();
        key_.reset();
        return false;
    }
    // Makes a new request to the view's address, whereas getSslCertificateWithPeer reads the
    // certificate the view itself holds and leaves cert_ and key_ alone.
    return checkSslCertificateWithPage(*url);
}

std::optional<std::string> LinuxConnectionManager::getBrowserTitleWithPeer(std::int64_t webView) {
    const auto named = view(webView);
    return named ? settings_.webHost->getTitle(*named) : std::nullopt;
}

std::optional<std::string> LinuxConnectionManager::getSslCertificateWithPeer(std::int64_t webView) {
    const auto named = view(webView);
    if (!named) {
        return std::nullopt;
    }
    const OptBytes certificate = settings_.webHost->getCertificate(*named);
    if (!certificate || certificate->empty()) {
        return std::nullopt;
    }
    return Base64::encode(*certificate);
}

// The handle is ignored because clearing applies to the host as a whole, cookies included.
void LinuxConnectionManager::clearBrowserCache(std::int64_t /*webView*/) {
    if (settings_.webHost) {
        settings_.webHost->clearCookiesAndCache();
    }
}

void LinuxConnectionManager::reloadBrowser(std::int64_t webView) {
    if (const auto named = view(webView)) {
        settings_.webHost->reload(*named);
    }
}

}  // namespace vorn
