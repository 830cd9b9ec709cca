#include "core/records/VornCoreIdRecord.h"

#include <algorithm>

#include "core/ports/VornCoreEnginePort.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/convertors/VornCoreMapping.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreSystemIO.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/records/MappedObject.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

template <class T>
void readList(const MappedObject& node, std::string_view key, std::vector<std::shared_ptr<T>>& field) {
    auto list = VornCoreMapping::readList<T>(node, key, field);
    // A null list reads as an empty one.
    field = list ? std::move(*list) : std::vector<std::shared_ptr<T>>();
}

}  // namespace

VornCoreIdRecord::VornCoreIdRecord()
    : sProf_(std::make_shared<VornCoreSecurityProfile>()),
      vornMgmt_(std::make_shared<VornCoreVornManagementRecord>()) {}

VornCoreIdRecord::~VornCoreIdRecord() { clearPrivateKey(); }

void VornCoreIdRecord::clearPrivateKey() {
    if (uidPrivateKey_) {
        VornCryptoServices::forgetPrivateKey(uidPrivateKey_);
        SecureBytes::wipe(*uidPrivateKey_);
        uidPrivateKey_.reset();
    }
}

const OptBytes& VornCoreIdRecord::getSpEnPublicKey() const {
    const APTypeName method = sProf_ ? sProf_->getMethodIndex() : APTypeName(APTypeName::AP_UNKNOWN);
    switch (method) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
        case APTypeName::AP_6_UKP3:
            return spPublicKey_;
        case APTypeName::AP_UNKNOWN:
            break;
    }
    unsupported();
}

void VornCoreIdRecord::map(MappedObject& node) const {
    node.add("uid", uid_);
    node.add("uidp", uidp_);
    node.add("spid", VornCoreChars::toUtf8(spid_));
    node.add("uidPublicKey", uidPublicKey_);
    node.add("uidPrivateKey", uidPrivateKey_);
    node.add("spPublicKey", spPublicKey_);
    node.add("sProf", sProf_);
    node.add("extData", VornCoreMapping::listValue(extData_));
    node.add("extProf", VornCoreMapping::listValue(extProf_));
    node.add("index", index_);
    node.add("vornMgmt", vornMgmt_);
    node.add("anticopyBuffer", VornCoreMapping::listValue(anticopyBuffer_));
    node.add("hwCheckBuffer", VornCoreMapping::listValue(hwCheckBuffer_));
    node.add("vuxUrl", vuxUrl_);
    const auto status = idStatus_.getValue();
    node.add("idStatus", status ? MapValue(std::string(*status)) : MapValue(nullptr));
    node.add("offLineBuffer", VornCoreMapping::listValue(offLineBuffer_));
    node.add("offLineLoginName", offLineLoginName_);
    node.add("offLineLoginNumber", offLineLoginNumber_);
    node.add("birthTimeStamp", birthTimeStamp_);
    node.add("swVersion", swVersion_);
    node.add("enforcedHomeVuxInitFlag", enforcedHomeVuxInitFlag_);
}

void VornCoreIdRecord::unmap(const MappedObject& node) {
    uid_ = node.getByteArray("uid", uid_);
    uidp_ = node.getByteArray("uidp", uidp_);
    spid_ = VornCoreChars::fromUtf8(node.getString("spid", VornCoreChars::toUtf8(spid_)));
    uidPublicKey_ = node.getByteArray("uidPublicKey", uidPublicKey_);
    OptBytes privateKey = node.getByteArray("uidPrivateKey", uidPrivateKey_);
    clearPrivateKey();
    uidPrivateKey_ = std::move(privateKey);
    spPublicKey_ = node.getByteArray("spPublicKey", spPublicKey_);
    sProf_ = *VornCoreMapping::readObject<VornCoreSecurityProfile>(node, "sProf", sProf_);
    readList(node, "extData", extData_);
    readList(node, "extProf", extProf_);
    index_ = VornCoreMapping::requireInt(node, "index", index_);
    vornMgmt_ = *VornCoreMapping::readObject<VornCoreVornManagementRecord>(node, "vornMgmt", vornMgmt_);
    readList(node, "anticopyBuffer", anticopyBuffer_);
    readList(node, "hwCheckBuffer", hwCheckBuffer_);
    vuxUrl_ = node.getString("vuxUrl", vuxUrl_);
    const auto status = node.getString("idStatus", std::nullopt);
    idStatus_ = status ? IdRecordStatusType::create(std::optional<std::string_view>(*status))
                       : IdRecordStatusType(IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN);
    readList(node, "offLineBuffer", offLineBuffer_);
    offLineLoginName_ = node.getString("offLineLoginName", offLineLoginName_);
    offLineLoginNumber_ = node.getString("offLineLoginNumber", offLineLoginNumber_);
    birthTimeStamp_ = VornCoreMapping::requireLong(node, "birthTimeStamp", birthTimeStamp_);
    swVersion_ = VornCoreMapping::requireInt(node, "swVersion", swVersion_);
    enforcedHomeVuxInitFlag_ = VornCoreMapping::requireBoolean(node, "enforcedHomeVuxInitFlag", enforcedHomeVuxInitFlag_);
}

