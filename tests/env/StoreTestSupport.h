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
#include "core/ports/VornCoreMemory.h"
#include "env/PictureBoardPort.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "platform/storage/DirectoryStorage.h"

namespace vorn::test {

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
