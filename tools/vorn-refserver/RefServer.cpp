#include "RefServer.h"

#include "RefCodePicture.h"
#include "RefMeetingRoom.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "foundation/text/URLEncoder.h"
#include "protocol/messages/soap/SOAPUtils.h"

namespace vorn {

namespace {

constexpr std::string_view kSoapType = "application/soap+xml; charset=UTF-8";
constexpr std::string_view kDefaultPing = "KELMAR reference server";
// A request held by a "slow" fault waits at most this long when nobody
// releases it.
constexpr auto kSlowLimit = std::chrono::seconds(60);

std::string_view localName(std::string_view tag) {
    const std::size_t colon = tag.find(':');
    return colon == std::string_view::npos ? tag : tag.substr(colon + 1);
}

// The operation element's name below the envelope's body, if any.
std::string operationOf(const SOAPElement& envelope) {
    for (const auto& part : envelope.getChildren()) {
        if (part->isTextElement() || localName(part->getTagName()) != "Body") {
            continue;
        }
        for (const auto& operation : part->getChildren()) {
            if (!operation->isTextElement()) {
                return std::string(localName(operation->getTagName()));
            }
        }
    }
    return std::string();
}

OptBytes derOf(const X509* certificate) {
    if (certificate == nullptr) {
        return std::nullopt;
    }
    const int length = i2d_X509(certificate, nullptr);
    if (length <= 0) {
        return std::nullopt;
    }
    Bytes der(static_cast<std::size_t>(length));
    unsigned char* out = der.data();
    i2d_X509(certificate, &out);
    return der;
}

bool matches(RefFault::Target target, std::string_view operation, bool ping) {
    switch (target) {
        case RefFault::Target::ANY:
            return !ping;
        case RefFault::Target::BINDING:
            return operation == "KELMARbinding";
        case RefFault::Target::REQUEST:
            return operation == "KELMARrequest";
        case RefFault::Target::PING:
            return ping;
    }
    return false;
}

std::int32_t intParam(const httplib::Request& request, const char* name, std::int32_t fallback) {
    if (!request.has_param(name)) {
        return fallback;
    }
    return std::stoi(request.get_param_value(name));
}

RefBindingStep stepOf(const nlohmann::json& row) {
    RefBindingStep step;
    step.statusSp = row.at("statusSp").get<std::string>();
    if (row.contains("returnStatus")) {
        step.returnStatus = row["returnStatus"].get<std::string>();
    }
    if (row.contains("returnUri")) {
        step.returnUri = row["returnUri"].get<std::string>();
    }
    if (row.contains("version")) {
        step.version = row["version"].is_null() ? std::nullopt
                                                : std::optional<std::string>(row["version"].get<std::string>());
    }
    step.sign = row.value("sign", step.sign);
    step.corruptSignature = row.value("corruptSignature", step.corruptSignature);
    step.withSecret = row.value("withSecret", step.withSecret);
    step.secretInWait = row.value("secretInWait", step.secretInWait);
    step.errorMessage = row.value("errorMessage", step.errorMessage);
    step.sticky = row.value("sticky", step.sticky);
    return step;
}

}  // namespace

struct RefServer::Impl {
    struct ActiveFault {
        RefFault fault;
        std::int32_t skip;
        std::int32_t left;  // 0: without end
    };

    RefServerOptions options;
    RefServerCertificates certificates;
    std::shared_ptr<RefProtocolSide> protocol;
    std::shared_ptr<RefMeetingRoom> room;
    RefBindingSide binding;

    mutable std::mutex mutex;
    std::condition_variable slowWake;
    std::condition_variable recorded;
    // Signalled after every request answered, for the requests whose answers are held.
    std::condition_variable answeredWake;
    bool stopping = false;
    std::uint64_t slowGeneration = 0;
    std::vector<ActiveFault> faults;
    std::vector<RefRequestRecord> records;
    std::int32_t pingStatus = 200;
    std::string pingBody = std::string(kDefaultPing);
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    std::unique_ptr<httplib::Server> http;
    std::unique_ptr<httplib::SSLServer> https;
    std::thread httpThread;
    std::thread httpsThread;
    std::uint16_t httpPort = 0;
    std::uint16_t httpsPort = 0;
    std::atomic<bool> httpDone{false};
    std::atomic<bool> httpsDone{false};

