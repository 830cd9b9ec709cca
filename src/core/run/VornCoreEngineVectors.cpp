// VornCoreEngine: the authentication vectors it sends and expects back, and the off-line references.
#include "core/run/VornCoreEngine.h"

#include "core/VornCoreConstants.h"
#include "core/run/VornCoreEngineInternal.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunPort.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/errors/IOException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ vectors

void VornCoreEngine::prepareAnticopy(VornCoreIdRecord& record, const Bytes& key) {
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t n = p.getAnticopyVectorLength();
    const std::int32_t version = outVersion();
    const std::int32_t secondary = vornCore_->getSecondaryOutVersion();
    if (version <= 3 && secondary <= 4) {
        return;
    }
    // The advance goes on file before the server moves on with it: the
    // step's request must follow it.
    vornCore_->commitToNextRequest();
    auto& buffer = record.getAnticopyBuffer();
    // The values as the file holds them: the memory keeps them when the save fails.
    VornCoreIdRecord::AuthVectors kept;
    kept.reserve(buffer.size());
    for (const auto& entry : buffer) {
        kept.push_back(entry ? std::make_shared<VornCoreAuthVector>(*entry) : nullptr);
    }
    if (n >= 1) {
        const OptBytes value = (version >= 6 || secondary >= 6)
                                   ? VornCoreMath::getHash(key, p.getHashAlgorithm().value_or(""))
                                   : OptBytes(key);
        if (buffer.size() > static_cast<std::size_t>(n)) {
            for (auto i = static_cast<std::size_t>(n); i >= 1; --i) {
                buffer[i]->setAuthValue(buffer[i - 1]->getAuthValue());
                buffer[i]->setType(buffer[i - 1]->getType());
            }
            buffer[0]->setAuthValue(value);
            buffer[0]->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY);
        } else {
            auto fresh = std::make_shared<VornCoreAuthVector>();
            fresh->setAuthValue(value);
            fresh->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY);
            buffer.insert(buffer.begin(), std::move(fresh));
        }
        for (std::size_t i = 1; i < buffer.size(); ++i) {
            auto sent = std::make_shared<VornCoreAuthVector>();
            sent->setType(buffer[i]->getType());
            sent->setSecondaryIndex(static_cast<std::int32_t>(i));
            sent->setAuthValue(buffer[i]->getAuthValue());
            addInputAuthVector(std::move(sent));
        }
    }
    prepareHwCheck(record);
    try {
        requireSaved(vornCore_->getStore().syncStore());
    } catch (const IOException&) {
        buffer = std::move(kept);
        throw;
    }
}

void VornCoreEngine::requireSaved(std::int32_t result) {
    if (!vornCore_->getStore().isSaved(result, vornCore_->getIO())) {
        throw IOException(std::string("the identity store was not written"));
    }
}

void VornCoreEngine::anticopyIsPrepared(const OptChars& spid) {
    addSxSpid(spid);
    vornCore_->addSxSpid(spid);
}

void VornCoreEngine::prepareHwCheck(VornCoreIdRecord& record) {
    const std::int32_t version = outVersion();
    const std::int32_t secondary = vornCore_->getSecondaryOutVersion();
    if (version <= 3 && secondary <= 4) {
        return;
    }
    readVuxSwVersionName();
    auto& buffer = record.getHwCheckBuffer();
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        const OptBytes hw = vornCore_->getIO().getHwIdentification(index);
        OptBytes value;
        if (version >= 6 || secondary >= 6) {
            // Without a management object the object's default protection applies.
            const std::int32_t m = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                               VornObjectMethod::VOM_INIT, &record);
            auto profile = record.getExtObjectProfile(m);
            if (!profile) {
                profile = std::make_shared<VornCoreExtObjectProfile>();
            }
            try {
                value = VornCoreMath::getLocalDecryptMessage(
                    buffer[i]->getAuthValue(), hw, profile->getOffLineReferenceHmacAlgorithmName().value_or(""),
                    profile->getOffLineLocalEncryptionAlgorithm().value_or(""),
                    profile->getOffLineLocalEncryptionKeyLength(), profile->getOffLineReferenceCodingName().value_or(""),
                    hwCheckLabel());
            } catch (const std::exception&) {
                value = VornCoreMath::getSpareLocalDecryptMessage(profile->getOffLineLocalEncryptionKeyLength() / 8);
            }
            if (isHwCheckReferenceUpgrade(record, value)) {
                prepareHwCheckReferenceUpgrade(record, hw, m, index);
            }
        } else {
            const VornCoreLocalSecurityProfile& local = localFactorMain_->getLocalSecurityProfile();
            try {
                value = VornCoreMath::getLocalDecryptMessage(
                    buffer[i]->getAuthValue(), hw, local.getAuthVectorLocalEncryptionHmacAlgorithm(),
                    local.getAuthVectorLocalHwEncryptionAlgorithm(), local.getAuthVectorLocalEncryptionKeyLength(),
                    local.getLocalFactorCoding(), hwCheckLabel());
            } catch (const std::exception&) {
                value = VornCoreMath::getSpareLocalDecryptMessage(local.getAuthVectorLocalEncryptionKeyLength() / 8);
            }
        }
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK);
        vector->setSecondaryIndex(index);
        vector->setAuthValue(std::move(value));
        addInputAuthVector(std::move(vector));
    }
}

