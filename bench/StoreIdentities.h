#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/VornCoreChars.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/records/VornCoreSecurityProfile.h"

namespace vorn::bench {

// One identity as a run leaves it: keys, a negotiated profile and one
// extension object with its profile.
inline std::shared_ptr<VornCoreIdRecord> identity(std::int64_t n) {
    auto record = VornCoreIdRecord::newIdRecord();
    record->setSpid(VornCoreChars::fromUtf8(std::string_view("provider-" + std::to_string(n))));
    record->setVuxUrl("https://vux" + std::to_string(n) + ".example/VUX/services/R3");
    auto profile = std::make_shared<VornCoreSecurityProfile>();
    profile->setSecurityProfileName(std::string("LAC"));
    profile->setHashAlgorithm(std::string("SHA-256"));
    profile->setAsymetricKeyAlgorithm(std::string("EC"));
    profile->setAsymetricKeySize(256);
    profile->setHmacAlgorithmName(std::string("HmacSHA256"));
    profile->setECGenParameterSpec(std::string("secp256r1"));
    record->setsProf(profile);
    auto object = std::make_shared<VornCoreExtObjectRecord>();
    object->setObjectName(VornCoreChars::fromUtf8("KELMAR###VORN-MGMT"));
    object->setVuxUrl(record->getVuxUrl());
    object->setCryptoKey(Bytes(32, static_cast<std::uint8_t>(n)));
    auto objectProfile = std::make_shared<VornCoreExtObjectProfile>();
    objectProfile->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    record->addExtObjectRecord(object, objectProfile);
    return record;
}

}  // namespace vorn::bench
