#include "transport/VornSenderHttp.h"

#include <exception>

#include "crypto/entropy/EntropySeed.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "platform/run/Clock.h"
#include "platform/devices/ConnectionManager.h"
#include "transport/CommunicationTests.h"
#include "transport/CommunicationUpdateSeed.h"
#include "transport/ExchangeObserver.h"
#include "transport/SOAPRequest.h"
#include "transport/ServerUrl.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn {

std::atomic<std::int64_t> VornSenderHttp::lastRoundTripMillis_{0};
Installed<ExchangeObserver> ExchangeObserver::ref;

namespace {

constexpr std::string_view kTag = "R5 sender";

std::int64_t now() {
    return Clock::get()->nowMillis();
}

std::optional<std::string> originOf(std::string_view url) {
    const std::optional<ServerUrl> parsed = ServerUrl::parse(url);
    return parsed ? std::optional<std::string>(parsed->origin()) : std::nullopt;
}

std::string_view localName(std::string_view tag) {
    const std::size_t colon = tag.find(':');
    return colon == std::string_view::npos ? tag : tag.substr(colon + 1);
}

// The element names below the body's operation element.
std::vector<std::string> partNames(const SOAPElement* envelope) {
    std::vector<std::string> names;
    if (envelope == nullptr) {
        return names;
    }
    for (const auto& body : envelope->getChildren()) {
        if (body->isTextElement() || localName(body->getTagName()) != "Body") {
            continue;
        }
        for (const auto& operation : body->getChildren()) {
            if (operation->isTextElement()) {
                continue;
            }
            for (const auto& part : operation->getChildren()) {
                if (!part->isTextElement()) {
                    names.emplace_back(part->getTagName());
                }
            }
            return names;
        }
    }
    return names;
}

void report(const SOAPRequest& request, std::string_view operation, bool ok,
            const std::optional<std::string>& failure) {
    const std::shared_ptr<ExchangeObserver> observer = ExchangeObserver::ref.get();
    if (!observer) {
        return;
    }
    ExchangeReport entry;
    entry.url = LogRedact::url(request.getUrl());
    entry.operation = std::string(operation);
    entry.sent = partNames(&request.getMessage().getsEnvelope()->getSOAPEnvelopeElement());
    entry.received = partNames(request.getBodyXML());
    entry.ok = ok;
    entry.failure = failure;
    observer->onExchange(entry);
}

void registerRoundTripSeed() {
    static std::once_flag once;
    std::call_once(once, [] { EntropySeed::getInstance()->addUpdateSeedListener(std::make_shared<CommunicationUpdateSeed>()); });
}

}  // namespace

VornSenderHttp::VornSenderHttp(std::string vux, std::shared_ptr<HttpClient> client)
    : VornSender(std::move(vux)), client_(client ? std::move(client) : HttpClient::shared()) {
    registerRoundTripSeed();
    Log::d(kTag, "New instance");
}

void VornSenderHttp::noteRoundTrip(std::int64_t start) {
    lastRoundTripMillis_.store(now() - start);
}

void VornSenderHttp::post(SOAPRequest& request, const std::string& url) {
    // The user sees that the program talks to the server.
    const auto spinner = ConnectionManager::get();
    spinner->startSpinner();
    struct Stop {
        ConnectionManager& spinner;
        ~Stop() { spinner.stopSpinner(); }
    } stop{*spinner};
    request.setUrl(url);
    request.postRequest(*client_);
}

void VornSenderHttp::failed(const SOAPRequest& request) {
    std::lock_guard lock(mutex_);
    lastFailure_ = request.getErrors().empty() ? std::optional<std::string>("no reply")
                                               : request.getErrors().back().value_or("no reply");
}

std::optional<std::string> VornSenderHttp::lastFailure() const {
    std::lock_guard lock(mutex_);
    return lastFailure_;
}

std::shared_ptr<KELMARresponse> VornSenderHttp::exchange(const KELMARrequest& message,
                                                        const std::optional<std::string>& url,
                                                        const char* readFailure, const char* otherFailure,
                                                        bool verbose) {
    const std::int64_t start = now();
    try {
        SOAPRequest request(SOAPMessage::of(message));
        if (verbose) {
            Log::d(kTag, "SOAP request created");
        }
        if (!url) {
            // No second server: nothing is sent.
            {
                std::lock_guard lock(mutex_);
                lastFailure_ = "no server URL";
            }
            throw NetworkOperationException();
        }
        if (verbose) {
            Log::d(kTag, "SOAP before post");
        }
        post(request, *url);
        if (verbose) {
            Log::d(kTag, "SOAP after post");
        }
        if (request.isEmpty()) {
            if (verbose) {
                Log::d(kTag, "Req is empty");
            }
            failed(request);
            report(request, "KELMARrequest", false, lastFailure());
            throw NetworkOperationException();
        }
        auto response = std::make_shared<KELMARresponse>();
        try {
            response->deserialize(request.getBodyXML());
        } catch (const std::exception&) {
            noteRoundTrip(start);
            Log::d(kTag, readFailure);
            {
                std::lock_guard lock(mutex_);
                lastFailure_ = "reply could not be read";
            }
            report(request, "KELMARrequest", false, lastFailure());
            throw;
        }
        noteRoundTrip(start);
        extractCert(request);
        report(request, "KELMARrequest", true, std::nullopt);
        return response;
    } catch (const std::exception&) {
        noteRoundTrip(start);
        Log::d(kTag, otherFailure);
        throw NetworkOperationException();
    }
}