bool VornCoreEngine::isHwCheckReferenceUpgrade(const VornCoreIdRecord& record, const OptBytes& /*value*/) const {
    return record.getSwVersion() != VornCoreConstants::CURRENT_SW_VERSION_INDEX;
}

void VornCoreEngine::prepareHwCheckReferenceUpgrade(VornCoreIdRecord& record, const OptBytes& hw,
                                                    std::int32_t objectIndex, std::int32_t bufferIndex) {
    try {
        Bytes reference = authProtocol_->getNewHwLocalReference(record);
        auto profile = record.getExtObjectProfile(objectIndex);
        if (!profile) {
            profile = std::make_shared<VornCoreExtObjectProfile>();
        }
        hwCheckUpgradeValue_ = VornCoreMath::getLocalEncryptMessage(
            reference, hw, profile->getOffLineReferenceHmacAlgorithmName().value_or(""),
            profile->getOffLineLocalEncryptionAlgorithm().value_or(""), profile->getOffLineLocalEncryptionKeyLength(),
            profile->getOffLineReferenceCodingName().value_or(""), hwCheckLabel());
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK_UPGRADE);
        vector->setSecondaryIndex(bufferIndex);
        vector->setAuthValue(std::move(reference));
        addInputAuthVector(std::move(vector));
    } catch (const std::exception&) {
        unsupported();
    }
}

namespace {

// The local link's binding of its secret to the two public keys: the provider's
// key first in what is sent, the identity's first in what is expected back.
std::shared_ptr<VornCoreAuthVector> localLinkVector(const VornCoreIdRecord* record, const OptBytes& secret,
                                                    AuthVectorType type, bool providerFirst) {
    if (record == nullptr || !secret) {
        unsupported();
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(type);
    vector->setAuthValue(providerFirst
                             ? VornCoreMath::concatOf(secret, record->getSpEnPublicKey(), record->getUidEnPublicKey())
                             : VornCoreMath::concatOf(secret, record->getUidEnPublicKey(), record->getSpEnPublicKey()));
    return vector;
}

}  // namespace

void VornCoreEngine::prepareLocalLinkAntiAttack(const VornCoreIdRecord* record, const OptBytes& secret,
                                                AuthVectorType type, std::int32_t version) {
    if (version >= 4) {
        addInputAuthVector(localLinkVector(record, secret, type, true));
    }
}

void VornCoreEngine::prepareLocalLinkAntiAttackReference(const VornCoreIdRecord* record, const OptBytes& secret,
                                                         AuthVectorType type, std::int32_t version) {
    if (version >= 4) {
        addReferenceAuthVector(localLinkVector(record, secret, type, false));
    }
}

void VornCoreEngine::removeLocalLinkAntiAttackReference(AuthVectorType type, std::int32_t version) {
    if (version < 4) {
        return;
    }
    std::erase_if(referenceAuthVector_, [&](const auto& v) { return v->getType() == type; });
}

void VornCoreEngine::prepareRfVerification(VornCoreIdRecord& record) {
    const auto reference = localFactorMain_->getReplicaReference(record.getSpid());
    if (!reference) {
        return;
    }
    if (reference->referenceId != kNone && reference->value) {
        localFactorMain_->prepareLfVerification(*this, AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR,
                                                reference->value, reference->referenceId);
        localFactorMain_->doRfReferenceChange(record, *this);
    } else if (reference->referenceId == kNone && reference->revokedId != kNone) {
        localFactorMain_->prepareLfVerification(*this, AuthVectorType::AUTH_VECTOR_ITEM_REVOKED_REPLICA_FACTOR,
                                                reference->value, reference->revokedId);
    } else {
        unsupported();
    }
}

void VornCoreEngine::prepareBinding(const VornCoreIdRecord& record) {
    const std::int32_t version = outVersion();
    if (version < 3) {
        return;
    }
    const auto add = [&](AuthVectorType type, OptBytes value) {
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setType(type);
        vector->setAuthValue(std::move(value));
        addInputAuthVector(std::move(vector));
    };
    if (const OptBytes& key = vornCore_->getBindingKey()) {
        add(AuthVectorType::AUTH_VECTOR_ITEM_CORE_BINDING, key);
        add(AuthVectorType::AUTH_VECTOR_ITEM_CORE_ATTACK_CHECK,
            VornCoreMath::concatOf(key, record.getUidEnPublicKey(), record.getSpEnPublicKey()));
    }
    if (version >= 10) {
        if (const OptBytes& cert = vornCore_->getTlsBindingCert()) {
            add(AuthVectorType::AUTH_VECTOR_ITEM_CORE_TLS_CERTIFICATE_BINDING, cert);
        }
        if (const OptBytes& cert = vornCore_->getTlsR3BindingCert()) {
            add(AuthVectorType::AUTH_VECTOR_ITEM_CORE_R3_TLS_CERTIFICATE, cert);
        }
    }
}

// ------------------------------------------------------------------ off-line references

namespace {

// The management object's profile for off-line references, when it has one
// with an HMAC named.
std::shared_ptr<VornCoreExtObjectProfile> offLineProfile(const VornCoreIdRecord& record) {
    const std::int32_t m = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_INIT, &record);
    if (m < 0) {
        return nullptr;
    }
    return record.getExtObjectProfile(m);
}

}  // namespace

