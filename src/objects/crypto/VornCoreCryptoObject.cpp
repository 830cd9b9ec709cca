#include "objects/crypto/VornCoreCryptoObject.h"

#include <limits>
#include <string>

#include "core/records/VornCoreActionRecord.h"
#include "core/convertors/VornCoreDecimal.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "crypto/ProtocolLabels.h"
#include "foundation/bytes/SecureBytes.h"
#include "objects/crypto/VornCoreCryptoObjectSettings.h"
#include "objects/VornCoreExtObjectInitLookup.h"
#include "objects/VornCoreExtObjectMethods.h"
#include "objects/VornCoreExtObjectOperations.h"
#include "objects/VornCoreExtObjectInternal.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using ObjType = EOPTypeName;
using Init = VornCoreExtObjectInitLookup;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;

const EOPTypeName kType{ObjType::EOP_TYPE_1_CRYPTO};
// The object key's vector number between installations: a 64-bit value, as
// every installation writes it into the vector's text.
constexpr std::int64_t kObjectKeyIvNumber = std::numeric_limits<std::int64_t>::min();

using Operations = VornCoreExtObjectOperations;
using ext_object_detail::addManagementFirst;
using ext_object_detail::firstSyncRecord;
using ext_object_detail::intOf;
using ext_object_detail::isPosition;
using ext_object_detail::newSyncRecord;
using ext_object_detail::readNumber;
using ext_object_detail::takeKeySettings;
using ext_object_detail::textOf;
using ext_object_detail::Wiped;

Bytes ivLabel() { return ext_object_detail::labelBytes(ProtocolLabels::CRYPTO_OBJECT_IV); }

OptBytes localEncrypt(const OptBytes& message, const OptBytes& objectKey, const VornCoreExtObjectProfile& profile) {
    return VornCoreMath::getLocalEncryptMessage(message, objectKey, textOf(profile.getOffLineReferenceHmacAlgorithmName()),
                                                textOf(profile.getOffLineLocalEncryptionAlgorithm()),
                                                profile.getOffLineLocalEncryptionKeyLength(),
                                                textOf(profile.getOffLineReferenceCodingName()), ivLabel());
}

OptBytes localDecrypt(const OptBytes& message, const OptBytes& objectKey, const VornCoreExtObjectProfile& profile) {
    return VornCoreMath::getLocalDecryptMessage(message, objectKey, textOf(profile.getOffLineReferenceHmacAlgorithmName()),
                                                textOf(profile.getOffLineLocalEncryptionAlgorithm()),
                                                profile.getOffLineLocalEncryptionKeyLength(),
                                                textOf(profile.getOffLineReferenceCodingName()), ivLabel());
}

// The request's key pairs must be ones the crypto layer makes, and not too many.
void checkKeyRequest(std::int32_t count, const VornCoreExtObjectProfile& profile) {
    const auto settings = VornCoreCryptoObjectSettings::get();
    if (count > settings->maxGeneratedKeys) {
        unsupported();
    }
    const std::int32_t size = profile.getAsymetricKeySize();
    if (!AsciiCase::equalsIgnoreCase(textOf(profile.getAsymetricKeyAlgorithm()), "RSA") ||
        size < settings->minRsaKeySize || size > settings->maxRsaKeySize) {
        unsupported();
    }
}

// The number of key pairs the run's first request asks for; none is 0.
std::int32_t requestedKeys(VornCoreEnginePort& engine) {
    const auto input = engine.getActionInputRecord();
    return input->isActionParameter(ObjParam::VOMP_CRYPTO_GENERATE_KEYS) ? intOf(*input, ObjParam::VOMP_CRYPTO_GENERATE_KEYS) : 0;
}

std::shared_ptr<VornCoreExtObjectProfile> newProfile(VornCoreEnginePort& engine) {
    auto profile = std::make_shared<VornCoreExtObjectProfile>();
    profile->setExtObjectType(kType);
    profile->setOffLineLocalEncryptionAlgorithm(
        engine.getLocalFactorMain().getLocalSecurityProfile().getLocalEncryptionAlgorithm());
    return profile;
}

}  // namespace

bool VornCoreCryptoObject::isMethodSupported(VornObjectMethod method) { return VornCoreExtObjectMethods::crypto(method); }

bool VornCoreCryptoObject::isInit(VornCoreEnginePort& engine) { return Init::request(engine, kType) != nullptr; }

bool VornCoreCryptoObject::implicitInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    return Init::runImplicit(*this, idRecord, engine, kType);
}