// ---------------------------------------------------------------- extension objects

bool VornCoreIdRecord::addExtObjectRecord(std::shared_ptr<VornCoreExtObjectRecord> record,
                                         std::shared_ptr<VornCoreExtObjectProfile> profile) {
    extData_.push_back(std::move(record));
    extProf_.push_back(std::move(profile));
    return true;
}

std::shared_ptr<VornCoreExtObjectRecord> VornCoreIdRecord::getExtObjectRecord(std::int32_t i) const {
    return (i < 0 || static_cast<std::size_t>(i) >= extData_.size()) ? nullptr : extData_[static_cast<std::size_t>(i)];
}

std::shared_ptr<VornCoreExtObjectProfile> VornCoreIdRecord::getExtObjectProfile(std::int32_t i) const {
    return (i < 0 || static_cast<std::size_t>(i) >= extProf_.size()) ? nullptr : extProf_[static_cast<std::size_t>(i)];
}

void VornCoreIdRecord::setExtObjectRecord(std::shared_ptr<VornCoreExtObjectRecord> record, std::int32_t i) {
    extData_.at(static_cast<std::size_t>(i)) = std::move(record);
}

void VornCoreIdRecord::setExtObjectProfile(std::shared_ptr<VornCoreExtObjectProfile> profile, std::int32_t i) {
    extProf_.at(static_cast<std::size_t>(i)) = std::move(profile);
}

VornCoreIdRecord& VornCoreIdRecord::copyExtObjectRecords(VornCoreIdRecord& target) const {
    if (extData_.empty()) {
        return target;
    }
    target.extData_ = extData_;
    target.extProf_ = extProf_;
    return target;
}

void VornCoreIdRecord::keepAcrossChange(const VornCoreIdRecord& stored, bool keepOldData) {
    if (keepOldData) {
        stored.copyExtObjectRecords(*this);
        setAnticopyBuffer(stored.getAnticopyBuffer());
        setHwCheckBuffer(stored.getHwCheckBuffer());
        setOffLineBuffer(stored.getOffLineBuffer());
        setOffLineLoginName(stored.getOffLineLoginName());
        setOffLineLoginNumber(stored.getOffLineLoginNumber());
        setSwVersion(stored.getSwVersion());
    }
    setVornMgmt(stored.getVornMgmt());
    setEnforcedHomeVuxInitFlag(false);
}

VornCoreVuxIdRecord VornCoreIdRecord::vuxReference() const {
    VornCoreVuxIdRecord reference;
    reference.setSpid(spid_);
    reference.setVuxUrl(vuxUrl_);
    reference.setEnforcedHomeVuxInitFlag(enforcedHomeVuxInitFlag_);
    return reference;
}

void VornCoreIdRecord::updateVuxUrl(const std::optional<std::string>& url) {
    if (url && (!vuxUrl_ || !AsciiCase::equalsIgnoreCase(*vuxUrl_, *url))) {
        vuxUrl_ = url;
    }
}

// ---------------------------------------------------------------- creation and deletion