void VornCoreEngine::newOffLineAuthReference(VornCoreIdRecord& record, const OptBytes& secret) {
    if (outVersion() < 6) {
        return;
    }
    const auto profile = offLineProfile(record);
    if (!profile || !profile->getOffLineReferenceHmacAlgorithmName()) {
        return;
    }
    auto& buffer = record.getOffLineBuffer();
    buffer.clear();
    Bytes initSecret = VornCoreMath::doOffLineInitSecret(primarySessionKey_, *profile);
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setAuthValue(VornCoreMath::getLocalEncryptMessage(
        initSecret, secret, *profile->getOffLineReferenceHmacAlgorithmName(),
        profile->getOffLineLocalEncryptionAlgorithm().value_or(""), profile->getOffLineLocalEncryptionKeyLength(),
        profile->getOffLineReferenceCodingName().value_or(""), offLineLabel()));
    SecureBytes::wipe(initSecret);
    vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
    vector->setSecondaryIndex(0);
    buffer.push_back(std::move(vector));
    getActionOutputRecord().addActionParameter(VornObjectParameter::VO_SET_NEW_OFF_LINE_REFERENCE);
}

void VornCoreEngine::prepareOffLineAuthReference(VornCoreIdRecord& record, const OptBytes& secret) {
    if (outVersion() < 6) {
        return;
    }
    const auto profile = offLineProfile(record);
    auto& buffer = record.getOffLineBuffer();
    if (buffer.empty()) {
        if (!profile || !profile->getOffLineReferenceHmacAlgorithmName()) {
            return;
        }
        Bytes initSecret = VornCoreMath::doOffLineInitSecret(primarySessionKey_, *profile);
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setAuthValue(VornCoreMath::getLocalEncryptMessage(
            initSecret, secret, *profile->getOffLineReferenceHmacAlgorithmName(),
            profile->getOffLineLocalEncryptionAlgorithm().value_or(""), profile->getOffLineLocalEncryptionKeyLength(),
            profile->getOffLineReferenceCodingName().value_or(""), offLineLabel()));
        SecureBytes::wipe(initSecret);
        vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH);
        vector->setSecondaryIndex(0);
        buffer.push_back(std::move(vector));
        getActionOutputRecord().addActionParameter(VornObjectParameter::VO_SET_NEW_OFF_LINE_REFERENCE);
        return;
    }
    // Without the object's profile the object's defaults give the decoy's length.
    const VornCoreExtObjectProfile defaults;
    const VornCoreExtObjectProfile& p = profile ? *profile : defaults;
    OptBytes value;
    try {
        OptBytes stored;
        for (const auto& item : buffer) {
            if (item->getType() == AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH) {
                stored = item->getAuthValue();
                break;
            }
        }
        value = VornCoreMath::getLocalDecryptMessage(stored, secret, p.getOffLineReferenceHmacAlgorithmName().value_or(""),
                                                     p.getOffLineLocalEncryptionAlgorithm().value_or(""),
                                                     p.getOffLineLocalEncryptionKeyLength(),
                                                     p.getOffLineReferenceCodingName().value_or(""), offLineLabel());
        if (!value) {
            unsupported();
        }
    } catch (const std::exception&) {
        value = VornCoreMath::getSpareLocalDecryptMessage(p.getOffLineLocalEncryptionKeyLength() / 8);
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
    vector->setAuthValue(std::move(value));
    vector->setSecondaryIndex(0);
    addInputAuthVector(std::move(vector));
}

void VornCoreEngine::confirmOffLineAuthReference(VornCoreIdRecord& record) {
    if (outVersion() < 6) {
        return;
    }
    for (const auto& item : record.getOffLineBuffer()) {
        if (item->getType() == AuthVectorType::AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH) {
            item->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
        }
    }
}

void VornCoreEngine::confirmOffLineAuthReferenceFailure(VornCoreIdRecord& record) {
    if (outVersion() < 6) {
        return;
    }
    auto& buffer = record.getOffLineBuffer();
    for (auto it = buffer.begin(); it != buffer.end(); ++it) {
        if ((*it)->getType() == AuthVectorType::AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH) {
            buffer.erase(it);
            return;
        }
    }
}

}  // namespace vorn