void VornCoreCryptoObject::init(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool implicit) {
    const auto request = Init::requiredRequest(engine, kType);
    objectName_ = request->getObjectName();
    std::int32_t index = Init::find(objectName_, kType, idRecord);
    if (Operations::isAmbiguousInit(index, engine)) {
        return;
    }
    if (Init::isMissing(index)) {
        auto record = std::make_shared<VornCoreExtObjectRecord>();
        newObject_ = true;
        record->setObjectName(objectName_);
        record->setVuxUrl(engine.getVornCore().getVuxUrl());
        VornCoreSecurityProfile keyLength;
        keyLength.setRandomStringLength(
            engine.getLocalFactorMain().getLocalSecurityProfile().getLfInternalPrimaryKeyLength());
        record->setCryptoKey(VornCoreMath::getNewRs(keyLength));
        if (request->isClearEmpty()) {
            unsupported();
        }
        auto profile = newProfile(engine);
        takeKeySettings(*request, *profile);
        // Keys that cannot be made are refused before the object joins the
        // identity: a kept object would answer the next Init of its name
        // with "nothing to do", and its keys would never be made.
        if (const std::int32_t count = requestedKeys(engine); count > 0) {
            checkKeyRequest(count, *profile);
        }
        addManagementFirst(idRecord);
        index = Init::add(idRecord, objectName_, kType, std::move(record), std::move(profile));
    }
    Operations::finishInit(idRecord, engine, index, newObject_, implicit);
    if (newObject_) {
        refreshEncryptionKeys(idRecord, engine);
    }
}

void VornCoreCryptoObject::read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    Operations::read(idRecord, engine, kType);
}

void VornCoreCryptoObject::deleteObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    Operations::deleteObject(idRecord, engine, kType);
}

void VornCoreCryptoObject::refreshEncryptionKeys(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto found = Operations::locate(idRecord, engine, kType, ObjMethod::VOM_READ);
    if (!found) {
        return;
    }
    const std::int32_t index = *found;
    const std::int32_t count = requestedKeys(engine);
    if (count <= 0) {
        return;
    }
    const auto record = idRecord.getExtObjectRecord(index);
    const auto profile = idRecord.getExtObjectProfile(index);
    checkKeyRequest(count, *profile);
    if (!record->getCryptoKey()) {
        unsupported();
    }
    Wiped objectKey{record->getCryptoKey()};
    VornCoreSecurityProfile keyProfile;
    keyProfile.setAsymetricKeyAlgorithm(profile->getAsymetricKeyAlgorithm());
    keyProfile.setAsymetricKeySize(profile->getAsymetricKeySize());
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    for (std::int32_t i = 0; i < count; ++i) {
        const VornEncodedKeyPair pair = VornCoreMath::getNewEncryptedKeyPair(keyProfile);
        const OptBytes encryptedPrivateKey = localEncrypt(pair.getEncodedPrivateKey(), objectKey.bytes, *profile);
        reply.addActionParameter(ObjParam::VOMP_SYNC_CRYPTO_KEYS, pair.getEncodedPublicKey(), encryptedPrivateKey);
    }
    reply.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_OK);
}

void VornCoreCryptoObject::decrypt(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    refreshEncryptionKeys(idRecord, engine);
    const auto input = engine.getActionInputRecord();
    const auto found = Operations::locate(idRecord, engine, kType, ObjMethod::VOM_READ);
    if (!found) {
        return;
    }
    const std::int32_t index = *found;
    const auto record = idRecord.getExtObjectRecord(index);
    const auto profile = idRecord.getExtObjectProfile(index);
    OptBytes ciphertext;
    OptBytes encryptedPrivateKey;
    if (input->isActionParameter(ObjParam::VOMP_SYNC_CRYPTO_KEYS)) {
        ciphertext = input->getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_KEYS);
        encryptedPrivateKey = input->getByteActionSecondaryParameter(ObjParam::VOMP_SYNC_CRYPTO_KEYS);
    }
    Wiped objectKey{record->getCryptoKey()};
    Wiped privateKey{localDecrypt(encryptedPrivateKey, objectKey.bytes, *profile)};
    VornCoreSecurityProfile keyProfile;
    keyProfile.setAsymetricKeyAlgorithm(profile->getAsymetricKeyAlgorithm());
    keyProfile.setAsymetricKeySize(profile->getAsymetricKeySize());
    keyProfile.setCipherTransformation(profile->getCipherTransformationName());
    Wiped plain;
    try {
        plain.bytes = VornCoreMath::doUkpDecryptMessage(ciphertext, privateKey.bytes, keyProfile);
    } catch (const VornSecondarySecurityException&) {
        throw;
    } catch (const Exception&) {
        // Whatever fails in the asymmetric decryption is one answer to the server.
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    reply.addActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY, plain.bytes);
    reply.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_OK);
}

