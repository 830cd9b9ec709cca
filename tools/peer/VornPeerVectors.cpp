// VornPeer: the authentication vectors it receives and expects, and the identity's anti-copy values.
#include "VornPeer.h"

#include <algorithm>

#include "PeerCrypto.h"
#include "VornPeerInternal.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/protocol/AuthVectorType.h"

namespace vorn {

using namespace peer_detail;

std::vector<std::shared_ptr<VornCoreAuthVector>> VornPeer::withoutLinkItems(
    const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors) {
    std::vector<std::shared_ptr<VornCoreAuthVector>> out;
    for (const auto& v : vectors) {
        if (v->getType() != AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K &&
            v->getType() != AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK) {
            out.push_back(v);
        }
    }
    return out;
}

std::vector<std::shared_ptr<VornCoreAuthVector>> VornPeer::receivedVectors(
    std::vector<std::shared_ptr<AuthenticationVectorType>>* elements) {
    std::vector<std::shared_ptr<VornCoreAuthVector>> out;
    if (elements == nullptr) {
        return out;
    }
    bool first = true;
    for (const auto& e : *elements) {
        auto v = std::make_shared<VornCoreAuthVector>();
        const std::string index = e->getIndex().value_or("");
        const auto sep = index.find("##");
        const std::string item = index.substr(0, sep);
        v->setType(AuthVectorType::create(std::optional<std::string_view>(item)));
        if (sep != std::string::npos) {
            v->setSecondaryIndex(std::stoi(index.substr(sep + 2)));
        }
        OptBytes value = e->getValue();
        if (first && setup_.has(PeerSetup::Tamper::CLIENT_VECTOR)) {
            flip(value);
        }
        first = false;
        v->setAuthValue(std::move(value));
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<VornPeer::Expected> VornPeer::bindingVectors(const Bytes& clientKey) const {
    std::vector<Expected> out;
    if (setup_.outVersion >= 3 && setup_.bindingKey) {
        out.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_BINDING, -1, *setup_.bindingKey});
        out.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_ATTACK_CHECK, -1,
                       concat({&*setup_.bindingKey, &clientKey, &ex_->provider.publicKey()})});
    }
    if (setup_.outVersion >= 10 && setup_.r3Certificate) {
        out.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_R3_TLS_CERTIFICATE, -1, *setup_.r3Certificate});
    }
    return out;
}

bool VornPeer::vectorsHold(const std::vector<std::shared_ptr<VornCoreAuthVector>>& received,
                           const std::vector<Expected>& expected) {
    if (received.size() != expected.size()) {
        return false;
    }
    for (const auto& e : expected) {
        const auto found = std::find_if(received.begin(), received.end(), [&](const auto& v) {
            return v->getType() == e.type && v->getSecondaryIndex() == e.index;
        });
        if (found == received.end()) {
            return false;
        }
        if (!e.value) {
            if ((*found)->getAuthValue()) {
                return false;
            }
            continue;
        }
        if (!VornCryptoServices::isMacEqual((*found)->getAuthValue(),
                                            PeerCrypto::sessionMac(*e.value, ex_->sessionKey, ex_->agreed))) {
            return false;
        }
    }
    return true;
}

Bytes VornPeer::anticopyValue(const Bytes& key) const {
    return setup_.outVersion >= 6 ? PeerCrypto::digest(key, ex_->agreed) : key;
}

std::vector<VornPeer::Expected> VornPeer::useVectors(const PeerIdentity& id) const {
    std::vector<Expected> expected = bindingVectors(id.clientKey);
    for (auto& v : identityVectors(id)) {
        expected.push_back(std::move(v));
    }
    return expected;
}

std::vector<VornPeer::Expected> VornPeer::identityVectors(const PeerIdentity& id) const {
    const VornCoreSecurityProfile& p = ex_->agreed;
    std::vector<Expected> expected;
    const std::int32_t n = p.getAnticopyVectorLength();
    if (setup_.outVersion >= 4) {
        if (n >= 1) {
            const auto sent = std::min(id.anticopy.size(), static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < sent; ++i) {
                expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY,
                                    static_cast<std::int32_t>(i + 1), id.anticopy[i]});
            }
        }
        if (id.hwReference) {
            expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK, 0, *id.hwReference});
            // A reference made by another generation is renewed from this session.
            if (setup_.outVersion >= 6 && id.swVersion != 10) {
                expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK_UPGRADE, 0,
                                    PeerCrypto::digest(ex_->sessionKey, p)});
            }
        }
    }
    for (auto& v : replicaVectors(id)) {
        expected.push_back(std::move(v));
    }
    return expected;
}

std::vector<VornPeer::Expected> VornPeer::replicaVectors(const PeerIdentity& id) const {
    if (setup_.outVersion < 10) {
        return {};
    }
    if (id.replica) {
        return {{id.replica->item, id.replica->referenceId, id.replica->initSecret}};
    }
    if (id.revokedReplica) {
        return {{AuthVectorType::AUTH_VECTOR_ITEM_REVOKED_REPLICA_FACTOR, *id.revokedReplica, std::nullopt}};
    }
    return {};
}

void VornPeer::advanceAnticopy(PeerIdentity& id) const {
    const VornCoreSecurityProfile& p = ex_->agreed;
    const std::int32_t n = p.getAnticopyVectorLength();
    if (setup_.outVersion >= 4 && n >= 1) {
        id.anticopy.insert(id.anticopy.begin(),
                           anticopyValue(PeerCrypto::anticopyKey(ex_->sessionKey, p, std::nullopt)));
        if (id.anticopy.size() > static_cast<std::size_t>(n) + 1) {
            id.anticopy.resize(static_cast<std::size_t>(n) + 1);
        }
    }
}

}  // namespace vorn
