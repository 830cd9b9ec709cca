#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../platform/FaultyFileSystem.h"
#include "../platform/TempDirectory.h"
#include "EnvTestSupport.h"
#include "QuietWorkflow.h"
#include "core/VornCoreChars.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/records/VornCoreVornManagementRecord.h"
#include "core/ports/VornCoreMemory.h"
#include "env/PictureBoardPort.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "foundation/records/Serializer.h"
#include "platform/storage/DirectoryStorage.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn::test {

// An identity as runs leave it: keys, a profile, an object, reference vectors.
inline std::shared_ptr<VornCoreIdRecord> identity(const std::string& spid) {
    auto record = VornCoreIdRecord::newIdRecord();
    record->setSpid(VornCoreChars::fromUtf8(std::string_view(spid)));
    record->setVuxUrl("https://" + spid + "/VUX/services/R3");
    record->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
    record->setIndex(2);
    record->setBirthTimeStamp(1700000000123);
    record->setSwVersion(9);
    record->setOffLineLoginName(std::string("login \"name\" \\ #"));
    auto profile = std::make_shared<VornCoreSecurityProfile>();
    profile->setSecurityProfileName(std::string("LAC"));
    profile->setHashAlgorithm(std::string("SHA-256"));
    profile->setAsymetricKeySize(256);
    record->setsProf(profile);
    auto object = std::make_shared<VornCoreExtObjectRecord>();
    object->setObjectName(VornCoreChars::fromUtf8("KELMAR###VORN-MGMT"));
    object->setCryptoKey(Bytes(32, 7));
    object->setLastVuxSyncTimeStamp(42);
    auto objectProfile = std::make_shared<VornCoreExtObjectProfile>();
    objectProfile->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    objectProfile->setLfLockDelay(600);
    record->addExtObjectRecord(object, objectProfile);
    auto mgmt = std::make_shared<VornCoreVornManagementRecord>();
    mgmt->setVornName(std::string("Vorn \u00e9t\u00e9"));
    record->setVornMgmt(mgmt);
    for (std::int32_t i = 0; i < 3; ++i) {
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY);
        vector->setAuthValue(Bytes(32, static_cast<std::uint8_t>(i + 1)));
        vector->setSecondaryIndex(i);
        record->getAnticopyBuffer().push_back(vector);
    }
    // The keys go in through the text, as a load puts them there.
    std::string text = Serializer::serialize(*record);
    for (const char* key : {"uid", "uidp", "uidPublicKey", "uidPrivateKey", "spPublicKey"}) {
        const std::string null = std::string(key) + "=null";
        const std::size_t at = text.find("{" + null + ",") != std::string::npos ? text.find("{" + null + ",") + 1
                                                                                 : text.find("," + null + ",") + 1;
        text.replace(at, null.size(), std::string(key) + "=\"q83vASNFZ4mrze8BI0VniQ==\"");
    }
    return std::make_shared<VornCoreIdRecord>(Serializer::deserialize<VornCoreIdRecord>(text));
}

// Counts the start-up housekeeping runs; builds no keyboards.
class CountingBoards : public PictureBoardPort {
public:
    int checks = 0;
    std::shared_ptr<PictureBoardModelPort> newBoard(std::int32_t, std::shared_ptr<VornStoreDisc>) override {
        return nullptr;
    }
    void checkUnused(std::shared_ptr<VornStoreDisc>, VornCoreStoreEnv&, VornCoreIOEnv&) override { ++checks; }
    std::shared_ptr<VornLocalFactorBackupData> createBackupData(const std::string&,
                                                                std::shared_ptr<VornStoreDisc>) override {
        return nullptr;
    }
    bool createAndStoreFrom(const VornLocalFactorBackupData&, std::shared_ptr<VornStoreDisc>) override {
        return false;
    }
};

// One store over a private directory, as start-up wires it; a new one over
// the same directory stands for the next start of the program.
struct StoreRig {
    explicit StoreRig(const std::string& directory, std::shared_ptr<FileSystem> fs = FileSystem::posix())
        : params(std::make_shared<VornBuildParamsInstalled>()),
          storage(std::make_shared<DirectoryStorage>(directory, std::move(fs))),
          disc(std::make_shared<VornStoreDiscPlatform>(params, storage)),
          workflow(std::make_shared<QuietWorkflow>()),
          boards(std::make_shared<CountingBoards>()),
          store(std::make_shared<VornCoreStore>(disc, workflow, params, boards)) {}

    void addIdentity(const std::string& spid, const std::string& url = "https://vux.example/R3") {
        auto record = VornCoreIdRecord::newIdRecord();
        record->setSpid(VornCoreChars::fromUtf8(std::string_view(spid)));
        record->setVuxUrl(url);
        VornCoreMemory(*store).addRecord(record);
    }
    std::vector<std::string> spids() {
        std::vector<std::string> out;
        for (const auto& r : store->getMemory()) {
            out.push_back(r->getSpid() ? VornCoreChars::toUtf8(*r->getSpid()) : "null");
        }
        return out;
    }

    std::shared_ptr<VornBuildParams> params;
    std::shared_ptr<DirectoryStorage> storage;
    std::shared_ptr<VornStoreDiscPlatform> disc;
    std::shared_ptr<QuietWorkflow> workflow;
    std::shared_ptr<CountingBoards> boards;
    std::shared_ptr<VornCoreStore> store;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

}  // namespace vorn::test