    explicit Impl(RefServerOptions o, std::shared_ptr<RefProtocolSide> p)
        : options(std::move(o)), protocol(std::move(p)) {}

    // --- faults (callers hold the mutex)

    // The request fault this request meets, counting it down.
    std::optional<RefFault> takeFault(std::string_view operation, bool ping) {
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (!matches(it->fault.target, operation, ping)) {
                continue;
            }
            if (it->skip > 0) {
                --it->skip;
                return std::nullopt;
            }
            if (it->fault.kind == RefFault::Kind::WRONG_CERTIFICATE) {
                continue;
            }
            RefFault fault = it->fault;
            if (it->left > 0 && --it->left == 0) {
                faults.erase(it);
            }
            return fault;
        }
        return std::nullopt;
    }

    bool wrongCertificatePending() const {
        for (const auto& active : faults) {
            if (active.fault.kind == RefFault::Kind::WRONG_CERTIFICATE) {
                return true;
            }
        }
        return false;
    }

    // Whether this handshake shows the other host's certificate.
    bool takeWrongCertificate() {
        std::lock_guard lock(mutex);
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->fault.kind != RefFault::Kind::WRONG_CERTIFICATE || it->skip > 0) {
                continue;
            }
            if (it->left > 0 && --it->left == 0) {
                faults.erase(it);
            }
            return true;
        }
        return false;
    }

    static int onHandshake(SSL* ssl, void* self) {
        auto& impl = *static_cast<Impl*>(self);
        if (impl.takeWrongCertificate()) {
            SSL_use_certificate(ssl, impl.certificates.otherHostCertificate());
            SSL_use_PrivateKey(ssl, impl.certificates.otherHostKey());
        }
        return 1;
    }

    void record(const httplib::Request& request, bool tls, std::string operation) {
        RefRequestRecord entry;
        entry.method = request.method;
        entry.path = request.path;
        entry.tls = tls;
        entry.remotePort = request.remote_port;
        for (const auto& [name, value] : request.headers) {
            entry.headers.emplace_back(name, value);
        }
        entry.body = request.body;
        entry.operation = std::move(operation);
        entry.atMillis = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                               started)
                             .count();
        records.push_back(std::move(entry));
        recorded.notify_all();
    }

    // Holds the request until the server stops or the test releases it.
    void holdSlow(std::unique_lock<std::mutex>& lock) {
        const std::uint64_t generation = slowGeneration;
        slowWake.wait_for(lock, kSlowLimit, [&] { return stopping || slowGeneration != generation; });
    }

    // Applies a request fault; `normal` is the reply the request would get.
    void apply(const RefFault& fault, httplib::Response& response, const std::string& normal,
               std::unique_lock<std::mutex>& lock, const std::string& base) {
        switch (fault.kind) {
            case RefFault::Kind::TRUNCATED: {
                auto text = std::make_shared<std::string>(normal);
                response.set_content_provider(text->size(), std::string(kSoapType),
                                              [text](std::size_t, std::size_t, httplib::DataSink& sink) {
                                                  sink.write(text->data(), text->size() / 2);
                                                  return false;
                                              });
                return;
            }
            case RefFault::Kind::DROPPED:
                response.set_content_provider(normal.size(), std::string(kSoapType),
                                              [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                return;
            case RefFault::Kind::OVERSIZED: {
                std::string big = normal;
                if (big.size() < fault.bytes) {
                    big.append(fault.bytes - big.size(), ' ');
                }
                response.set_content(big, std::string(kSoapType));
                return;
            }
            case RefFault::Kind::SLOW:
                holdSlow(lock);
                response.set_content(normal, std::string(kSoapType));
                return;
            case RefFault::Kind::CONTENT_TYPE:
                response.set_content(normal, "text/plain");
                return;
            case RefFault::Kind::HTML:
                response.set_content(
                    "<!DOCTYPE html><html><head><title>Unavailable</title></head>"
                    "<body><p>The service is not available.</p></body></html>",
                    "text/html; charset=utf-8");
                return;
            case RefFault::Kind::REDIRECT:
                response.set_redirect(base + "/moved", 302);
                return;
            case RefFault::Kind::ERROR_STATUS:
                response.status = fault.status;
                return;
            case RefFault::Kind::WRONG_CERTIFICATE:
                return;
        }
    }

    // A held answer, once the protocol side gives it; none when the server stops or the limit passed.
    std::optional<std::string> waitHeld(std::uint64_t token, std::unique_lock<std::mutex>& lock) {
        const auto until = std::chrono::steady_clock::now() + kSlowLimit;
        while (!stopping) {
            if (auto reply = protocol->resumeHeld(token)) {
                return reply;
            }
            if (answeredWake.wait_until(lock, until) == std::cv_status::timeout) {
                return protocol->resumeHeld(token);
            }
        }
        return std::nullopt;
    }

    // The reply text a request gets when nothing goes wrong.
    std::optional<std::string> answer(const SOAPElement* envelope, const std::string& operation,
                                      const httplib::Request& request) {
        if (envelope == nullptr) {
            return std::nullopt;
        }
        if (operation == "KELMARbinding") {
            const auto parsed = RefBindingSide::read(*envelope);
            if (!parsed) {
                return std::nullopt;
            }
            OptBytes certificate;
            if (request.ssl != nullptr) {
                certificate = derOf(SSL_get_certificate(request.ssl));
            }
            std::string reply = binding.answer(*parsed, certificate);
            if (parsed->kind == RefBindingSide::Kind::BIND && parsed->bindingId && protocol) {
                if (const auto outcome = binding.outcome(*parsed->bindingId)) {
                    protocol->onBindingKey(outcome->bindingKey);
                }
            }
            return reply;
        }
        if (operation == "KELMARrequest" && protocol) {
            protocol->onServerCertificate(request.ssl != nullptr ? derOf(SSL_get_certificate(request.ssl))
                                                                 : std::nullopt);
            return protocol->answer(*envelope, request.body);
        }
        return std::nullopt;
    }

    void onPost(const httplib::Request& request, httplib::Response& response, bool tls) {
        // The server's own caps: a client's reply cap, set in the same
        // process, does not apply to the requests it sends.
        const std::unique_ptr<SOAPElement> envelope =
            SOAPUtils::read(request.body, SOAPUtils::DEFAULT_MAX_REPLY_BYTES, SOAPUtils::DEFAULT_MAX_REPLY_ELEMENTS)
                .root;
        const std::string operation = envelope ? operationOf(*envelope) : std::string();
        std::unique_lock lock(mutex);
        record(request, tls, operation);
        std::optional<RefFault> fault = takeFault(operation, false);
        // A held request is answered as the server stands when it lets go.
        if (fault && fault->kind == RefFault::Kind::SLOW) {
            holdSlow(lock);
            fault.reset();
        }
        std::optional<std::string> normal;
        try {
            normal = answer(envelope.get(), operation, request);
            if (!normal && protocol && operation == "KELMARrequest") {
                if (const auto token = protocol->takeHeld()) {
                    normal = waitHeld(*token, lock);
                }
            }
        } catch (const std::exception&) {
            normal.reset();
        }
        answeredWake.notify_all();
        if (wrongCertificatePending()) {
            response.set_header("Connection", "close");
        }
        if (fault) {
            apply(*fault, response, normal.value_or(std::string()), lock, baseOf(tls));
            return;
        }
        if (!normal) {
            response.status = 500;
            return;
        }
        response.set_content(*normal, std::string(kSoapType));
    }

    void onPing(const httplib::Request& request, httplib::Response& response, bool tls) {
        std::unique_lock lock(mutex);
        record(request, tls, std::string());
        if (const std::optional<RefFault> fault = takeFault({}, true)) {
            apply(*fault, response, pingBody, lock, baseOf(tls));
            return;
        }
        response.status = pingStatus;
        if (!pingBody.empty()) {
            response.set_content(pingBody, "text/plain");
        }
    }

    std::string baseOf(bool tls) const {
        return (tls ? "https://" : "http://") + options.host + ":" + std::to_string(tls ? httpsPort : httpPort);
    }

    // --- the control path

    void control(httplib::Server& server) {
        server.Get("/control/requests", [this](const httplib::Request&, httplib::Response& response) {
            nlohmann::json list = nlohmann::json::array();
            std::lock_guard lock(mutex);
            for (const auto& entry : records) {
                nlohmann::json headers = nlohmann::json::array();
                for (const auto& [name, value] : entry.headers) {
                    headers.push_back({name, value});
                }
                list.push_back({{"method", entry.method},
                                {"path", entry.path},
                                {"tls", entry.tls},
                                {"operation", entry.operation},
                                {"headers", headers},
                                {"body", entry.body},
                                {"at", entry.atMillis}});
            }
            response.set_content(list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                 "application/json");
        });
        // A plain page for a client's content view to show.
        server.Get("/control/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!DOCTYPE html><html><head><title>Reference shop</title></head>"
                                 "<body><h1>Reference shop</h1><p>A page to come back to.</p></body></html>",
                                 "text/html");
        });
        server.Post("/control/reset", [this](const httplib::Request&, httplib::Response& response) {
            reset();
            response.set_content("{}", "application/json");
        });
        server.Post("/control/release", [this](const httplib::Request&, httplib::Response& response) {
            release();
            response.set_content("{}", "application/json");
        });
        server.Post("/control/fault", [this](const httplib::Request& request, httplib::Response& response) {
            const auto kind = RefFault::kindNamed(request.get_param_value("kind"));
            const auto target = RefFault::targetNamed(request.has_param("target") ? request.get_param_value("target")
                                                                                   : std::string("any"));
            if (!kind || !target) {
                response.status = 400;
                return;
            }
            RefFault fault;
            fault.kind = *kind;
            fault.target = *target;
            fault.skip = intParam(request, "skip", 0);
            fault.count = intParam(request, "count", 1);
            fault.status = intParam(request, "status", fault.status);
            fault.bytes = static_cast<std::size_t>(intParam(request, "bytes", static_cast<std::int32_t>(fault.bytes)));
            add(fault);
            response.set_content("{}", "application/json");
        });
        server.Post("/control/ping", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            pingStatus = intParam(request, "status", 200);
            pingBody = request.has_param("body") ? request.get_param_value("body") : std::string(kDefaultPing);
            response.set_content("{}", "application/json");
        });
        server.Post("/control/binding", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.get_param_value("kind");
            const RefBindingSide::Kind kind = name == "wait"   ? RefBindingSide::Kind::WAIT
                                              : name == "stop" ? RefBindingSide::Kind::STOP
                                                               : RefBindingSide::Kind::BIND;
            std::vector<RefBindingStep> steps;
            try {
                for (const auto& row : nlohmann::json::parse(request.body)) {
                    steps.push_back(stepOf(row));
                }
            } catch (const std::exception&) {
                response.status = 400;
                return;
            }
            std::lock_guard lock(mutex);
            binding.script(kind, std::move(steps));
            response.set_content("{}", "application/json");
        });
        server.Post("/control/launch", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string op = request.has_param("op") ? request.get_param_value("op") : std::string("open");
            const bool https = !request.has_param("scheme") || request.get_param_value("scheme") != "http";
            RefProtocolSide::Values values;
            for (const auto& [name, value] : request.params) {
                values.emplace(name, value);
            }
            const std::optional<RefServer::Launch> issued = issueNamed(op, values, https);
            if (!issued) {
                response.status = 400;
                return;
            }
            const RefServer::Launch& launch = *issued;
            response.set_content(nlohmann::json{{"launch", launch.callback},
                                                {"link", launch.link},
                                                {"bindingId", Base64::encode(launch.bindingId)}}
                                     .dump(),
                                 "application/json");
        });
        server.Get("/control/state", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mutex);
            response.set_content(protocol ? protocol->stateJson() : std::string("{}"), "application/json");
        });
        server.Get("/control/authkey", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mutex);
            const OptBytes key = protocol ? protocol->expectedAuthKey() : std::nullopt;
            response.set_content(
                nlohmann::json{{"authKey", key ? nlohmann::json(Base64::encode(*key)) : nlohmann::json()}}.dump(),
                "application/json");
        });
        server.Get("/control/outcome", [this](const httplib::Request& request, httplib::Response& response) {
            Bytes id;
            try {
                id = Base64::decode(request.get_param_value("bindingId"));
            } catch (const std::exception&) {
                response.status = 400;
                return;
            }
            std::lock_guard lock(mutex);
            const auto found = binding.outcome(id);
            if (!found) {
                response.status = 404;
                return;
            }
            const auto text = [](const OptBytes& bytes) {
                return bytes ? nlohmann::json(Base64::encode(*bytes)) : nlohmann::json();
            };
            response.set_content(nlohmann::json{{"verdict", found->verdict},
                                                {"bindingKey", text(found->bindingKey)},
                                                {"authKey", text(found->authKey)}}
                                     .dump(),
                                 "application/json");
        });
    }

    // A picture of the posted text as a QR code, as a service shows a launch ("format=jpeg" or PNG).
    static void codePicture(httplib::Server& server) {
        server.Post("/control/code-picture", [](const httplib::Request& request, httplib::Response& response) {
            const bool jpeg = request.has_param("format") && request.get_param_value("format") == "jpeg";
            try {
                const Bytes picture =
                    RefCodePicture::of(request.body, jpeg ? RefCodePicture::Format::JPEG : RefCodePicture::Format::PNG);
                response.set_content(std::string(picture.begin(), picture.end()), jpeg ? "image/jpeg" : "image/png");
            } catch (const std::exception&) {
                response.status = 400;
            }
        });
    }

    void meetingRoomState(httplib::Server& server) {
        server.Get("/control/room", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mutex);
            if (!room) {
                response.status = 404;
                return;
            }
            response.set_content(room->stateJson(), "application/json");
        });
        server.Post("/control/room", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            if (!room || !request.has_param("hold")) {
                response.status = room ? 400 : 404;
                return;
            }
            room->holdFirst(request.get_param_value("hold") == "1");
            response.set_content(room->stateJson(), "application/json");
        });
    }

    void routes(httplib::Server& server, bool tls) {
        // An idle kept-alive connection holds up a stop this long at most.
        server.set_keep_alive_timeout(1);
        server.set_keep_alive_max_count(1000);
        // A reply goes out in more than one write; without this, delayed
        // acknowledgements hold every reply on a kept connection.
        server.set_tcp_nodelay(true);
        const std::string r3(R3_PATH);
        server.Post(r3, [this, tls](const httplib::Request& request, httplib::Response& response) {
            onPost(request, response, tls);
        });
        server.Get(r3 + "/ping", [this, tls](const httplib::Request& request, httplib::Response& response) {
            onPing(request, response, tls);
        });
        control(server);
        meetingRoomState(server);
        codePicture(server);
        // The workspace that the pushed set-up commands name.
        server.Get(std::string(WORKSPACE_PATH), [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                "<html><head><title>Reference workspace</title></head><body>Reference workspace</body></html>",
                "text/html; charset=UTF-8");
        });
        server.Get(std::string(SIGNED_IN_PATH), [this](const httplib::Request& request, httplib::Response& response) {
            std::optional<std::string> refused;
            if (request.has_param("authId")) {
                std::lock_guard lock(mutex);
                refused = protocol ? protocol->refusal(request.get_param_value("authId")) : std::nullopt;
            }
            if (refused) {
                // The server's own text, escaped all the same.
                std::string text;
                for (const char c : *refused) {
                    text += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
                }
                response.set_content("<html><head><title>Sign-in refused</title></head><body><h1>Sign-in refused</h1>"
                                     "<p>" + text + "</p></body></html>",
                                     "text/html; charset=UTF-8");
                return;
            }
            response.set_content(
                "<html><head><title>Signed in</title></head><body><h1>Signed in</h1>"
                "<p>The reference server has confirmed your identity.</p></body></html>",
                "text/html; charset=UTF-8");
        });
        server.Get(std::string(ERASED_PATH), [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                "<html><head><title>Identity erased</title></head><body><h1>Identity erased</h1>"
                "<p>Your identity at the reference server is gone. Signing in here needs a new one.</p></body></html>",
                "text/html; charset=UTF-8");
        });
        server.Get(std::string(PORTAL_PATH), [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                "<html><head><title>Reference portal</title></head><body><h1>Reference portal</h1>"
                "<p>A page of the reference server, opened from your workspace apps.</p></body></html>",
                "text/html; charset=UTF-8");
        });
        // Anything else is recorded and not found.
        const auto unknown = [this, tls](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            record(request, tls, std::string());
            response.status = 404;
        };
        server.Get(".*", unknown);
        server.Post(".*", unknown);
    }

    RefServer::Launch issue(RefProtocolSide::Run run, bool https) {
        RefServer::Launch launch = freshLaunch(https);
        std::lock_guard lock(mutex);
        binding.registerLaunch(launch.bindingId, launch.authId, launch.bindingKey);
        if (protocol) {
            protocol->prepare(run, launch.bindingKey);
        }
        return launch;
    }

    // A fresh authId, binding identifier and binding key with the launch's two texts.
    RefServer::Launch freshLaunch(bool https) const {
        RefServer::Launch launch;
        launch.authId = VornCryptoServices::generateRandom(16);
        launch.bindingId = VornCryptoServices::generateRandom(16);
        launch.bindingKey = VornCryptoServices::generateRandom(16);
        const std::string r3 = baseOf(https) + std::string(R3_PATH);
        const std::string query = "authId=" + URLEncoder::encode(Base64::encode(launch.authId)) +
                                  "&bindingId=" + URLEncoder::encode(Base64::encode(launch.bindingId)) +
                                  "&bindingKey=" + URLEncoder::encode(Base64::encode(launch.bindingKey));
        launch.callback = "kelmar://callback?" + query + "&r3Url=" + URLEncoder::encode(r3);
        // The link form names no endpoint: it is the one on the link's own host.
        launch.link = baseOf(https) + "/VUX/launch?" + query;
        return launch;
    }

    // A launch of a run named on the control path: the meeting room's link,
    // the protocol side's run of that name, else init and open as `issue`
    // makes them; none for a name nobody knows or values that do not fit.
    std::optional<RefServer::Launch> issueNamed(const std::string& name, const RefProtocolSide::Values& values,
                                                bool https) {
        RefServer::Launch launch = freshLaunch(https);
        std::lock_guard lock(mutex);
        if (name == "link") {
            // Beside the catalogue: an open whose extended use asks the
            // identity's installation for a replica link, through the room.
            if (!room) {
                return std::nullopt;
            }
            binding.registerLaunch(launch.bindingId, launch.authId, launch.bindingKey);
            if (protocol) {
                protocol->prepare(RefProtocolSide::Run::OPEN, launch.bindingKey);
            }
            room->prepareLink(baseOf(https) + std::string(R3_PATH), baseOf(https) + std::string(SIGNED_IN_PATH));
            return launch;
        }
        const std::optional<bool> named =
            protocol ? protocol->prepareNamed(name, values, launch.bindingKey) : std::nullopt;
        if (named == false) {
            return std::nullopt;
        }
        if (!named) {
            if (name != "init" && name != "open") {
                return std::nullopt;
            }
            if (protocol) {
                protocol->prepare(name == "init" ? RefProtocolSide::Run::INIT : RefProtocolSide::Run::OPEN,
                                  launch.bindingKey);
            }
        }
        binding.registerLaunch(launch.bindingId, launch.authId, launch.bindingKey);
        return launch;
    }

    void add(const RefFault& fault) {
        std::lock_guard lock(mutex);
        faults.push_back(ActiveFault{fault, fault.skip, fault.count});
    }

    void release() {
        {
            std::lock_guard lock(mutex);
            ++slowGeneration;
        }
        slowWake.notify_all();
    }

    void reset() {
        {
            std::lock_guard lock(mutex);
            faults.clear();
            records.clear();
            binding.clearScripts();
            pingStatus = 200;
            pingBody = std::string(kDefaultPing);
            ++slowGeneration;
        }
        slowWake.notify_all();
    }
};

