#pragma once

// An HTTP/1.1 responder on the loopback interface, for the run target: the
// client's transport (libcurl, its header and body callbacks, the SOAP
// reply's reader) meets the bytes a test wrote as they leave a socket. One
// connection at a time; each is read to the end of its request, answered
// with the handler's bytes as they stand (status line and headers included)
// and closed, so no reply can hold the client waiting.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "vocabulary/base/AsciiCase.h"

namespace vorn::fuzz {

class LoopbackHttp {
public:
    // The request's method line and body; the whole reply.
    using Handler = std::function<std::string(std::string_view requestLine, const std::string& body)>;

    // Started once for the process; its thread waits in accept until the process ends.
    static LoopbackHttp& instance() {
        static LoopbackHttp* const server = new LoopbackHttp();
        return *server;
    }

    // "http://127.0.0.1:port".
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Called on the responder's thread while the client waits for the reply.
    void setHandler(Handler handler) { handler_ = std::move(handler); }

private:
    LoopbackHttp() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            std::abort();
        }
        port_ = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }

    void serve() {
        for (;;) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            answer(connection);
            ::close(connection);
        }
    }

    void answer(int connection) {
        std::string request;
        char buffer[16384];
        std::size_t headEnd = std::string::npos;
        while ((headEnd = request.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t length = contentLength(std::string_view(request).substr(0, headEnd));
        std::string body = request.substr(headEnd + 4);
        while (body.size() < length) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            body.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string_view line = std::string_view(request).substr(0, request.find("\r\n"));
        const std::string reply = handler_ ? handler_(line, body) : std::string("HTTP/1.1 500 No handler\r\n\r\n");
        for (std::size_t sent = 0; sent < reply.size();) {
            const ssize_t put = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (put <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(put);
        }
        ::shutdown(connection, SHUT_WR);
    }

    static std::size_t contentLength(std::string_view head) {
        std::size_t at = 0;
        while (at < head.size()) {
            const std::size_t end = std::min(head.find("\r\n", at), head.size());
            const std::string_view line = head.substr(at, end - at);
            at = end + 2;
            const std::size_t colon = line.find(':');
            if (colon != std::string_view::npos && AsciiCase::equalsIgnoreCase(line.substr(0, colon), "Content-Length")) {
                return static_cast<std::size_t>(std::strtoull(std::string(line.substr(colon + 1)).c_str(), nullptr, 10));
            }
        }
        return 0;
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    Handler handler_;
};

}  // namespace vorn::fuzz