std::shared_ptr<KELMARresponse> VornSenderHttp::transportXML(const KELMARrequest& request) {
    Log::d(kTag, "Transport XML starts " + LogRedact::url(getVUX()));
    return exchange(request, getVUX(), "Network exception 1", "Network exception 2", true);
}

std::shared_ptr<KELMARresponse> VornSenderHttp::transportXML(const KELMARrequest& request, const std::string& url) {
    Log::d(kTag, "Transport XML starts with vuxUrl " + LogRedact::url(url));
    Log::d(kTag, "Transport XML starts");
    return exchange(request, url, "Network exception 11", "Network exception 12", true);
}

std::shared_ptr<KELMARresponse> VornSenderHttp::transportXML2(const KELMARrequest& request) {
    Log::d(kTag, "Transport XML2 starts");
    return exchange(request, getVUX2(), "Network exception 3", "Network exception 4", false);
}

std::shared_ptr<KELMARbindingResponse> VornSenderHttp::doRequestVUX(const KELMARbinding& binding,
                                                                  const std::string& url) {
    try {
        const std::unique_ptr<ActionConnectionRequest> probe = CommunicationTests::checkSslCertificate(url, *client_);
        extractCert(*probe);
        Log::d(kTag, "Transport Binding starts");
        const std::int64_t start = now();
        SOAPRequest request(SOAPMessage::of(binding));
        post(request, url);
        if (request.isEmpty()) {
            noteRoundTrip(start);
            failed(request);
            report(request, "KELMARbinding", false, lastFailure());
            throw NetworkOperationException();
        }
        Log::d("Binding request R3: " + LogRedact::url(url));
        auto response = std::make_shared<KELMARbindingResponse>();
        response->deserialize(request.getBodyXML());
        noteRoundTrip(start);
        extractCert(request);
        report(request, "KELMARbinding", true, std::nullopt);
        return response;
    } catch (const std::exception&) {
        Log::d(kTag, "Network exception");
        throw NetworkOperationException();
    }
}

std::shared_ptr<LocalResponseType> VornSenderHttp::localTtransport(const LocalRequestType& /*request*/) {
    return nullptr;
}

void VornSenderHttp::localTtransportAsync(const LocalRequestType& request) {
    localTtransport(request);
}

void VornSenderHttp::extractCert(const ActionConnectionRequest& request) {
    const OptBytes& certificate = request.getServerCertificate();
    if (!certificate || !request.getUrl()) {
        return;
    }
    const std::optional<std::string> origin = originOf(*request.getUrl());
    if (!origin) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (certificates_.contains(*origin)) {
        return;
    }
    Log::d(kTag, "Extract certs, WorkaroundCheckSSLCertificates true");
    certificates_.emplace(*origin, *certificate);
    if (!firstOrigin_) {
        firstOrigin_ = origin;
    }
}

OptBytes VornSenderHttp::certificateFor(const std::string& url) const {
    std::lock_guard lock(mutex_);
    std::optional<std::string> origin = originOf(url);
    if (!origin) {
        origin = firstOrigin_;
    }
    if (!origin) {
        return std::nullopt;
    }
    const auto found = certificates_.find(*origin);
    return found != certificates_.end() ? OptBytes(found->second) : std::nullopt;
}

OptBytes VornSenderHttp::getR3Certificate() {
    OptBytes held = certificateFor(getVUX());
    Log::d(kTag, std::string("Get R3 Certificate ") + (held ? std::to_string(held->size()) + " bytes" : "null"));
    // A simulator reports its configured certificate whatever was captured.
    if (const OptBytes& simulator = client_->settings().simulatorCertificate) {
        return simulator;
    }
    return held;
}

OptBytes VornSenderHttp::getR3Certificate(const std::string& url) {
    OptBytes held = certificateFor(url);
    Log::d(kTag, std::string("Get R3 Certificate ") + (held ? std::to_string(held->size()) + " bytes" : "null") +
                     ", " + LogRedact::url(url));
    if (const OptBytes& simulator = client_->settings().simulatorCertificate) {
        return simulator;
    }
    const std::unique_ptr<ActionConnectionRequest> probe = CommunicationTests::checkSslCertificate(url, *client_);
    extractCert(*probe);
    return certificateFor(url);
}

}  // namespace vorn
