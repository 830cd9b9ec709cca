#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "../platform/TempDirectory.h"
#include "RecordingIOEnv.h"
#include "core/VornCoreChars.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "platform/storage/DirectoryStorage.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"

namespace vorn::test {

// An installation's identity file: its lists saved by a store over a
// directory of its own (made here), then read back by a new store over the
// same directory, as the program's next start reads them.
class SavedIdentityFile {
public:
    explicit SavedIdentityFile(VornCoreStoreEnv& live) {
        auto writer = open();
        EXPECT_EQ(writer->switchOn(), 0);
        writer->setMemory(live.getMemory());
        writer->setLf(live.getLf());
        EXPECT_EQ(writer->syncStore(), 1);
        reloaded_ = open();
        EXPECT_EQ(reloaded_->switchOn(), 1);
    }
    VornCoreStore& store() { return *reloaded_; }
    // The local-factor memory read back (a fresh one when none was saved).
    VornLocalFactorMemRecord& memory() {
        static VornLocalFactorMemRecord none;
        auto& list = reloaded_->getLf();
        return list.empty() || !list.front() ? none : *list.front();
    }
    // The replica factor's reference at a server: confirmed, pending, or none.
    std::string replicaReference(std::string_view spid) {
        for (const auto& record : memory().getLFRecord()) {
            if (!record || record->getLocalFactorTechnologyIndex() != LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
                continue;
            }
            for (const auto& provider : record->getSpRecordList()) {
                if (VornCoreChars::toUtf8(provider->getSpid()) != std::optional<std::string>(std::string(spid))) {
                    continue;
                }
                if (provider->getNewReferenceId() != VornLocalFactorProviderRecord::UNSET) {
                    return "pending";
                }
                return provider->getReferenceId() != VornLocalFactorProviderRecord::UNSET ? "confirmed" : "none";
            }
        }
        return "none";
    }

private:
    std::shared_ptr<VornCoreStore> open() {
        auto params = std::make_shared<VornBuildParamsInstalled>();
        auto disc = std::make_shared<VornStoreDiscPlatform>(params, std::make_shared<DirectoryStorage>(directory_.path()));
        return std::make_shared<VornCoreStore>(disc, std::make_shared<RecordingIOEnv>(), params);
    }

    TempDirectory directory_;
    std::shared_ptr<VornCoreStore> reloaded_;
};

}  // namespace vorn::test