void VornCoreCryptoObject::readKey(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto input = engine.getActionInputRecord();
    const auto found = Operations::locate(idRecord, engine, kType, ObjMethod::VOM_READ);
    if (!found) {
        return;
    }
    const std::int32_t index = *found;
    const auto record = idRecord.getExtObjectRecord(index);
    const auto profile = idRecord.getExtObjectProfile(index);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    Wiped objectKey{record->getCryptoKey()};
    if (input->isActionParameter(ObjParam::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2)) {
        // The clear target key goes only into the reply.
        Wiped clear{localDecrypt(input->getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2),
                                 objectKey.bytes, *profile)};
        reply.addActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY2, clear.bytes);
    } else if (input->isActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY2)) {
        if (!objectKey.bytes) {
            unsupported();
        }
        Wiped clear{input->getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY2)};
        reply.addActionParameter(ObjParam::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2,
                                 localEncrypt(clear.bytes, objectKey.bytes, *profile));
    } else {
        unsupported();
    }
    reply.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VORN_RC_OK);
}

void VornCoreCryptoObject::doSynchronize(VornCoreEnginePort& engine) {
    VornCoreMemory& memory = engine.getCoreMemory();
    const auto servers = memory.findSpids(engine.getIndex());
    if (!servers) {
        return;
    }
    VornCoreLocalFactorPort& factors = engine.getLocalFactorMain();
    for (const auto& server : *servers) {
        const auto identity = memory.findRecord(server.getSpid(), engine.getIndex());
        if (!identity) {
            continue;
        }
        for (std::int32_t i = 0; i <= identity->getLastExtObjectIndex(); ++i) {
            const auto profile = identity->getExtObjectProfile(i);
            if (!profile || profile->getExtObjectType() != kType) {
                continue;
            }
            const auto record = identity->getExtObjectRecord(i);
            auto sync = newSyncRecord(kType);
            sync->setObjectName(record->getObjectName());
            sync->addActionParameter(ObjParam::VOMP_REPLICA_REMOTE_VUX, server.getSpid(),
                                     VornCoreChars::fromUtf8(server.getVuxUrl()));
            Wiped objectKey{record->getCryptoKey()};
            sync->addActionParameter(ObjParam::VOMP_SYNC_CRYPTO_VORN_KEY,
                                     factors.doVornEncryption(objectKey.bytes, std::nullopt, kObjectKeyIvNumber));
            sync->addActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID,
                                     std::to_string(factors.getCurrentVornSharedSecretId()));
            if (profile->getAsymetricKeyAlgorithm()) {
                sync->addActionParameter(ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, *profile->getAsymetricKeyAlgorithm());
            }
            sync->addActionParameter(ObjParam::VO_PROF_ASYMETRIC_KEY_SIZE, profile->getAsymetricKeySize());
            if (profile->getCipherTransformationName()) {
                sync->addActionParameter(ObjParam::VO_PROF_CIPHER_ALGORITHM, *profile->getCipherTransformationName());
            }
            engine.addActionOutputRecord(std::move(sync));
        }
    }
}

void VornCoreCryptoObject::doUpdate(VornCoreEnginePort& engine, const ActionRecords& records) {
    VornCoreLocalFactorPort& factors = engine.getLocalFactorMain();
    factors.verifyVornVersion(records);
    const auto received = firstSyncRecord(records, kType);
    if (!received) {
        return;
    }
    objectName_ = received->getObjectName();
    const auto servers = received->getParameters(ObjParam::VOMP_REPLICA_REMOTE_VUX);
    if (servers.size() != 1) {
        unsupported();
    }
    const OptChars spid = servers.front()->getCharParameterValue();
    VornCoreMemory& memory = engine.getCoreMemory();
    auto identity = memory.findRecord(spid, engine.getIndex());
    if (!identity) {
        identity = VornCoreIdRecord::newIdRecord();
        identity->setSpid(spid);
        identity->setIndex(engine.getIndex());
        identity->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID);
        memory.addRecord(identity);
    }
    std::int32_t index = Init::find(objectName_, kType, *identity);
    if (index == VornCoreMath::EXT_AMBIGUOUS) {
        unsupported();
    }
    if (Init::isMissing(index)) {
        addManagementFirst(*identity);
        auto record = std::make_shared<VornCoreExtObjectRecord>();
        record->setObjectName(objectName_);
        index = Init::add(*identity, objectName_, kType, std::move(record), newProfile(engine));
    }
    if (received->isActionParameter(ObjParam::VOMP_SYNC_CRYPTO_VORN_KEY)) {
        std::int64_t secretId = std::numeric_limits<std::int64_t>::min();
        if (received->isActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID)) {
            secretId = readNumber([&] {
                return VornCoreDecimal::parseLong(
                    received->getStringActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID).value_or(""));
            });
        }
        identity->getExtObjectRecord(index)->setCryptoKey(
            factors.doVornDecryption(received->getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_VORN_KEY), std::nullopt,
                                     kObjectKeyIvNumber, secretId));
    }
    takeKeySettings(*received, *identity->getExtObjectProfile(index));
}

}  // namespace vorn