namespace {

// A listener on its own thread; returns once it accepts connections (a stop
// before that point would be lost).
std::thread listen(httplib::Server& server, std::atomic<bool>& done) {
    done = false;
    std::thread thread([&server, &done] {
        server.listen_after_bind();
        done = true;
    });
    while (!server.is_running() && !done) {
        std::this_thread::yield();
    }
    return thread;
}

}  // namespace

RefServer::RefServer(RefServerOptions options, std::shared_ptr<RefProtocolSide> protocol)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(protocol))) {}

RefServer::~RefServer() {
    stop();
}

void RefServer::start() {
    Impl& impl = *impl_;
    const auto bind = [&](httplib::Server& server, std::uint16_t wanted) -> std::uint16_t {
        if (wanted == 0) {
            const int port = server.bind_to_any_port(impl.options.host);
            if (port <= 0) {
                throw std::runtime_error("cannot bind a port on " + impl.options.host);
            }
            return static_cast<std::uint16_t>(port);
        }
        if (!server.bind_to_port(impl.options.host, wanted)) {
            throw std::runtime_error("cannot bind port " + std::to_string(wanted) + " on " + impl.options.host);
        }
        return wanted;
    };
    {
        std::lock_guard lock(impl.mutex);
        impl.stopping = false;
    }
    if (impl.options.http) {
        impl.http = std::make_unique<httplib::Server>();
        impl.routes(*impl.http, false);
        impl.httpPort = bind(*impl.http, impl.options.httpPort);
        impl.httpThread = listen(*impl.http, impl.httpDone);
    }
    if (impl.options.https) {
        impl.https = std::make_unique<httplib::SSLServer>(impl.certificates.serverCertificate(),
                                                          impl.certificates.serverKey());
        if (!impl.https->is_valid()) {
            stop();
            throw std::runtime_error("TLS listener could not be set up");
        }
        // No session resumption: every new connection shows a certificate,
        // so a certificate fault reaches the handshake after it.
        SSL_CTX* context = impl.https->ssl_context();
        SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
        SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
        SSL_CTX_set_num_tickets(context, 0);
        SSL_CTX_set_cert_cb(context, &Impl::onHandshake, &impl);
        impl.routes(*impl.https, true);
        impl.httpsPort = bind(*impl.https, impl.options.httpsPort);
        impl.httpsThread = listen(*impl.https, impl.httpsDone);
    }
}

