#include "transport/HttpClient.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string_view>

#include "platform/run/ExchangeShield.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/ServerUrl.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

namespace {

constexpr std::size_t kMaxIdleHandles = 4;

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

struct HeaderList {
    curl_slist* list = nullptr;
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() {
        if (list != nullptr) {
            curl_slist_free_all(list);
        }
    }
    bool add(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (next == nullptr) {
            return false;
        }
        list = next;
        return true;
    }
};

// Raised by each abort: an exchange begun under an older one ends.
std::atomic<std::uint64_t>& abortGeneration() {
    static std::atomic<std::uint64_t> generation{0};
    return generation;
}

// What the callbacks of one transfer share.
struct Transfer {
    CURL* curl = nullptr;
    std::uint64_t generation = 0;
    // Started under an ExchangeShield: no abort ends it.
    bool shielded = false;
    std::size_t cap = 0;
    HttpReply* reply = nullptr;
    bool tooLarge = false;
    bool certificateSeen = false;
};

void captureLeaf(Transfer& transfer) {
    transfer.certificateSeen = true;
    const curl_tlssessioninfo* info = nullptr;
    if (curl_easy_getinfo(transfer.curl, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || info == nullptr ||
        info->backend != CURLSSLBACKEND_OPENSSL || info->internals == nullptr) {
        return;
    }
    X509* certificate = SSL_get1_peer_certificate(static_cast<SSL*>(info->internals));
    if (certificate == nullptr) {
        return;
    }
    const int length = i2d_X509(certificate, nullptr);
    if (length > 0) {
        Bytes der(static_cast<std::size_t>(length));
        unsigned char* out = der.data();
        if (i2d_X509(certificate, &out) == length) {
            transfer.reply->leafCertificate = std::move(der);
        }
    }
    X509_free(certificate);
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // The first header line arrives on the connection that carries this
    // exchange, also when the connection is a reused one.
    if (!transfer.certificateSeen) {
        captureLeaf(transfer);
    }
    const std::string_view line = trimmed(std::string_view(data, length));
    if (line.starts_with("HTTP/")) {
        transfer.reply->headers.clear();
        return length;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return length;
    }
    const std::string_view name = trimmed(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (AsciiCase::equalsIgnoreCase(name, "Content-Length")) {
        std::uint64_t declared = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), declared);
        if (error == std::errc() && end == value.data() + value.size() && declared > transfer.cap) {
            transfer.tooLarge = true;
            return 0;
        }
    }
    transfer.reply->headers.emplace_back(std::string(name), std::string(value));
    return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (length > transfer.cap - transfer.reply->body.size()) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.reply->body.append(data, length);
    return length;
}

// libcurl asks at least once a second, also while nothing arrives.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<const Transfer*>(user);
    return !transfer.shielded && abortGeneration().load() != transfer.generation ? 1 : 0;
}

HttpFailure failureOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpFailure::NONE;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpFailure::BAD_URL;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::CONNECT;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::TIMEOUT;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return HttpFailure::TLS;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return HttpFailure::BROKEN;
        default:
            return HttpFailure::OTHER;
    }
}

HttpReply failed(HttpFailure failure, std::string reason) {
    HttpReply reply;
    reply.failure = failure;
    reply.reason = std::move(reason);
    return reply;
}

}  // namespace

// The trusted authorities, made into one store on first use and shared by
// every connection of the client: the CA file's certificates, then the
// system's directory of hashed certificates (one file read per authority a
// connection asks for), then the system's bundle, read whole only when a
// connection's authority is in neither (reading it costs more than the rest
// of a short run).
struct HttpClient::Trust {
    std::vector<X509*> extra;
    std::optional<std::string> error;
    std::string directory;
    std::string bundle;

