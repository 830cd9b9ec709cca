#pragma once

// The proxy binding of one launch request against a server whose answers
// are given as text, one per post. The rig plays that server's part in the
// cryptography: an answer to a binding post that carries "eX" gets the
// rig's session secret encrypted to the public key the client sent, and an
// answer that carries "sY" gets the signature over what the client checks of
// it, made with that secret, so that the code behind the checks meets the
// rest of the answer as the input wrote it. After the last answer the
// connection fails.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RefBindingSide.h"
#include "core/VornCoreMath.h"
#include "core/convertors/BindingConvertor.h"
#include "core/ports/VornSender.h"
#include "core/run/VornCoreInput.h"
#include "core/run/VornCoreResult.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "platform/run/Clock.h"
#include "platform/run/FakeClock.h"
#include "protocol/messages/parts/KELMARbinding.h"
#include "protocol/messages/parts/KELMARbindingResponse.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/BindingCore.h"
#include "transport/BindingCoreIOEnv.h"
#include "transport/SOAPMessage.h"
#include "vocabulary/protocol/VornFinalActionType.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn::fuzz {

inline constexpr std::string_view kBindingUrl = "https://vux.example/VUX/services/R3";

// The answers' texts of one input: blocks separated by lines "--".
inline std::vector<std::string_view> splitBlocks(std::string_view input) {
    std::vector<std::string_view> blocks;
    for (;;) {
        const std::size_t at = input.find("\n--\n");
        blocks.push_back(input.substr(0, at));
        if (at == std::string_view::npos) {
            return blocks;
        }
        input.remove_prefix(at + 4);
    }
}

// What the binding handed its environment; the local run gives a result.
class BindingRigEnv : public BindingCoreIOEnv {
public:
    std::shared_ptr<ModuleInfoType> getVornModuleInfo() override {
        auto info = std::make_shared<ModuleInfoType>();
        info->setTechnologyName(std::string("KELMAR"));
        info->setModuleName(std::string("VORN"));
        info->setModuleVersion(std::string("V2.5"));
        info->setModuleStatus(std::string("active"));
        return info;
    }
    void doRequestLocalQrDisplay(const std::shared_ptr<VornCoreInput>&, const Bytes&, VornInputType) override {
        ++qrShown;
        if (onQrShown) {
            onQrShown();
        }
    }
    std::shared_ptr<VornCoreResult> doRequestLocalVorn(const std::shared_ptr<VornCoreInput>&,
                                                       VornInputType) override {
        ++localRuns;
        auto result = std::make_shared<VornCoreResult>();
        result->setVornFinalAction(VornFinalActionType::BACK_TO_CALLER);
        return result;
    }
    void doApplyResult(const std::shared_ptr<VornCoreResult>& result, VornInputType) override {
        results.push_back(result);
    }
    void doDisplayMessage(VornReturnCode code) override { messages.push_back(code); }
    void doClearLocalQrDisplay() override { ++qrCleared; }

    int qrShown = 0;
    int qrCleared = 0;
    int localRuns = 0;
    std::vector<std::shared_ptr<VornCoreResult>> results;
    std::vector<VornReturnCode> messages;
    std::function<void()> onQrShown;
};

// The server's side of the binding posts, answered from the texts in order.
class ReplySender : public VornSender {
public:
    explicit ReplySender(std::vector<std::string_view> replies, bool keepSignatures = false)
        : VornSender(std::string(kBindingUrl)), replies_(std::move(replies)), keepSignatures_(keepSignatures) {}

    std::shared_ptr<KELMARbindingResponse> doRequestVUX(const KELMARbinding& binding, const std::string&) override {
        const auto envelope = SOAPUtils::parse(SOAPMessage::of(binding).envelopeText());
        const auto request = envelope ? RefBindingSide::read(*envelope) : std::nullopt;
        if (!request || next_ >= replies_.size()) {
            throw NetworkOperationException();
        }
        ++posts;
        const auto tree = SOAPUtils::parse(replies_[next_++]);
        if (!tree) {
            throw NetworkOperationException();
        }
        if (request->publicKey) {
            clientKey_ = request->publicKey;
        }
        auto response = std::make_shared<KELMARbindingResponse>();
        response->deserialize(tree.get());
        if (request->kind == RefBindingSide::Kind::STOP) {
            return response;
        }
        const bool bind = request->kind == RefBindingSide::Kind::BIND;
        OptBytes eX = response->getEX();
        if (bind && eX && clientKey_) {
            eX = VornCryptoServices::doAsymmetricMessageEncrypt(secret(), clientKey_, "RSA",
                                                               BindingCore::getVornProxyCipherTransformation());
            setBytes(*tree, "eX", *eX);
        }
        if (response->getSY() && !keepSignatures_) {
            setBytes(*tree, "sY", signature(*response, bind, request->bindingId, eX));
        }
        response = std::make_shared<KELMARbindingResponse>();
        response->deserialize(tree.get());
        return response;
    }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest&) override { throw NetworkOperationException(); }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest&, const std::string&) override {
        throw NetworkOperationException();
    }
    std::shared_ptr<KELMARresponse> transportXML2(const KELMARrequest&) override { throw NetworkOperationException(); }
    std::shared_ptr<LocalResponseType> localTtransport(const LocalRequestType&) override {
        throw NetworkOperationException();
    }
    void localTtransportAsync(const LocalRequestType&) override { throw NetworkOperationException(); }
    OptBytes getR3Certificate() override { return Bytes{0x30, 0x82, 0x01, 0x02}; }
    OptBytes getR3Certificate(const std::string&) override { return getR3Certificate(); }
    bool isVORN2Ready() override { return false; }

    std::size_t posts = 0;