void RefServer::stop() {
    Impl& impl = *impl_;
    {
        std::lock_guard lock(impl.mutex);
        impl.stopping = true;
    }
    impl.slowWake.notify_all();
    impl.answeredWake.notify_all();
    if (impl.http) {
        impl.http->stop();
    }
    if (impl.https) {
        impl.https->stop();
    }
    if (impl.httpThread.joinable()) {
        impl.httpThread.join();
    }
    if (impl.httpsThread.joinable()) {
        impl.httpsThread.join();
    }
    impl.http.reset();
    impl.https.reset();
}

std::uint16_t RefServer::httpPort() const {
    return impl_->httpPort;
}

std::uint16_t RefServer::httpsPort() const {
    return impl_->httpsPort;
}

std::string RefServer::httpBase() const {
    return impl_->baseOf(false);
}

std::string RefServer::httpsBase() const {
    return impl_->baseOf(true);
}

std::string RefServer::r3Url(bool https) const {
    return impl_->baseOf(https) + std::string(R3_PATH);
}

const RefServerCertificates& RefServer::certificates() const {
    return impl_->certificates;
}

void RefServer::setProtocolSide(std::shared_ptr<RefProtocolSide> protocol) {
    std::lock_guard lock(impl_->mutex);
    impl_->protocol = std::move(protocol);
}