    explicit Trust(const TransportSettings& settings)
        : directory(settings.systemCaDirectory.value_or(systemPath(CURLINFO_CAPATH, X509_get_default_cert_dir()))),
          bundle(settings.systemCaBundle.value_or(systemPath(CURLINFO_CAINFO, X509_get_default_cert_file()))) {
        const std::optional<std::string>& path = settings.caFile;
        if (!path) {
            return;
        }
        BIO* in = BIO_new_file(path->c_str(), "r");
        if (in == nullptr) {
            error = "CA file cannot be read: " + *path;
            ERR_clear_error();
            return;
        }
        while (X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
            extra.push_back(certificate);
        }
        BIO_free(in);
        ERR_clear_error();
        if (extra.empty()) {
            error = "CA file holds no certificate: " + *path;
        }
    }
    ~Trust() {
        for (X509* certificate : extra) {
            X509_free(certificate);
        }
        X509_STORE_free(store_);
    }
    Trust(const Trust&) = delete;
    Trust& operator=(const Trust&) = delete;

    X509_STORE* store() const {
        std::call_once(once_, [this] {
            X509_STORE* made = X509_STORE_new();
            if (made == nullptr) {
                return;
            }
            for (X509* certificate : extra) {
                X509_STORE_add_cert(made, certificate);  // a duplicate is refused, harmlessly
            }
            X509_LOOKUP* hashed = directory.empty() ? nullptr : X509_STORE_add_lookup(made, X509_LOOKUP_hash_dir());
            if (hashed != nullptr) {
                X509_LOOKUP_add_dir(hashed, directory.c_str(), X509_FILETYPE_PEM);
            }
            X509_LOOKUP* whole = bundle.empty() ? nullptr : X509_STORE_add_lookup(made, bundleLookup());
            if (whole != nullptr) {
                X509_LOOKUP_set_method_data(whole, const_cast<Trust*>(this));
            }
            ERR_clear_error();
            store_ = made;
        });
        return store_;
    }

    static CURLcode install(CURL* /*curl*/, void* context, void* self) {
        X509_STORE* trusted = static_cast<const Trust*>(self)->store();
        if (trusted == nullptr) {
            return CURLE_SSL_CACERT_BADFILE;
        }
        SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), trusted);
        return CURLE_OK;
    }

private:
    // libcurl's own default place of one kind, else OpenSSL's.
    static std::string systemPath(CURLINFO kind, const char* fallback) {
        CurlHandle probe;
        char* path = nullptr;
        if (probe && curl_easy_getinfo(probe.get(), kind, &path) == CURLE_OK && path != nullptr) {
            return std::string(path);
        }
        return fallback != nullptr ? std::string(fallback) : std::string();
    }

    // A lookup that reads the bundle into the store the first time a
    // certificate is asked for that the store and the directory lack, and
    // answers from the store.
    static X509_LOOKUP_METHOD* bundleLookup() {
        static X509_LOOKUP_METHOD* const method = [] {
            X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("system bundle, read on first need");
            if (made != nullptr) {
                X509_LOOKUP_meth_set_get_by_subject(made, &fromBundle);
            }
            return made;
        }();
        return method;
    }

    static int fromBundle(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name, X509_OBJECT* found) {
        const auto* trust = static_cast<const Trust*>(X509_LOOKUP_get_method_data(lookup));
        X509_STORE* store = X509_LOOKUP_get_store(lookup);
        if (trust == nullptr || store == nullptr || type != X509_LU_X509) {
            return 0;
        }
        std::call_once(trust->bundleOnce_, [&] {
            BIO* in = BIO_new_file(trust->bundle.c_str(), "r");
            if (in == nullptr) {
                ERR_clear_error();
                return;
            }
            while (X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
                X509_STORE_add_cert(store, certificate);
                X509_free(certificate);
            }
            BIO_free(in);
            ERR_clear_error();
        });
        X509* certificate = nullptr;
        if (X509_STORE_lock(store) != 1) {
            return 0;
        }
        if (X509_OBJECT* kept = X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), X509_LU_X509,
                                                                 name)) {
            certificate = X509_OBJECT_get0_X509(kept);
        }
        X509_STORE_unlock(store);
        // The answer borrows the store's certificate, as OpenSSL's own lookups
        // answer: the store keeps it, and its caller takes a reference of its own.
        if (certificate == nullptr || X509_OBJECT_set1_X509(found, certificate) != 1) {
            return 0;
        }
        X509_free(certificate);
        return 1;
    }

    mutable std::once_flag once_;
    mutable std::once_flag bundleOnce_;
    mutable X509_STORE* store_ = nullptr;
};

