#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "PeerSetup.h"
#include "core/VornCoreChars.h"
#include "core/VornCoreMath.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn::test {

// A personal factor on the picture keyboard as its creation at a server
// leaves it: one provider record for that server, whose reference is the
// server's init secret under the digested code (the factor's id gives the
// initialisation vector), with a lock of 600 s in bundles of 3.
inline std::shared_ptr<VornLocalFactorBaseRecord> personalFactorAt(const std::string& spid, std::string_view lfId,
                                                                   const Bytes& digest, const Bytes& init,
                                                                   std::int32_t referenceId) {
    auto factor = std::make_shared<VornLocalFactorBaseRecord>();
    factor->setLocalFactorTechnologyIndex(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    factor->setLfId(std::string(lfId));
    auto provider = std::make_shared<VornLocalFactorProviderRecord>();
    provider->setSpid(VornCoreChars::fromUtf8(std::string_view(spid)));
    provider->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    provider->setLocalFactorType(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    provider->setReferenceAuthValue(VornCoreMath::getLocalEncryptMessage(
        init, digest, "HmacSHA256", "AES/CBC/NoPadding", 128, "UTF-8", Bytes(lfId.begin(), lfId.end())));
    provider->setReferenceId(referenceId);
    auto lock = std::make_shared<VornLocalFactorTimeLock>();
    lock->createTimeLock(600, 3);
    provider->setTimeLock(lock);
    factor->getSpRecordList().push_back(provider);
    return factor;
}

// The peer keeps that init secret and, in an extended use, asks for the
// personal factor, proved in a wait round; it judges the value it receives.
inline void askForThePersonalFactor(PeerSetup& setup, const Bytes& init, std::int32_t referenceId) {
    using ObjParam = VornObjectParameter;
    const std::string& spid = setup.spid;
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_VERIFY_LF).getValue());
    const std::string type(*EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue());
    setup.xu2Parameters = {
        {std::string(*ObjParam(ObjParam::VO_PAR_OBJECT_OWNER_NAME).getValue()), Bytes(spid.begin(), spid.end()), std::nullopt},
        {std::string(*ObjParam(ObjParam::VO_PAR_OBJECT_TYPE).getValue()), Bytes(type.begin(), type.end()), std::nullopt},
        {std::string(*ObjParam(ObjParam::VOMP_USE_PERSONAL_FACTOR).getValue()), std::nullopt, std::nullopt},
        {std::string(*ObjParam(ObjParam::VO_PAR_WAITING_MESSAGE).getValue()), Bytes{'X', 'W'}, std::nullopt},
        {std::string(*ObjParam(ObjParam::VO_PAR_WAITING_DELAY).getValue()), Bytes{'1'}, std::nullopt}};
    setup.factorReferences = {{AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, referenceId, init}};
}

}  // namespace vorn::test
