// VornPeer: the final acknowledgement, and the step opening, transcript parts and signatures the exchanges share.
#include "VornPeer.h"

#include "PeerCrypto.h"
#include "VornPeerInternal.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

using namespace peer_detail;

void VornPeer::appendVariant(VornCoreUkpY& y) const {
    const Exchange& x = *ex_;
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            y.update(x.rs);
            y.update(x.ex);
            break;
        case APTypeName::AP_5_UKP2:
            y.update(x.clientAgreementKey);
            y.update(x.serverAgreementKey);
            y.update(x.dhSecret);
            break;
        case APTypeName::AP_6_UKP3:
            y.update(x.sessionKey);
            break;
        case APTypeName::AP_UNKNOWN:
            break;
    }
}

std::shared_ptr<KELMARresponse> VornPeer::openStep(const OptBytes& rs2, const std::shared_ptr<PubKeyType>& dhpuk1,
                                                   const OptBytes& commit, const Bytes& clientKey) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            if (!rs2) {
                return refuse("no random string", "ERR");
            }
            x.rs = *rs2;
            x.sessionKey = VornCryptoServices::generateRandom(p.getSymetricKeyLength() / 8);
            x.ex = *VornCryptoServices::doAsymmetricMessageEncrypt(x.sessionKey, clientKey,
                                                                  p.getAsymetricKeyAlgorithm().value_or(""),
                                                                  p.getCipherTransformation().value_or(""));
            if (setup_.has(PeerSetup::Tamper::EX)) {
                x.ex.front() ^= 0x5a;
                x.ex.pop_back();
            }
            return nullptr;
        case APTypeName::AP_5_UKP2:
            x.clientAgreementKey = keyOf(dhpuk1);
            x.agreement = PeerCrypto::agreementKey(p);
            x.serverAgreementKey = PeerCrypto::agreementPublicKey(x.agreement);
            x.dhSecret = PeerCrypto::agree(x.agreement, x.clientAgreementKey, p);
            x.sessionKey = x.dhSecret;
            return nullptr;
        case APTypeName::AP_6_UKP3: {
            if (!commit) {
                return refuse("no commitment", "ERR");
            }
            const auto curve = EcCurve::byName(setup_.curve);
            x.commit = *commit;
            x.k = VornCryptoServices::genRandomInQ(*curve);
            x.sessionKey = PeerCrypto::schnorrSessionKey(x.k, curve->decodePoint(x.commit), p);
            return nullptr;
        }
        case APTypeName::AP_UNKNOWN:
            break;
    }
    return refuse("no variant", "ERR");
}

Bytes VornPeer::providerSign(const Bytes& data) const {
    return ex_->provider.sign(data, ex_->agreed.getSignatureAlgorithm().value_or(""));
}

void VornPeer::appendClientPart(VornCoreUkpY& y, const ClientReply& reply,
                                const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors) const {
    const VornCoreSecurityProfile& p = ex_->agreed;
    if (setup_.outVersion >= 3) {
        const auto management = managementOf(reply.management);
        y.update(management ? &*management : nullptr);
        // The input type as the client wrote it (nothing for an unknown one).
        if (reply.inputType) {
            y.update(std::string_view(*reply.inputType), p);
        }
        if (setup_.outVersion >= 6 && reply.kind == ClientReply::Kind::INIT) {
            const auto parameters = parametersOf(reply.extObject);
            y.update(&parameters);
        }
        y.update(&vectors, p);
        if (setup_.outVersion >= 6 && reply.kind == ClientReply::Kind::OPEN) {
            const auto parameters = parametersOf(reply.extObject);
            y.update(&parameters);
        }
    }
}

bool VornPeer::clientSignatureHolds(const Bytes& transcript, const Bytes& signature, const Bytes& clientKey,
                                    APTypeName variant, const VornCoreSecurityProfile& profile,
                                    const Bytes& commit) const {
    if (variant != APTypeName::AP_6_UKP3) {
        return plainSignatureHolds(transcript, signature, clientKey, variant, profile);
    }
    try {
        const auto curve = EcCurve::byName(setup_.curve);
        return PeerCrypto::schnorrProofHolds(transcript, signature, curve->decodePoint(clientKey),
                                             curve->decodePoint(commit), *curve, profile);
    } catch (const std::exception&) {
        return false;
    }
}

bool VornPeer::plainSignatureHolds(const Bytes& transcript, const OptBytes& signature, const Bytes& clientKey,
                                   APTypeName variant, const VornCoreSecurityProfile& profile) const {
    try {
        return VornCryptoServices::isMessageAsymmetricSignatureEqual(
            transcript, signature, clientKey, profile.getAsymetricKeyAlgorithm().value_or(""),
            profile.getSignatureAlgorithm().value_or(""), variant, setup_.curve);
    } catch (const std::exception&) {
        return false;
    }
}

