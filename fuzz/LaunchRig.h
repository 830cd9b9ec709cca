#pragma once

// One installation over memory taking a launch text through the login
// processor as far as it goes: the server answers the connection test, the
// binding side of the reference server answers the proxy binding (its
// verdict a local run or a QR code), and the run that follows, in the
// engine with the extension objects, gets no answer to what it sends, so
// that a run ends at its first exchange and a local request (another
// installation's code, the fix code) is served on the device.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "../tests/env/WorkflowFakes.h"
#include "BindingRig.h"
#include "RefBindingSide.h"
#include "core/VornCoreMath.h"
#include "core/run/VornCoreEngine.h"
#include "env/VornCorePublic.h"
#include "env/VornCoreStore.h"
#include "foundation/util/CoreUtils.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/RecordingSleeper.h"
#include "platform/storage/MemoryStorage.h"
#include "transport/LaunchTexts.h"
#include "transport/LoginProcessorHtml.h"

namespace vorn::fuzz {

// The binding posts go to the reference server's binding side through their
// text form; every other exchange finds no server.
class LaunchSender : public ReplySender {
public:
    explicit LaunchSender(bool qr) : ReplySender({}) {
        if (qr) {
            RefBindingStep step;
            step.statusSp = "DLQ";
            side.script(RefBindingSide::Kind::BIND, {step});
        }
    }

    std::shared_ptr<KELMARbindingResponse> doRequestVUX(const KELMARbinding& binding, const std::string&) override {
        const auto envelope = SOAPUtils::parse(SOAPMessage::of(binding).envelopeText());
        const auto request = envelope ? RefBindingSide::read(*envelope) : std::nullopt;
        if (!request) {
            throw NetworkOperationException();
        }
        ++posts;
        auto response = std::make_shared<KELMARbindingResponse>();
        response->deserialize(SOAPUtils::parse(side.answer(*request, getR3Certificate())).get());
        return response;
    }

    RefBindingSide side;
};

// Its servers answer as LaunchSender does; what it would report goes nowhere.
class LaunchProcessor : public LoginProcessorHtml {
public:
    LaunchProcessor(VornCoreEnv env, bool qr)
        : LoginProcessorHtml(std::move(env)), sender(std::make_shared<LaunchSender>(qr)) {}
    bool hasVuxConnection(const std::optional<std::string>& vuxUrl) override { return vuxUrl.has_value(); }
    std::shared_ptr<VornSender> getVornSender(const std::string&) override { return sender; }
    void doRequest(const KELMARrequest&, const std::string&) override {}
    std::shared_ptr<VornCoreResult> doRequestLocalVorn(const std::shared_ptr<VornCoreInput>& input,
                                                       VornInputType inputType) override {
        ++localRuns;
        return LoginProcessorHtml::doRequestLocalVorn(input, inputType);
    }

    std::shared_ptr<LaunchSender> sender;
    int localRuns = 0;
};

// The process-wide ports a run needs, installed once: the engine and the
// objects, and sleepers that do not sleep.
inline void installLaunchPorts() {
    static const bool installed = [] {
        installBindingPorts();
        VornCoreEngine::install();
        VornCoreExtObjectSet::install();
        static const auto sleeper = std::make_shared<RecordingSleeper>();
        VornCorePublic::sleeper.set(sleeper);
        CoreUtils::sleeper.set(sleeper);
        return true;
    }();
    (void)installed;
}

// The channels an input may pick.
inline constexpr VornInputType kLaunchChannels[] = {
    VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA, VornInputType::VORN_INP_TYPE_IOS_QR_CODE,
    VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER, VornInputType::VORN_INP_TYPE_IOS_PUSH_NOTIFICATION,
};

// One installation: the device workflow, its store and the login processor.
struct LaunchInstallation {
    std::shared_ptr<test::RecordingGui> gui = std::make_shared<test::RecordingGui>();
    std::shared_ptr<VornBuildParamsInstalled> params = std::make_shared<VornBuildParamsInstalled>();
    std::shared_ptr<VornStoreDiscPlatform> disc =
        std::make_shared<VornStoreDiscPlatform>(params, std::make_shared<MemoryStorage>());
    std::shared_ptr<VornUserWorkflowDevice> workflow = std::make_shared<VornUserWorkflowDevice>(
        gui, std::make_shared<test::FakeBoards>(), disc, std::make_shared<test::FakeTables>(),
        std::make_shared<test::KeyRes>());
    std::shared_ptr<VornCoreStore> store = std::make_shared<VornCoreStore>(disc, workflow, params, nullptr);
    VornCoreEnv env{store, workflow};
    std::shared_ptr<LaunchProcessor> processor;

    explicit LaunchInstallation(bool qr) {
        installLaunchPorts();
        workflow->setVornCoreEnv(env);
        workflow->setLaunchText([](const VornCoreInput& input) { return LaunchTexts::inputToString(input); });
        processor = std::make_shared<LaunchProcessor>(env, qr);
    }
};

}  // namespace vorn::fuzz