void VornCoreIdRecord::initLACIdRecord(const VornCoreSecurityProfile& profile, const Bytes& serverPart,
                                       const OptChars& spid, const OptBytes& spPublicKey, std::int32_t index,
                                       const std::optional<std::string>& vuxUrl, VornCoreMemory& memory) {
    sProf_ = VornCoreMath::getAbsoluteTimeSecurityParameters(profile);
    uidp_ = VornCoreMath::getNewUidP(profile, memory);
    Bytes fullUid = VornCoreMath::getFullUid(*uidp_, serverPart, profile);
    clearPrivateKey();  // a record set up again does not leave the old key in freed memory
    switch (profile.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2: {
            const VornEncodedKeyPair pair = VornCoreMath::getNewEncryptedKeyPair(profile);
            uidPublicKey_ = pair.getEncodedPublicKey();
            uidPrivateKey_ = pair.getEncodedPrivateKey();
            break;
        }
        case APTypeName::AP_6_UKP3: {
            const VornCoreSchnorrKeyPair pair = VornCoreMath::genKeyPair(profile);
            uidPublicKey_ = pair.getPk()->getEncoded();
            uidPrivateKey_ = pair.getSk()->toByteArray();
            break;
        }
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    spPublicKey_ = spPublicKey;
    uid_ = std::move(fullUid);
    spid_ = spid;
    index_ = index;
    vuxUrl_ = vuxUrl;
    idStatus_ = IdRecordStatusType::ID_RECORD_STATUS_ON;
    birthTimeStamp_ = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
}

void VornCoreIdRecord::deleteCommon(VornCoreLocalFactorPort& lfMain, IdRecordStatusType status, bool removeReplica,
                                    bool temporary) {
    if (uid_) {
        std::fill(uid_->begin(), uid_->end(), std::uint8_t{0});
    }
    idStatus_ = status;
    // A deleted identity keeps no private key.
    clearPrivateKey();
    if (removeReplica) {
        lfMain.removeMyReplicaFactor(spid_, uid_, temporary);
    }
    VornCoreMemory& memory = lfMain.getCoreMemory();
    auto self = shared_from_this();
    if (memory.refreshIdRecord(self) != 1) {
        unsupported();
    }
    if (temporary && memory.cleanPrivateKeyInIdRecord(self) != 1) {
        unsupported();
    }
}

void VornCoreIdRecord::deleteIdRecord(VornCoreLocalFactorPort& lfMain) {
    deleteCommon(lfMain, IdRecordStatusType::ID_RECORD_STATUS_REMOVED, true, false);
}

void VornCoreIdRecord::deleteIdRecordOnly(VornCoreLocalFactorPort& lfMain) {
    deleteCommon(lfMain, IdRecordStatusType::ID_RECORD_STATUS_REMOVED, false, false);
}

void VornCoreIdRecord::deleteTmpIdRecord(VornCoreLocalFactorPort& lfMain) {
    deleteCommon(lfMain, IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED, true, true);
}

void VornCoreIdRecord::deleteTmpIdRecordOnly(VornCoreLocalFactorPort& lfMain) {
    deleteCommon(lfMain, IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED, false, true);
}

// ---------------------------------------------------------------- extension-object lists

bool VornCoreIdRecord::deleteExtObjectRecord(const OptChars& objectName, EOPTypeName objectType) {
    const std::int32_t m = VornCoreMath::findExtObject(objectName, objectType, VornObjectMethod::VOM_DELETE, this);
    if (m < 0 || m == VornCoreMath::EXT_STATIC) {
        return false;
    }
    extData_.erase(extData_.begin() + m);
    extProf_.erase(extProf_.begin() + m);
    return true;
}

bool VornCoreIdRecord::deleteAllExtObjectRecords(VornCoreEnginePort& engine) {
    rollBackExtData_ = extData_;
    rollBackExtProf_ = extProf_;
    const std::int32_t m = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_IDENTITY_LINK, this);
    extData_.clear();
    extProf_.clear();
    engine.getCoreMemory().clearEvents(engine.getIndex());
    if (m >= 0 && m != VornCoreMath::EXT_STATIC) {
        extData_.push_back((*rollBackExtData_)[static_cast<std::size_t>(m)]);
        extProf_.push_back((*rollBackExtProf_)[static_cast<std::size_t>(m)]);
    }
    return true;
}

bool VornCoreIdRecord::rollBackAllExtObjectRecords() {
    // Nothing was saved before the first deleteAllExtObjectRecords: keep the lists.
    if (rollBackExtData_ && rollBackExtProf_) {
        extData_ = *rollBackExtData_;
        extProf_ = *rollBackExtProf_;
    }
    return true;
}

