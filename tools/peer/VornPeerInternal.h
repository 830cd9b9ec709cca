// VornPeer: the exchange's state and the helpers its definition files share.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "PeerCrypto.h"
#include "PeerObjects.h"
#include "VornPeer.h"
#include "crypto/curves/EcCurve.h"
#include "core/records/VornCoreEncryptedVornManagementRecord.h"
#include "core/records/VornCoreExtObjectEncryptedMethodParameter.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn::peer_detail {

inline constexpr std::string_view kOk = "OK";
// The client's local profile's replica key length, in its older signed profile form.
inline constexpr std::int32_t kReplicaKeyLength = 5;

inline void flip(OptBytes& value) {
    if (value && !value->empty()) {
        value->back() ^= 0x5a;
    }
}

inline std::shared_ptr<PubKeyType> pubKey(const Bytes& key) {
    auto p = std::make_shared<PubKeyType>();
    p->setKeyValue(key);
    return p;
}

// The client's user declined a factor the server asked for: the client's
// status, or a factor status it sends, says "NAU".
inline bool declinesAFactor(const std::optional<std::string>& status,
                            const std::optional<std::vector<PeerParameter>>& parameters) {
    const std::string declined(VornReturnCode(VornReturnCode::VORN_RC_NAU).getValue());
    if (status == declined) {
        return true;
    }
    const std::string factorStatus(*VornObjectParameter(VornObjectParameter::VO_PROF_LF_STATUS).getValue());
    const Bytes value(declined.begin(), declined.end());
    return parameters && std::any_of(parameters->begin(), parameters->end(), [&](const PeerParameter& q) {
               return PeerObjects::plainName(q.name) == factorStatus && q.value == value;
           });
}

inline Bytes keyOf(const std::shared_ptr<PubKeyType>& p) { return p && p->getKeyValue() ? *p->getKeyValue() : Bytes(); }

inline std::vector<std::shared_ptr<VornCoreExtObjectEncryptedMethodParameter>> parametersOf(
    const std::shared_ptr<ExtObjectType>& e) {
    std::vector<std::shared_ptr<VornCoreExtObjectEncryptedMethodParameter>> out;
    if (!e) {
        return out;
    }
    for (const auto& p : e->getObjectParameters()) {
        auto q = std::make_shared<VornCoreExtObjectEncryptedMethodParameter>();
        q->setParameterName(p->getParameterName());
        q->setParameterValue(p->getParameterValue());
        q->setParameterSecondaryValue(p->getParameterSecondaryValue());
        out.push_back(std::move(q));
    }
    return out;
}

inline std::optional<VornCoreEncryptedVornManagementRecord> managementOf(const std::shared_ptr<MgmtVornType>& m) {
    if (!m) {
        return std::nullopt;
    }
    VornCoreEncryptedVornManagementRecord r;
    r.setVornName(m->getVornName());
    r.setVornType(m->getVornType());
    r.setVornColor(m->getVornColor());
    return r;
}

inline Bytes concat(std::initializer_list<const Bytes*> parts) {
    Bytes out;
    for (const Bytes* p : parts) {
        out.insert(out.end(), p->begin(), p->end());
    }
    return out;
}

}  // namespace vorn::peer_detail

namespace vorn {

struct VornPeer::Exchange {
    enum class Step : std::uint8_t { FIRST, SECOND, THIRD, DONE };
    Operation kind = Operation::INIT;
    Step step = Step::FIRST;
    OptBytes authId;
    std::string label;
    VornCoreSecurityProfile offered;
    VornCoreSecurityProfile clients;
    VornCoreSecurityProfile agreed;  // with the curve, for the computations
    PeerProviderKey provider;
    AsymmetricKey agreement;
    Bytes serverAgreementKey;
    Bytes clientAgreementKey;
    Bytes dhSecret;
    Bytes sessionKey;
    Bytes rs;
    Bytes ex;
    Bytes commit;
    BigInteger k;
    Bytes serverPart;
    Bytes uidSp;
    Bytes sySent;
    VornCoreUkpY serverY;
    // The name and icon the first init message showed, which the second signs.
    std::string shownName;
    Bytes displayIcon;
    // The provider id the second init message named, which the client's reply signs.
    std::string sentSpId;
    // The change's final status as the third message sent it.
    std::string changeStatus;
    std::int32_t ii1Repeats = 0;
    std::size_t identity = 0;  // the stored identity an open or re-init works on
    // The session counters, mirrored: what the client enciphers and deciphers.
    std::int32_t fromClient = 0;
    std::int32_t toClient = 0;
    std::vector<VornCoreExtObjectEncryptedMethodParameter> sentParameters;
    PeerIdentity pending;
    // The change: the new profile and key, the proofs of both sides.
    VornCoreSecurityProfile newOffered;
    VornCoreSecurityProfile newAgreed;
    PeerProviderKey newProvider;
    Bytes e;
    OptBytes newE;
    OptBytes newSY;
    OptBytes newSZ;
    Bytes newCommit;
    Bytes sZ2;
    VornCoreUkpY clientY;
    std::vector<Expected> useExpected;
    std::int32_t rounds = 0;
};

// The variants by their plain enumerators: inside a template the
// class-scope "using enum" trips the compiler.
template <class ServerPart>
void VornPeer::putOpening(ServerPart& part) const {
    const Exchange& x = *ex_;
    if (setup_.variant == APTypeNameId::AP_4_UKP) {
        part.setEX(x.ex);
    } else if (setup_.variant == APTypeNameId::AP_5_UKP2) {
        part.setDhpuk2(peer_detail::pubKey(x.serverAgreementKey));
    }
}

template <class ServerPart>
void VornPeer::signStep(ServerPart& part, const VornCoreUkpY& y, std::optional<PeerSetup::Tamper> tamper) {
    Exchange& x = *ex_;
    OptBytes sY;
    if (setup_.variant == APTypeNameId::AP_6_UKP3) {
        const auto curve = EcCurve::byName(setup_.curve);
        const auto signature = PeerCrypto::schnorrSign(y.getY(), x.k, x.provider.scalar(), *curve, x.agreed);
        x.e = signature.e;
        part.setSchnorrE(signature.e);
        sY = signature.s;
    } else {
        sY = providerSign(y.getY());
    }
    if (tamper && setup_.has(*tamper)) {
        peer_detail::flip(sY);
    }
    x.sySent = *sY;
    part.setSY(std::move(sY));
}

}  // namespace vorn