private:
    static const OptBytes& secret() {
        static const OptBytes kSecret = Bytes(32, 0x5A);
        return kSecret;
    }

    // The first element of that name gets the bytes as its text.
    static void setBytes(SOAPElement& tree, std::string_view name, const Bytes& bytes) {
        auto* element = const_cast<SOAPElement*>(tree.getElementByTagName(name));
        if (element == nullptr) {
            return;
        }
        while (element->getNumChildren() > 0) {
            element->removeChildAt(0);
        }
        element->addChild(SOAPElement::textNode(Base64::encode(bytes)));
    }

    // What the client reads into its transcript, in its order, signed with
    // the session secret.
    static Bytes signature(const KELMARbindingResponse& response, bool bind, const OptBytes& bindingId,
                           const OptBytes& eX) {
        const auto& convertor = BindingConvertor::ref;
        Bytes y;
        const auto append = [&y](std::string_view text) { y.insert(y.end(), text.begin(), text.end()); };
        if (bind) {
            append(ProtocolLabels::BINDING_TRANSCRIPT);
        }
        append(convertor.doVpStatusSP(response.getStatusSp()).getValue());
        if (response.getReturnStatus()) {
            append(convertor.doVpStatusSP(response.getReturnStatus()).getValue());
        }
        if (bind) {
            if (response.getReturnUri()) {
                append(*response.getReturnUri());
            }
            if (bindingId) {
                y.insert(y.end(), bindingId->begin(), bindingId->end());
            }
            if (eX) {
                y.insert(y.end(), eX->begin(), eX->end());
            }
        }
        return VornCryptoServices::doUkpSessionSignature(y, secret(), BindingCore::getVornProxyHmacAlgorithm(),
                                                          BindingCore::getVornProxySignatureCoding());
    }

    std::vector<std::string_view> replies_;
    bool keepSignatures_;
    std::size_t next_ = 0;
    OptBytes clientKey_;
};

// Waits go to a sleeper that moves a clock of the rig's own; the binding's
// key pair is made once for the process.
inline void installBindingPorts() {
    static const bool installed = [] {
        static const auto clock = std::make_shared<FakeClock>(1000);
        Clock::ref.set(clock);
        VornCoreMath::sleeper.set(std::make_shared<AdvancingSleeper>(clock));
        if (!VornProxyBindingControl::isPoweredOn()) {
            BindingCore::powerOn();
        }
        return true;
    }();
    (void)installed;
}

// The channels an input may pick: those that go through the binding, one
// that skips it.
inline constexpr VornInputType kBindingChannels[] = {
    VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA, VornInputType::VORN_INP_TYPE_URI_SCHEMA,
    VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER, VornInputType::VORN_INP_TYPE_IOS_QR_CODE,
};

// One exchange. Input: the first byte picks the channel (low two bits),
// whether the launch text carried a binding key (0x04), whether the
// answers' signatures stay as written (0x08) and whether the user refuses
// a QR code as soon as it shows (0x10); the rest are the answers.
struct BindingExchange {
    BindingRigEnv env;
    std::shared_ptr<ReplySender> sender;
    std::shared_ptr<VornCoreInput> input = std::make_shared<VornCoreInput>();

    BindingExchange(std::uint8_t pick, std::string_view replies) {
        installBindingPorts();
        sender = std::make_shared<ReplySender>(splitBlocks(replies), (pick & 0x08) != 0);
        input->setVuxUrl(std::string(kBindingUrl));
        input->setAuthId(Bytes{'A', 'B', 'C'});
        input->setBindingId("Cx0uPw==");
        if ((pick & 0x04) != 0) {
            input->setBindingKey(Bytes(16, 0x4B));
        }
        BindingCore core(sender, env, std::string(kBindingUrl));
        core.addModulesInfo({env.getVornModuleInfo()});
        if ((pick & 0x10) != 0) {
            env.onQrShown = [&core, this] { core.cancelRequest(input->getBindingId()); };
        }
        core.doRequest(input, kBindingChannels[pick % 4]);
    }
};

}  // namespace vorn::fuzz