bool VornCoreIdRecord::rollBackMgmtExtObjectRecords() {
    if (!rollBackExtProf_ || !rollBackExtData_ || rollBackExtProf_->empty()) {
        return false;
    }
    const auto isMgmt = [](const std::shared_ptr<VornCoreExtObjectProfile>& p) {
        return p && p->getExtObjectType() == std::optional<EOPTypeName>(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    };
    const auto saved = std::find_if(rollBackExtProf_->begin(), rollBackExtProf_->end(), isMgmt);
    if (saved == rollBackExtProf_->end()) {
        return false;
    }
    const auto i = static_cast<std::size_t>(saved - rollBackExtProf_->begin());
    if (getLastExtObjectIndex() < 0) {
        extData_.push_back((*rollBackExtData_)[i]);
        extProf_.push_back((*rollBackExtProf_)[i]);
        return true;
    }
    const auto current = std::find_if(extProf_.begin(), extProf_.end(), isMgmt);
    if (current == extProf_.end()) {
        return false;
    }
    const auto j = static_cast<std::int32_t>(current - extProf_.begin());
    setExtObjectRecord((*rollBackExtData_)[i], j);
    setExtObjectProfile((*rollBackExtProf_)[i], j);
    return true;
}

// ---------------------------------------------------------------- crypto entry points

OptBytes VornCoreIdRecord::doUkpEncryptMessage(const OptBytes& message) const {
    return VornCoreMath::doUkpEncryptMessage(message, spPublicKey_, *sProf_);
}

OptBytes VornCoreIdRecord::doUkpDecryptMessage(const OptBytes& message) const {
    return VornCoreMath::doUkpDecryptMessage(message, uidPrivateKey_, *sProf_);
}

OptBytes VornCoreIdRecord::doUkpSign(const Bytes& data) const {
    return VornCoreMath::doUkpSign(data, uidPrivateKey_, *sProf_);
}

bool VornCoreIdRecord::doUkpVerify(const OptBytes& data, const OptBytes& signature) const {
    return VornCoreMath::doUkpVerify(data, signature, spPublicKey_, *sProf_);
}

VornCoreSchnorr::KDF VornCoreIdRecord::doUkpVerifyKDF(const Bytes& e, const Bytes& s, const BigInteger& r) const {
    return VornCoreMath::schnorrSig_KDF(e, s, r, spPublicKey_.value_or(Bytes()), *sProf_);
}

bool VornCoreIdRecord::doUkpVerifyFINAL(const Bytes& message, const Bytes& e, const VornCoreSchnorr::KDF& kdf) const {
    if (!kdf.getT_v()) {
        return false;
    }
    return VornCoreMath::schnorrSigVerify(e, *kdf.getT_v(), message, *sProf_);
}

VornCoreSchnorrVornProof VornCoreIdRecord::doSchnorrVornProof(const Bytes& message, const BigInteger& r) const {
    // By reference: a copy of the key would be freed unwiped.
    static const Bytes noKey;
    return VornCoreMath::schnorrVornProof(message, r, uidPrivateKey_ ? *uidPrivateKey_ : noKey, *sProf_);
}

// ---------------------------------------------------------------- off-line reference

void VornCoreIdRecord::recryptOffLineAuthReference(VornCoreLocalFactorPort* /*lfMain*/, const OptBytes& oldSecret,
                                                   const OptBytes& newSecret) {
    const Bytes ivSecret = ProtocolLabels::bytes(ProtocolLabels::OFF_LINE_IV_SECRET);
    std::shared_ptr<VornCoreExtObjectProfile> prof;
    OptBytes plain;
    try {
        const std::int32_t m = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                           VornObjectMethod::VOM_INIT, this);
        prof = getExtObjectProfile(m);
        OptBytes ref;
        for (const auto& item : offLineBuffer_) {
            if (item && item->getType() == AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH) {
                ref = item->getAuthValue();
                break;
            }
        }
        if (!ref) {
            return;
        }
        if (!prof) {
            unsupported();
        }
        plain = VornCoreMath::getLocalDecryptMessage(ref, oldSecret, text(prof->getOffLineReferenceHmacAlgorithmName()),
                                                     text(prof->getOffLineLocalEncryptionAlgorithm()),
                                                     prof->getOffLineLocalEncryptionKeyLength(),
                                                     text(prof->getOffLineReferenceCodingName()), ivSecret);
    } catch (const std::exception&) {
        if (!prof) {
            unsupported();
        }
        plain = VornCoreMath::getSpareLocalDecryptMessage(prof->getOffLineLocalEncryptionKeyLength() / 8);
    }
    // Encrypted before the old reference goes, so that a refused encryption loses nothing.
    OptBytes enc;
    try {
        enc = VornCoreMath::getLocalEncryptMessage(plain, newSecret, text(prof->getOffLineReferenceHmacAlgorithmName()),
                                                   text(prof->getOffLineLocalEncryptionAlgorithm()),
                                                   prof->getOffLineLocalEncryptionKeyLength(),
                                                   text(prof->getOffLineReferenceCodingName()), ivSecret);
    } catch (...) {
        if (plain) {
            SecureBytes::wipe(*plain);
        }
        throw;
    }
    if (plain) {
        SecureBytes::wipe(*plain);
    }
    offLineBuffer_.clear();
    auto item = std::make_shared<VornCoreAuthVector>();
    item->setAuthValue(std::move(enc));
    item->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
    item->setSecondaryIndex(0);
    offLineBuffer_.push_back(std::move(item));
}

}  // namespace vorn
