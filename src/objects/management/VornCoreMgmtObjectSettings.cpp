// VornCoreMgmtObject: read, list, local input, the support settings and the off-line login output.
#include "objects/management/VornCoreMgmtObject.h"

#include <functional>

#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/run/VornCoreLocalServer.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "objects/management/VornCoreMgmtObjectInternal.h"

namespace vorn {

using namespace object0_detail;

namespace {

// The local input a request asks for, read whole before anything is stored.
struct LocalInputRequest {
    std::optional<std::optional<std::string>> signatureCoding;
    VornObjectMethod method{VornObjectMethod::VOM_UNKNOWN};
    OptChars localIndex;

    static LocalInputRequest of(const VornCoreActionRecord& input) {
        if (input.isClearEmpty()) {
            unsupported();
        }
        LocalInputRequest request;
        if (input.isActionParameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME)) {
            request.signatureCoding = input.getStringActionParameter(ObjParam::VO_PROF_SIGNATURE_CODING_NAME);
        }
        if (input.isActionParameter(ObjParam::VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME)) {
            request.method = VornCoreValueConvertor::ref.doVornExMethod(
                input.getStringActionParameter(ObjParam::VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME));
        }
        if (input.isActionParameter(ObjParam::VOMP_LOCAL_INPUT_INDEX_NAME)) {
            request.localIndex = input.getCharActionParameter(ObjParam::VOMP_LOCAL_INPUT_INDEX_NAME);
        }
        if (request.method == ObjMethod::VOM_UNKNOWN || !request.localIndex) {
            unsupported();
        }
        return request;
    }
};

}  // namespace

// ------------------------------------------------------------------ read, list, local input, settings

void VornCoreMgmtObject::read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const std::int32_t index = findOrCreate(idRecord, ObjMethod::VOM_READ);
    if (index == VornCoreMath::EXT_STATIC) {
        engine.setStatusVorn(RetCode::VORN_RC_NTD);
        return;
    }
    updateLf(idRecord, engine, index);
    const auto record = idRecord.getExtObjectRecord(index);
    const auto profile = idRecord.getExtObjectProfile(index);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    if (record->getObjectName()) {
        reply.setObjectName(record->getObjectName());
    }
    reply.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    ext_object_detail::addExecuteRights(reply, *profile);
}

void VornCoreMgmtObject::list(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const std::int32_t index = findOrCreate(idRecord, ObjMethod::VOM_LIST);
    updateLf(idRecord, engine, index);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    for (std::int32_t i = 0; i <= idRecord.getLastExtObjectIndex(); ++i) {
        const auto profile = idRecord.getExtObjectProfile(i);
        const EOPTypeName type = profile ? profile->getExtObjectType().value_or(EOPTypeName(ObjType::EOP_TYPE_UNKNOWN))
                                         : EOPTypeName(ObjType::EOP_TYPE_UNKNOWN);
        if (VornCoreMath::isStaticType(type)) {
            reply.addActionParameter(ObjParam::VO_PAR_OBJECT_NAME, std::string(type.getValue().value_or("")));
        } else {
            const auto record = idRecord.getExtObjectRecord(i);
            const OptChars name = record ? record->getObjectName() : OptChars();
            reply.addActionParameter(ObjParam::VO_PAR_OBJECT_NAME, name);
        }
    }
}

void VornCoreMgmtObject::enableLocalInput(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const LocalInputRequest request = LocalInputRequest::of(*engine.getActionInputRecord());
    const std::int32_t index = findOrCreate(idRecord, ObjMethod::VOM_ENABLE_LOCAL_INPUT);
    updateLf(idRecord, engine, index);
    const auto profile = idRecord.getExtObjectProfile(index);
    if (request.signatureCoding) {
        profile->setSignatureCodingName(*request.signatureCoding);
    }
    profile->setObjectLocalExecuteRight(request.localIndex, request.method);
    VornCoreLocalServer::addMapIndex(request.localIndex, request.method, engine.getExtObjectIndex(), shared(idRecord));
    engine.getActionOutputRecord().setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
}