VornCoreUkpY& VornPeer::startStep(const Bytes& uid, std::string_view spid) {
    Exchange& x = *ex_;
    VornCoreUkpY& y = x.serverY;
    y = VornCoreUkpY();
    y.update(x.label, x.agreed);
    y.update(x.authId);
    y.update(spid, x.agreed);
    y.update(uid);
    return y;
}

void VornPeer::startReply(VornCoreUkpY& z, const std::string& status, const Bytes& uid) const {
    const Exchange& x = *ex_;
    z.update(x.label, x.agreed);
    z.update(x.authId);
    z.updateStatus(VornReturnCode::create(std::optional<std::string_view>(status)), x.agreed);
    z.update(std::string_view(setup_.spid), x.agreed);
    z.update(uid);
}

void VornPeer::closeVariant(VornCoreUkpY& z, const OptBytes* newE, bool rsTaken) const {
    const Exchange& x = *ex_;
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            if (!rsTaken) {
                z.update(x.rs);
            }
            z.update(x.ex);
            break;
        case APTypeName::AP_5_UKP2:
            appendVariant(z);
            break;
        case APTypeName::AP_6_UKP3:
            z.update(x.commit).update(x.e);
            if (newE != nullptr) {
                z.update(*newE);
            }
            break;
        case APTypeName::AP_UNKNOWN:
            break;
    }
}

bool VornPeer::waitRoundHolds(VornCoreUkpY& round, const std::optional<std::string>& status,
                              const std::shared_ptr<ExtObjectType>& parameters,
                              const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors, bool vectorsSigned,
                              const OptBytes& signature) const {
    const Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    round.updateStatus(VornReturnCode::create(std::optional<std::string_view>(status.value_or(""))), p);
    const auto deciphered = parametersOf(parameters);
    round.update(&deciphered);
    if (vectorsSigned) {
        round.update(&vectors, p);
    }
    round.update(x.sySent);
    VornCoreUkpY whole = x.clientY;
    whole.update(round.getY());
    return plainSignatureHolds(whole.getY(), signature, identities_[x.identity].clientKey, setup_.variant, p);
}

OptBytes VornPeer::signWaitAnswer(const VornReturnCode& status,
                                  const std::vector<std::shared_ptr<VornCoreAuthVector>>& returned, bool vectorsSigned,
                                  const OptBytes& clientSignature, std::optional<PeerSetup::Tamper> tamper) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    VornCoreUkpY answer;
    answer.updateStatus(status, p);
    answer.update(x.sentParameters);
    if (vectorsSigned) {
        answer.update(&returned, p);
    }
    answer.update(clientSignature);
    x.serverY.update(answer.getY());
    OptBytes sY = providerSign(x.serverY.getY());
    if (tamper && setup_.has(*tamper)) {
        flip(sY);
    }
    x.serverY = VornCoreUkpY();
    x.serverY.update(answer.getY());
    x.sySent = *sY;
    return sY;
}

std::shared_ptr<AokType> VornPeer::finalAcknowledgement(VornCoreUkpY& y, const OptBytes& clientSignature,
                                                        const std::vector<PeerParameter>* sent) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    const std::string status = field("aok", "returnStatus", setup_.aokStatus);
    const std::optional<std::string> returnName =
        setup_.returnName ? std::optional<std::string>(field("aok", "vornReturnName", *setup_.returnName)) : std::nullopt;
    auto aok = std::make_shared<AokType>();
    aok->setReturnStatus(status);
    aok->setVornReturnName(returnName);
    if (returnName) {
        y.update(std::string_view(*returnName), p);
    }
    const auto parameters = encipherParameters(sent != nullptr ? *sent : setup_.aokParameters);
    aok->setExtObject(parameters);
    if (setup_.outVersion >= 6) {
        y.updateStatus(VornReturnCode::create(std::optional<std::string_view>(status)), p);
    }
    y.update(x.sentParameters);
    // Signed from generation 3; below only a return name or parameters ask for a signature.
    if (setup_.outVersion >= 3) {
        y.update(clientSignature);
    }
    if (setup_.outVersion >= 3 || setup_.returnName || parameters) {
        OptBytes sY = providerSign(y.getY());
        if (setup_.has(PeerSetup::Tamper::AOK_SY)) {
            flip(sY);
        }
        aok->setSY(std::move(sY));
    }
    if (p.getAuthKeyLength() > 0) {
        expectedAuthKey_ = PeerCrypto::authKey(x.sessionKey, p);
    }
    return aok;
}

}  // namespace vorn