void RefServer::setMeetingRoom(std::shared_ptr<RefMeetingRoom> room) {
    std::lock_guard lock(impl_->mutex);
    impl_->room = std::move(room);
}

void RefServer::addFault(const RefFault& fault) {
    impl_->add(fault);
}

void RefServer::clearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

void RefServer::releaseSlow() {
    impl_->release();
}

void RefServer::setPingReply(std::int32_t status, std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->pingStatus = status;
    impl_->pingBody = std::move(body);
}

void RefServer::scriptBinding(RefBindingSide::Kind kind, std::vector<RefBindingStep> steps) {
    std::lock_guard lock(impl_->mutex);
    impl_->binding.script(kind, std::move(steps));
}

void RefServer::registerLaunch(const Bytes& bindingId, const OptBytes& authId, const OptBytes& launchBindingKey) {
    std::lock_guard lock(impl_->mutex);
    impl_->binding.registerLaunch(bindingId, authId, launchBindingKey);
}

RefServer::Launch RefServer::newLaunch(RefProtocolSide::Run run, bool https) {
    return impl_->issue(run, https);
}

std::optional<RefServer::Launch> RefServer::newLaunch(std::string_view name, const RefProtocolSide::Values& values,
                                                      bool https) {
    return impl_->issueNamed(std::string(name), values, https);
}

OptBytes RefServer::expectedAuthKey() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->protocol ? impl_->protocol->expectedAuthKey() : std::nullopt;
}

std::optional<RefBindingSide::Outcome> RefServer::bindingOutcome(const Bytes& bindingId) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->binding.outcome(bindingId);
}

bool RefServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->recorded.wait_for(lock, limit, [&] { return impl_->records.size() >= count; });
}

std::string RefServer::meetingRoomState() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->room ? impl_->room->stateJson() : std::string("{}");
}

void RefServer::changeProtocolSide(const std::function<void()>& change) {
    std::lock_guard lock(impl_->mutex);
    change();
}

std::vector<RefRequestRecord> RefServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

void RefServer::reset() {
    impl_->reset();
}

}  // namespace vorn