void VornCoreMgmtObject::disableLocalInput(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const LocalInputRequest request = LocalInputRequest::of(*engine.getActionInputRecord());
    const std::int32_t index = findOrCreate(idRecord, ObjMethod::VOM_DISABLE_LOCAL_INPUT);
    updateLf(idRecord, engine, index);
    const auto profile = idRecord.getExtObjectProfile(index);
    if (request.signatureCoding) {
        profile->setSignatureCodingName(*request.signatureCoding);
    }
    profile->deleteObjectLocalExecuteRight(request.localIndex, request.method);
    VornCoreLocalServer::removeMapIndex(request.localIndex, request.method, idRecord);
    engine.getActionOutputRecord().setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
}

void VornCoreMgmtObject::setLfSupport(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const std::int32_t index = requirePosition(findOrCreate(idRecord, ObjMethod::VOM_INIT), idRecord);
    const auto input = engine.getActionInputRecord();
    if (input->isClearEmpty()) {
        return;
    }
    const MgmtSettings settings = MgmtSettings::of(*input);
    std::optional<std::vector<std::int32_t>> personalIds;
    std::optional<std::vector<std::int32_t>> comfortIds;
    if (input->isActionParameter(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
        personalIds = intListOf(*input, ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID);
    }
    if (input->isActionParameter(ObjParam::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID)) {
        comfortIds = intListOf(*input, ObjParam::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID);
    }
    settings.applyTo(*idRecord.getExtObjectProfile(index));
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (personalIds) {
        lf.setInitPersonalFactorReferenceId(*personalIds);
    }
    if (comfortIds) {
        lf.setInitComfortFactorReferenceId(*comfortIds);
    }
}

void VornCoreMgmtObject::setOffLineSupport(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    if (engine.getVornCore().getOutVersion() <= 5) {
        return;
    }
    const std::int32_t index = requirePosition(findOrCreate(idRecord, ObjMethod::VOM_INIT), idRecord);
    const auto input = engine.getActionInputRecord();
    using Profile = VornCoreExtObjectProfile;
    using Text = std::optional<std::string>;
    // Every value is read first, then all are applied.
    std::vector<std::function<void(Profile&)>> changes;
    const auto number = [&](ObjParam name, void (Profile::*set)(std::int32_t)) {
        if (input->isActionParameter(name)) {
            const std::int32_t value = intOf(*input, name);
            changes.emplace_back([set, value](Profile& p) { (p.*set)(value); });
        }
    };
    const auto flag = [&](ObjParam name, void (Profile::*set)(bool)) {
        if (input->isActionParameter(name)) {
            const bool value = input->getBooleanActionParameter(name);
            changes.emplace_back([set, value](Profile& p) { (p.*set)(value); });
        }
    };
    const auto textValue = [&](ObjParam name, void (Profile::*set)(Text)) {
        if (input->isActionParameter(name)) {
            const Text value = input->getStringActionParameter(name);
            changes.emplace_back([set, value](Profile& p) { (p.*set)(value); });
        }
    };
    number(ObjParam::VO_PROF_OTP_DIGIT_NUMBER, &Profile::setOffLineOTPdigitsNumber);
    number(ObjParam::VO_PROF_OTP_TRUNCATION_OFFSET, &Profile::setOffLineOTPtruncationOffset);
    number(ObjParam::VO_PROF_OTP_TIME_STEP_LENGTH, &Profile::setOffLineOTPtimeStepLength);
    flag(ObjParam::VO_PROF_OTP_ADD_CHECKSUM, &Profile::setOffLineOTPaddChecksum);
    flag(ObjParam::VO_PROF_OTP_CHALLENGE_ENABLED, &Profile::setOffLineChallengeOtpEnabled);
    flag(ObjParam::VO_PROF_OTP_GUI_ENABLED, &Profile::setOffLineGuiOtpEnabled);
    textValue(ObjParam::VO_PROF_OTP_REFERENCE_HMAC_ALGORITHM_NAME, &Profile::setOffLineReferenceHmacAlgorithmName);
    textValue(ObjParam::VO_PROF_OTP_REFERENCE_CODING_NAME, &Profile::setOffLineReferenceCodingName);
    textValue(ObjParam::VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_NAME, &Profile::setOffLineLocalEncryptionAlgorithm);
    number(ObjParam::VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_KEY_LENGTH, &Profile::setOffLineLocalEncryptionKeyLength);
    std::optional<Text> loginName;
    std::optional<Text> loginNumber;
    if (input->isActionParameter(ObjParam::VO_PAR_OFFLINE_LOGIN_NAME)) {
        loginName = input->getStringActionParameter(ObjParam::VO_PAR_OFFLINE_LOGIN_NAME);
    }
    if (input->isActionParameter(ObjParam::VO_PAR_OFFLINE_LOGIN_NUMBER)) {
        loginNumber = input->getStringActionParameter(ObjParam::VO_PAR_OFFLINE_LOGIN_NUMBER);
    }
    number(ObjParam::VO_PROF_OTP_CHAR_NUMBER, &Profile::setOffLineOTPcharNumber);
    number(ObjParam::VO_PROF_HC_OTP_DIGIT_NUMBER, &Profile::setOffLineHardwareCheckOTPdigitsNumber);
    number(ObjParam::VO_PROF_HC_OTP_TRUNCATION_OFFSET, &Profile::setOffLineHardwareCheckOTPtruncationOffset);
    flag(ObjParam::VO_PROF_HC_OTP_ADD_CHECKSUM, &Profile::setOffLineHardwareCheckOTPaddChecksum);
    number(ObjParam::VO_PROF_HC_OTP_CHAR_NUMBER, &Profile::setOffLineHardwareCheckOTPcharNumber);
    textValue(ObjParam::VO_PROF_OFFLINE_TRANSACTION_TEMPLATE, &Profile::setOffLineTransactionTemplate);
    Profile& profile = *idRecord.getExtObjectProfile(index);
    for (const auto& change : changes) {
        change(profile);
    }
    if (loginName) {
        idRecord.setOffLineLoginName(*loginName);
    }
    if (loginNumber) {
        idRecord.setOffLineLoginNumber(*loginNumber);
    }
}

std::shared_ptr<VornCoreOffLineLoginData> VornCoreMgmtObject::legacyOtpLoginGuiOutput(VornCoreIdRecord* idRecord,
                                                                                     VornCoreEnginePort& /*engine*/,
                                                                                     const VornCoreResult& result) {
    if (idRecord == nullptr) {
        return nullptr;
    }
    // The profile is the one of the identity that was looked up.
    const std::int32_t index = requirePosition(findMgmt(*idRecord, ObjMethod::VOM_VERIFY_LF), *idRecord);
    const auto profile = idRecord->getExtObjectProfile(index);
    if (!result.getAuthKey()) {
        unsupported();
    }
    auto data = std::make_shared<VornCoreOffLineLoginData>();
    data->setSpid(idRecord->getSpid());
    data->setUserName(idRecord->getOffLineLoginName());
    data->setUserNumber(idRecord->getOffLineLoginNumber());
    const VornCoreOffLineLoginData otp = VornCoreMath::convertToOTP(*result.getAuthKey(), *profile);
    data->setPassNumber(otp.getPassNumber());
    data->setPassword(otp.getPassword());
    // Without an off-line login name the login word is the password alone.
    data->setLoginWord(idRecord->getOffLineLoginName().value_or("") + otp.getPassword().value_or(""));
    return data;
}

}  // namespace vorn
