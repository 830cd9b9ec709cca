#include "transport/ServerUrl.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include <curl/curl.h>

#include "vocabulary/base/AsciiCase.h"

namespace vorn {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};

struct PartDeleter {
    void operator()(char* part) const noexcept { curl_free(part); }
};

using Part = std::unique_ptr<char, PartDeleter>;

// The part, or none when the URL has none.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned int flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, flags) != CURLUE_OK || raw == nullptr) {
        return std::nullopt;
    }
    Part held(raw);
    return std::string(held.get());
}

bool hasControlOrBlank(std::string_view text) {
    for (const unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

// The part between the scheme's "://" and the path, query or fragment; none
// when the scheme is not followed by "://" (a "://" further on belongs to the
// path or query, not to this URL's host).
std::optional<std::string_view> authorityOf(std::string_view text) {
    const std::size_t start = text.find(':');
    if (start == std::string_view::npos || text.substr(start, 3) != "://") {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(start + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

}  // namespace

ServerUrl::ServerUrl(std::string scheme, std::string host, std::int32_t port)
    : scheme_(std::move(scheme)), host_(std::move(host)), port_(port) {}

std::optional<ServerUrl> ServerUrl::parse(std::string_view text) {
    if (text.empty() || hasControlOrBlank(text)) {
        return std::nullopt;
    }
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) {
        return std::nullopt;
    }
    const std::string copy(text);
    if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    std::optional<std::string> scheme = part(url.get(), CURLUPART_SCHEME);
    if (!scheme) {
        return std::nullopt;
    }
    *scheme = AsciiCase::lower(*scheme);
    if (*scheme != "http" && *scheme != "https") {
        return std::nullopt;
    }
    // "user@host" and "user:password@host" both name user information; so
    // does a bare "@host".
    const std::optional<std::string_view> authority = authorityOf(copy);
    // A host is taken as written: an escape would be decoded into another
    // name (one that need not parse again), and names outside ASCII arrive
    // as punycode.
    if (authority && std::any_of(authority->begin(), authority->end(), [](char c) {
            return c == '%' || static_cast<unsigned char>(c) >= 0x80;
        })) {
        return std::nullopt;
    }
    if (!authority || authority->empty() || authority->find('@') != std::string_view::npos ||
        part(url.get(), CURLUPART_USER) || part(url.get(), CURLUPART_PASSWORD) ||
        part(url.get(), CURLUPART_OPTIONS)) {
        return std::nullopt;
    }
    std::optional<std::string> host = part(url.get(), CURLUPART_HOST);
    if (!host || host->empty()) {
        return std::nullopt;
    }
    std::optional<std::string> port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!port) {
        return std::nullopt;
    }
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), number);
    if (error != std::errc() || end != port->data() + port->size() || number < 1 || number > 65535) {
        return std::nullopt;
    }
    return ServerUrl(std::move(*scheme), AsciiCase::lower(*host), number);
}

bool ServerUrl::isAcceptable(std::optional<std::string_view> text) {
    return text.has_value() && parse(*text).has_value();
}

bool ServerUrl::isLoopback() const {
    if (host_ == "localhost" || host_ == "[::1]") {
        return true;
    }
    return host_.starts_with("127.") && host_.find_first_not_of("0123456789.") == std::string::npos;
}

std::string ServerUrl::origin() const {
    return scheme_ + "://" + host_ + ":" + std::to_string(port_);
}

}  // namespace vorn
