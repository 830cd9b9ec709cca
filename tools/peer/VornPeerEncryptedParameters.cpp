// VornPeer: the session's enciphered parameters, read from the client and sent to it.
#include "VornPeer.h"

#include <algorithm>
#include <string>

#include "PeerCrypto.h"
#include "PeerObjects.h"
#include "VornPeerInternal.h"

namespace vorn {

using namespace peer_detail;

std::optional<std::int32_t> VornPeer::numberOf(const std::vector<PeerParameter>& parameters, std::string_view name) {
    std::optional<std::int32_t> found;
    for (const auto& p : parameters) {
        if (p.name == name && p.value) {
            found = std::stoi(std::string(p.value->begin(), p.value->end()));
        }
    }
    return found;
}

bool VornPeer::clientVersionNamed() {
    if (setup_.outVersion < 6) {
        return true;
    }
    const std::string name(*VornObjectParameter(VornObjectParameter::VOMP_VORN_SW_VERSION).getValue());
    // Its name alone, or with the position of its record where several share the list.
    const bool named = std::any_of(clientParameters_.begin(), clientParameters_.end(), [&](const PeerParameter& q) {
        return PeerObjects::plainName(q.name) == name && q.value && !q.value->empty();
    });
    return named || !failed("the client's reply does not name its software version");
}

bool VornPeer::readClientSecrets(const ClientReply& reply) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    const std::string t = p.getSessionCipherTransformationName().value_or("");
    const auto decipher = [&](const OptBytes& data) -> OptBytes {
        if (!data) {
            return std::nullopt;
        }
        return PeerCrypto::decryptFromClient(*data, x.sessionKey, p, t, ++x.fromClient);
    };
    clientParameters_.clear();
    clientManagement_.reset();
    try {
        const auto management = [&] {
            if (reply.management) {
                // The colour first, then the name, then the type.
                OptBytes colour = decipher(reply.management->getVornColor());
                OptBytes name = decipher(reply.management->getVornName());
                OptBytes type = decipher(reply.management->getVornType());
                clientManagement_ = std::vector<OptBytes>{name, type, colour};
            }
        };
        if (reply.kind == ClientReply::Kind::INIT) {
            management();
        }
        for (const auto& e : parametersOf(reply.extObject)) {
            PeerParameter q;
            const OptBytes name = decipher(e->getParameterName());
            q.name = name ? std::string(name->begin(), name->end()) : std::string();
            q.value = decipher(e->getParameterValue());
            q.secondary = decipher(e->getParameterSecondaryValue());
            clientParameters_.push_back(std::move(q));
        }
        if (reply.kind == ClientReply::Kind::OPEN) {
            management();
        }
    } catch (const std::exception&) {
        return !failed("the client's enciphered values do not decipher");
    }
    return true;
}

std::shared_ptr<ExtObjectType> VornPeer::encipherParameters(const std::vector<PeerParameter>& parameters) {
    Exchange& x = *ex_;
    x.sentParameters.clear();
    if (parameters.empty()) {
        return nullptr;
    }
    const VornCoreSecurityProfile& p = x.agreed;
    const std::string t = p.getSessionCipherTransformationName().value_or("");
    const auto encipher = [&](const OptBytes& data) -> OptBytes {
        if (!data) {
            return std::nullopt;
        }
        return PeerCrypto::encryptToClient(*data, x.sessionKey, p, t, ++x.toClient);
    };
    auto element = std::make_shared<ExtObjectType>();
    element->setVersion(std::string("1.0"));
    for (const auto& q : parameters) {
        VornCoreExtObjectEncryptedMethodParameter sent;
        sent.setParameterName(encipher(Bytes(q.name.begin(), q.name.end())));
        sent.setParameterValue(encipher(q.value));
        sent.setParameterSecondaryValue(encipher(q.secondary));
        auto wire = std::make_shared<EncryptedObjectParameterType>();
        wire->setParameterName(sent.getParameterName());
        wire->setParameterValue(sent.getParameterValue());
        wire->setParameterSecondaryValue(sent.getParameterSecondaryValue());
        element->getObjectParameters().push_back(std::move(wire));
        x.sentParameters.push_back(std::move(sent));
    }
    return element;
}

std::optional<std::vector<PeerParameter>> VornPeer::decipherParameters(const std::shared_ptr<ExtObjectType>& element) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    const std::string t = p.getSessionCipherTransformationName().value_or("");
    const auto decipher = [&](const OptBytes& data) -> OptBytes {
        if (!data) {
            return std::nullopt;
        }
        return PeerCrypto::decryptFromClient(*data, x.sessionKey, p, t, ++x.fromClient);
    };
    std::vector<PeerParameter> out;
    try {
        for (const auto& e : parametersOf(element)) {
            PeerParameter q;
            const OptBytes name = decipher(e->getParameterName());
            q.name = name ? std::string(name->begin(), name->end()) : std::string();
            q.value = decipher(e->getParameterValue());
            q.secondary = decipher(e->getParameterSecondaryValue());
            out.push_back(std::move(q));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return out;
}

}  // namespace vorn
