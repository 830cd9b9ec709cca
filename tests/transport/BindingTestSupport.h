#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RefBindingSide.h"
#include "core/VornCoreMath.h"
#include "platform/run/Clock.h"
#include "platform/run/FakeClock.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/BindingCoreIOEnv.h"
#include "transport/SOAPMessage.h"
#include "transport/VornProxyBindingControl.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn::test {

// Records every callback of the binding; the local run answers a result
// with final action BACK_TO_CALLER and return name "local".
class FakeBindingEnv : public BindingCoreIOEnv {
public:
    std::shared_ptr<ModuleInfoType> getVornModuleInfo() override {
        auto info = std::make_shared<ModuleInfoType>();
        info->setTechnologyName(std::string("KELMAR"));
        info->setModuleName(std::string("VORN"));
        info->setModuleVersion(std::string("V2.5"));
        info->setModuleStatus(std::string("active"));
        return withModule ? info : nullptr;
    }
    void doRequestLocalQrDisplay(const std::shared_ptr<VornCoreInput>& input, const Bytes& bindingKey,
                                 VornInputType) override {
        std::lock_guard lock(mutex);
        ++qrShown;
        shownKeys.push_back(bindingKey);
        if (onQrShown) {
            onQrShown(input);
        }
    }
    std::shared_ptr<VornCoreResult> doRequestLocalVorn(const std::shared_ptr<VornCoreInput>& input,
                                                       VornInputType) override {
        std::lock_guard lock(mutex);
        localKeys.push_back(input->getBindingKey());
        auto result = std::make_shared<VornCoreResult>();
        result->setVornReturnName(std::string("local"));
        result->setVornFinalAction(VornFinalActionType::BACK_TO_CALLER);
        return result;
    }
    void doApplyResult(const std::shared_ptr<VornCoreResult>& result, VornInputType) override {
        std::lock_guard lock(mutex);
        results.push_back(result);
    }
    void doDisplayMessage(VornReturnCode code) override {
        std::lock_guard lock(mutex);
        messages.push_back(code);
    }
    void doClearLocalQrDisplay() override {
        std::lock_guard lock(mutex);
        ++qrCleared;
    }

    std::mutex mutex;
    bool withModule = true;
    int qrShown = 0;
    int qrCleared = 0;
    std::vector<Bytes> shownKeys;
    std::vector<OptBytes> localKeys;
    std::vector<std::shared_ptr<VornCoreResult>> results;
    std::vector<VornReturnCode> messages;
    std::function<void(const std::shared_ptr<VornCoreInput>&)> onQrShown;
};

// The binding side of the reference server, reached without HTTP: every
// post goes through the text form both ways. Posts can be made to fail.
class InProcessBindingSender : public VornSender {
public:
    explicit InProcessBindingSender(OptBytes serverCertificate = Bytes{0x30, 0x82, 0x01, 0x02})
        : VornSender("https://vux.example/VUX/services/R3"), certificate_(std::move(serverCertificate)) {}

    std::shared_ptr<KELMARbindingResponse> doRequestVUX(const KELMARbinding& binding, const std::string&) override {
        std::lock_guard lock(mutex_);
        const std::size_t number = requests.size();
        const auto envelope = SOAPUtils::parse(SOAPMessage::of(binding).envelopeText());
        auto request = RefBindingSide::read(*envelope);
        requests.push_back(*request);
        if (failing.contains(number)) {
            throw NetworkOperationException();
        }
        const std::string reply = side.answer(*request, certificate_);
        auto response = std::make_shared<KELMARbindingResponse>();
        response->deserialize(SOAPUtils::parse(reply).get());
        return response;
    }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest&) override { return nullptr; }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest&, const std::string&) override { return nullptr; }
    std::shared_ptr<KELMARresponse> transportXML2(const KELMARrequest&) override { return nullptr; }
    std::shared_ptr<LocalResponseType> localTtransport(const LocalRequestType&) override { return nullptr; }
    void localTtransportAsync(const LocalRequestType&) override {}
    OptBytes getR3Certificate() override { return certificate_; }
    OptBytes getR3Certificate(const std::string&) override { return certificate_; }
    bool isVORN2Ready() override { return false; }

    std::size_t count(RefBindingSide::Kind kind) const {
        std::size_t n = 0;
        for (const auto& request : requests) {
            n += request.kind == kind ? 1 : 0;
        }
        return n;
    }

    RefBindingSide side;
    std::vector<RefBindingSide::Request> requests;
    std::set<std::size_t> failing;  // numbers of the posts that fail, from 0

private:
    std::mutex mutex_;
    OptBytes certificate_;
};

// Pauses go to a recording sleeper that moves a fake clock; the binding key
// pair is made once.
class BindingTimeScope {
public:
    BindingTimeScope()
        : clock_(std::make_shared<FakeClock>(1000)), sleeper_(std::make_shared<AdvancingSleeper>(clock_)) {
        Clock::ref.set(clock_);
        VornCoreMath::sleeper.set(sleeper_);
        if (!VornProxyBindingControl::isPoweredOn()) {
            VornProxyBindingControl::powerOn();
        }
    }
    ~BindingTimeScope() {
        VornCoreMath::sleeper.set(nullptr);
        Clock::ref.set(nullptr);
    }
    BindingTimeScope(const BindingTimeScope&) = delete;
    BindingTimeScope& operator=(const BindingTimeScope&) = delete;

    std::vector<std::int64_t> sleeps() const { return sleeper_->requests(); }

private:
    std::shared_ptr<FakeClock> clock_;
    std::shared_ptr<AdvancingSleeper> sleeper_;
};

inline RefBindingStep step(std::string status, std::optional<std::string> returnStatus = std::nullopt) {
    RefBindingStep s;
    s.statusSp = std::move(status);
    s.returnStatus = std::move(returnStatus);
    return s;
}

}  // namespace vorn::test
