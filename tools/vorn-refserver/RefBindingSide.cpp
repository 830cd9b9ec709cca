#include "RefBindingSide.h"

#include <exception>

#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/SOAPBody.h"
#include "transport/SOAPEnvelope.h"
#include "transport/SOAPHeader.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

namespace {

std::string_view localName(std::string_view tag) {
    const std::size_t colon = tag.find(':');
    return colon == std::string_view::npos ? tag : tag.substr(colon + 1);
}

// The first element at any depth below `node` whose name without prefix is `name`.
const SOAPElement* findLocal(const SOAPElement& node, std::string_view name) {
    for (const auto& child : node.getChildren()) {
        if (child->isTextElement()) {
            continue;
        }
        if (localName(child->getTagName()) == name) {
            return child.get();
        }
        if (const SOAPElement* found = findLocal(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

const SOAPElement* directChild(const SOAPElement& node, std::string_view name) {
    for (const auto& child : node.getChildren()) {
        if (!child->isTextElement() && child->getTagName() == name) {
            return child.get();
        }
    }
    return nullptr;
}

std::optional<std::string> textOf(const SOAPElement* element) {
    if (element == nullptr) {
        return std::nullopt;
    }
    const SOAPElement* text = element->firstTextChild();
    return text != nullptr ? std::optional<std::string>(text->getText()) : std::optional<std::string>(std::string());
}

OptBytes bytesOf(const SOAPElement* element) {
    const std::optional<std::string> text = textOf(element);
    if (!text) {
        return std::nullopt;
    }
    try {
        return Base64::decode(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::int32_t versionIndex(const std::optional<std::string>& version) {
    if (!version) {
        return 0;
    }
    if (*version == "1.3") {
        return 10;
    }
    if (*version == "1.2") {
        return 8;
    }
    if (*version == "1.1") {
        return 6;
    }
    if (*version == "1.0") {
        return 3;
    }
    return 0;
}

// The wire code a client reads the text as; the text itself when it is none.
std::string canonical(const std::string& code) {
    const VornReturnCode value = VornReturnCode::create(code);
    return value == VornReturnCode::VORN_RC_UNKNOWN && !AsciiCase::equalsIgnoreCase(code, "UNKNOWN")
               ? code
               : std::string(value.getValue());
}

void append(Bytes& to, const OptBytes& part) {
    if (part) {
        to.insert(to.end(), part->begin(), part->end());
    }
}

void append(Bytes& to, std::string_view text) {
    to.insert(to.end(), text.begin(), text.end());
}

Bytes sha256(const Bytes& data) {
    return *VornCryptoServices::doDigest(data, "SHA256");
}

}  // namespace

std::optional<RefBindingSide::Request> RefBindingSide::read(const SOAPElement& envelope) {
    const SOAPElement* operation = findLocal(envelope, "KELMARbinding");
    if (operation == nullptr) {
        return std::nullopt;
    }
    Request request;
    request.version = textOf(directChild(*operation, "version"));
    request.bindingId = bytesOf(directChild(*operation, "bindingId"));
    request.inputType = textOf(directChild(*operation, "vornInputType"));
    if (const SOAPElement* key = directChild(*operation, "vpPublicKey")) {
        request.publicKey = bytesOf(directChild(*key, "KeyValue"));
    }
    for (const auto& child : operation->getChildren()) {
        if (child->isTextElement() || child->getTagName() != "moduleInfo") {
            continue;
        }
        Module module;
        module.technology = textOf(directChild(*child, "technologyName")).value_or("");
        module.name = textOf(directChild(*child, "moduleName")).value_or("");
        module.version = textOf(directChild(*child, "moduleVersion")).value_or("");
        module.status = textOf(directChild(*child, "moduleStatus")).value_or("");
        request.modules.push_back(std::move(module));
    }
    if (directChild(*operation, "wait") != nullptr) {
        request.kind = Kind::WAIT;
    } else if (request.inputType || request.publicKey) {
        request.kind = Kind::BIND;
    } else {
        request.kind = Kind::STOP;
    }
    return request;
}

void RefBindingSide::script(Kind kind, std::vector<RefBindingStep> steps) {
    auto& queue = scripts_[kind];
    for (auto& step : steps) {
        queue.push_back(std::move(step));
    }
}

void RefBindingSide::clearScripts() {
    scripts_.clear();
    stopped_.clear();
}

void RefBindingSide::registerLaunch(const Bytes& id, const OptBytes& authId, const OptBytes& launchBindingKey) {
    launches_[id] = Launch{authId, launchBindingKey};
}

RefBindingStep RefBindingSide::next(Kind kind) {
    auto& queue = scripts_[kind];
    if (queue.empty()) {
        RefBindingStep step;
        step.statusSp = kind == Kind::BIND ? "SLP" : kind == Kind::WAIT ? "OK" : "NTD";
        return step;
    }
    RefBindingStep step = queue.front();
    if (!step.sticky) {
        queue.pop_front();
    }
    return step;
}

OptBytes RefBindingSide::deriveBindingKey(const RefBindingStep& step, const Outcome& state, const Launch& launch,
                                          const OptBytes& serverCertificate) const {
    const std::string verdict = canonical(step.statusSp);
    if (verdict == "SPT" || verdict == "DQT") {
        return launch.bindingKey;
    }
    // The certificate a browser saw for the page is not known here.
    Bytes y;
    if (verdict == "DQC" || verdict == "DQC0" || verdict == "DQC2" || verdict == "DQC3") {
        append(y, launch.bindingKey);
        append(y, launch.authId);
        if (verdict == "DQC2" || verdict == "DQC3") {
            append(y, serverCertificate);
        }
    } else if (launch.bindingKey && versionIndex(step.version) >= 8) {
        append(y, launch.bindingKey);
    }
    append(y, state.sessionSecret);
    append(y, state.clientPublicKey);
    if (step.returnUri) {
        append(y, *step.returnUri);
    }
    return sha256(y);
}

std::string RefBindingSide::answer(const Request& request, const OptBytes& serverCertificate) {
    const Bytes id = request.bindingId.value_or(Bytes{});
    RefBindingStep step;
    if (request.kind == Kind::WAIT && stopped_.contains(id)) {
        step.statusSp = "STO";
        step.returnStatus = "NTD";
    } else {
        step = next(request.kind);
    }
    if (request.kind == Kind::STOP && request.bindingId) {
        stopped_[id] = true;
    }
    Outcome& state = outcomes_[id];
    if (request.publicKey) {
        state.clientPublicKey = request.publicKey;
    }

    OptBytes eX;
    const bool sendSecret = (request.kind == Kind::BIND && step.withSecret) ||
                            (request.kind == Kind::WAIT && step.secretInWait);
    if (sendSecret && state.clientPublicKey) {
        if (request.kind == Kind::BIND || !state.sessionSecret) {
            state.sessionSecret = VornCryptoServices::generateRandom(32);
        }
        eX = VornCryptoServices::doAsymmetricMessageEncrypt(state.sessionSecret, state.clientPublicKey, "RSA",
                                                           "RSA/ECB/PKCS1PADDING");
    }

    Bytes y;
    if (request.kind == Kind::BIND) {
        append(y, ProtocolLabels::BINDING_TRANSCRIPT);
    }
    append(y, canonical(step.statusSp));
    if (step.returnStatus) {
        append(y, canonical(*step.returnStatus));
    }
    if (request.kind == Kind::BIND) {
        if (step.returnUri) {
            append(y, *step.returnUri);
        }
        append(y, id);
        append(y, eX);
    }
    OptBytes sY;
    if (step.sign && request.kind != Kind::STOP && state.sessionSecret) {
        sY = VornCryptoServices::doUkpSessionSignature(y, state.sessionSecret, "HmacSHA256", "UTF-8");
        if (step.corruptSignature && !sY->empty()) {
            sY->back() ^= 0x01;
        }
    }

    if (request.kind == Kind::BIND) {
        state.verdict = canonical(step.statusSp);
        state.returnUri = step.returnUri;
        const auto launch = launches_.find(id);
        state.bindingKey =
            deriveBindingKey(step, state, launch != launches_.end() ? launch->second : Launch{}, serverCertificate);
    }
    if (state.sessionSecret && state.clientPublicKey) {
        Bytes both = *state.sessionSecret;
        append(both, state.clientPublicKey);
        state.authKey = sha256(both);
    }

    SOAPBody body("KELMARbindingResponse");
    SOAPElement& operation = body.getOperationElement();
    if (step.version) {
        operation.addChild(std::make_unique<SOAPElement>("version", *step.version));
    }
    if (request.bindingId) {
        operation.addChild(std::make_unique<SOAPElement>("bindingId", std::span<const std::uint8_t>(id)));
    }
    if (step.returnUri) {
        operation.addChild(std::make_unique<SOAPElement>("returnUri", *step.returnUri));
    }
    if (!step.omitStatus) {
        operation.addChild(std::make_unique<SOAPElement>("statusSp", step.statusSp));
    }
    if (step.returnStatus) {
        operation.addChild(std::make_unique<SOAPElement>("returnStatus", *step.returnStatus));
    }
    if (eX) {
        operation.addChild(std::make_unique<SOAPElement>("eX", std::span<const std::uint8_t>(*eX)));
    }
    if (sY) {
        operation.addChild(std::make_unique<SOAPElement>("sY", std::span<const std::uint8_t>(*sY)));
    }
    if (step.errorMessage) {
        auto error = std::make_unique<SOAPElement>("errorMessage");
        error->addChild(std::make_unique<SOAPElement>("statusVux", "ERR"));
        operation.addChild(std::move(error));
    }
    SOAPEnvelope envelope;
    SOAPHeader header;
    envelope.setsHeader(header);
    envelope.setsBody(body);
    return SOAPUtils::elementToString(envelope.getSOAPEnvelopeElement());
}

std::optional<RefBindingSide::Outcome> RefBindingSide::outcome(const Bytes& id) const {
    const auto found = outcomes_.find(id);
    if (found == outcomes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace vorn