HttpClient::HttpClient(std::shared_ptr<const TransportSettings> settings)
    : settings_(settings ? std::move(settings) : TransportSettings::get()),
      trust_(std::make_unique<const Trust>(*settings_)) {}

HttpClient::~HttpClient() = default;

void HttpClient::abortExchangesUnderWay() { abortGeneration().fetch_add(1); }

std::shared_ptr<HttpClient> HttpClient::shared() {
    static std::mutex mutex;
    static std::shared_ptr<HttpClient> client;
    const std::shared_ptr<const TransportSettings> settings = TransportSettings::get();
    std::lock_guard lock(mutex);
    if (!client || client->settings_ != settings) {
        client = std::make_shared<HttpClient>(settings);
    }
    return client;
}

CurlHandle HttpClient::take() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            CurlHandle handle = std::move(idle_.back());
            idle_.pop_back();
            return handle;
        }
    }
    return CurlHandle();
}

void HttpClient::giveBack(CurlHandle handle) {
    std::lock_guard lock(mutex_);
    if (handle && idle_.size() < kMaxIdleHandles) {
        idle_.push_back(std::move(handle));
    }
}

HttpReply HttpClient::exchange(const HttpRequest& request) noexcept {
    try {
        CurlHandle handle = take();
        HttpReply reply = exchange(handle, request);
        // A handle whose exchange failed may hold a half-closed connection.
        if (reply.ok()) {
            giveBack(std::move(handle));
        }
        return reply;
    } catch (const std::exception&) {
        return failed(HttpFailure::OTHER, "out of memory");
    }
}

HttpReply HttpClient::exchange(CurlHandle& handle, const HttpRequest& request) noexcept {
    try {
        const std::optional<ServerUrl> target = ServerUrl::parse(request.url);
        if (!target) {
            return failed(HttpFailure::BAD_URL, "not an http or https URL with a host and no user information");
        }
        if (target->isHttps() && trust_->error) {
            return failed(HttpFailure::TLS, *trust_->error);
        }
        if (!handle) {
            return failed(HttpFailure::OTHER, "no libcurl handle");
        }
        CURL* curl = handle.get();
        curl_easy_reset(curl);

        HttpReply reply;
        Transfer transfer;
        transfer.curl = curl;
        // One cap for the HTTP body and the XML reader behind it.
        transfer.cap = SOAPUtils::maxReplyBytes();
        transfer.reply = &reply;
        transfer.generation = abortGeneration().load();
        transfer.shielded = ExchangeShield::isUp();
        char errorText[CURL_ERROR_SIZE] = {};

        HeaderList headers;
        for (const auto& [name, value] : request.headers) {
            if (AsciiCase::equalsIgnoreCase(name, "Content-Length") || AsciiCase::equalsIgnoreCase(name, "Expect")) {
                continue;
            }
            if (!headers.add(name + ": " + value)) {
                return failed(HttpFailure::OTHER, "out of memory");
            }
        }
        // libcurl would otherwise ask for "100-continue" before larger bodies.
        if (!headers.add("Expect:")) {
            return failed(HttpFailure::OTHER, "out of memory");
        }

        const long timeout = static_cast<long>(request.timeoutMillis > 0 ? request.timeoutMillis : 1);
        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // The shared store stands in for libcurl's own reading of the bundle.
        curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Trust::install);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, const_cast<Trust*>(trust_.get()));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        // Handles are reused: every exchange sets its method afresh.
        curl_easy_setopt(curl, CURLOPT_NOBODY, request.method == HttpRequest::Method::HEAD ? 1L : 0L);
        if (request.method == HttpRequest::Method::POST) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        } else if (request.method == HttpRequest::Method::GET) {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }

        const CURLcode code = curl_easy_perform(curl);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        if (transfer.tooLarge) {
            return failed(HttpFailure::TOO_LARGE,
                          "reply longer than " + std::to_string(transfer.cap) + " bytes");
        }
        if (code != CURLE_OK) {
            const std::string detail = errorText[0] != '\0' ? std::string(errorText) : curl_easy_strerror(code);
            return failed(failureOf(code), detail);
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply.status = static_cast<std::int32_t>(status);
        return reply;
    } catch (const std::exception&) {
        return failed(HttpFailure::OTHER, "out of memory");
    }
}

}  // namespace vorn
