#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "RefCannedProtocolSide.h"
#include "RefServer.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "transport/HttpClient.h"
#include "transport/SOAPMessage.h"

namespace vorn {
namespace {

// One reference server on loopback for all runs, with a small canned reply.
struct Loopback {
    RefServer server{RefServerOptions{},
                     std::make_shared<RefCannedProtocolSide>(std::string(
                         "<soapenv:Envelope xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\"><soapenv:Body>"
                         "<ns1:KELMARresponse xmlns:ns1=\"urn:x\"><version>1.3</version></ns1:KELMARresponse>"
                         "</soapenv:Body></soapenv:Envelope>"))};
    std::string caFile;
    std::shared_ptr<HttpClient> client;
    std::string body;

    Loopback() {
        server.start();
        caFile = "/tmp/vorn-bench-ca-" + std::to_string(server.httpsPort()) + ".pem";
        std::ofstream(caFile, std::ios::trunc) << server.certificates().authorityPem();
        auto settings = std::make_shared<TransportSettings>();
        settings->caFile = caFile;
        client = std::make_shared<HttpClient>(settings);
        KELMARrequest request;
        request.setVersion(std::string("1.3"));
        request.setAuthId(Bytes(16, 0x41));
        body = SOAPMessage::of(request).envelopeText();
    }
    ~Loopback() {
        server.stop();
        std::remove(caFile.c_str());
    }
    HttpRequest request(bool https) const {
        HttpRequest r;
        r.method = HttpRequest::Method::POST;
        r.url = server.r3Url(https);
        r.headers = {{"Content-Type", "application/soap+xml; charset=UTF-8"}};
        r.body = body;
        return r;
    }
};

Loopback& loopback() {
    static Loopback instance;
    return instance;
}

// A new handle, so a new connection (and over HTTPS a full handshake), every time.
void ExchangeFreshConnection(benchmark::State& state) {
    Loopback& lb = loopback();
    const HttpRequest request = lb.request(state.range(0) != 0);
    for (auto _ : state) {
        CurlHandle handle;
        const HttpReply reply = lb.client->exchange(handle, request);
        if (!reply.ok()) {
            state.SkipWithError(reply.reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(reply.body.data());
    }
}
BENCHMARK(ExchangeFreshConnection)->ArgName("https")->Arg(0)->Arg(1);

// One handle kept: the connection stays open between exchanges.
void ExchangeReusedConnection(benchmark::State& state) {
    Loopback& lb = loopback();
    const HttpRequest request = lb.request(state.range(0) != 0);
    CurlHandle handle;
    for (auto _ : state) {
        const HttpReply reply = lb.client->exchange(handle, request);
        if (!reply.ok()) {
            state.SkipWithError(reply.reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(reply.body.data());
    }
}
BENCHMARK(ExchangeReusedConnection)->ArgName("https")->Arg(0)->Arg(1);

}  // namespace
}  // namespace vorn
BENCHMARK_MAIN();
