#pragma once

#include <deque>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "RecordingGui.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "env/PictureBoardPort.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornLocalTablesPort.h"
#include "env/VornStoreDiscPlatform.h"
#include "env/VornUserWorkflowDevice.h"
#include "foundation/lang/LangTables.h"
#include "foundation/lang/VornRes.h"
#include "platform/storage/MemoryStorage.h"
#include "vocabulary/errors/IOException.h"

namespace vorn::test {

// Every text is "T(key)", so a test sees which key was asked for.
class KeyRes : public VornRes {
public:
    KeyRes() : VornRes(std::make_shared<LangTables>()) {}
    std::optional<std::string> get(std::string_view key) const override {
        if (missing.contains(std::string(key))) {
            return std::nullopt;
        }
        return "T(" + std::string(key) + ")";
    }
    std::set<std::string> missing;
};

// Provider table and history in memory. A run and the interface's
// background tasks reach it from different threads, as they do the real
// tables; a test reads the members once those have ended.
class FakeTables : public VornLocalTablesPort {
public:
    std::map<std::string, std::shared_ptr<VornProviderRecord>> providers;
    std::vector<VornProviderHistoryEntry> history;
    std::vector<std::string> deleted;
    std::vector<std::shared_ptr<VornServiceRecord>> services;
    int wipes = 0;

    std::shared_ptr<VornProviderRecord> getProviderBySpId(const std::string& spId) override {
        std::lock_guard lock(mutex_);
        const auto found = providers.find(spId);
        return found == providers.end() ? nullptr : found->second;
    }
    std::shared_ptr<VornProviderRecord> newProvider() override { return std::make_shared<VornProviderRecord>(); }
    void insertOrUpdateProvider(const std::shared_ptr<VornProviderRecord>& provider) override {
        std::lock_guard lock(mutex_);
        providers[provider->getName().value_or("")] = provider;
    }
    void deleteProviderBySpId(const std::string& spId) override {
        std::lock_guard lock(mutex_);
        deleted.push_back(spId);
        providers.erase(spId);
    }
    void insertOrUpdate(const VornProviderHistoryEntry& entry) override {
        std::lock_guard lock(mutex_);
        history.push_back(entry);
    }
    std::int32_t getProviderHistoryLastId() override {
        std::lock_guard lock(mutex_);
        return history.empty() ? -1 : std::stoi(history.back().id);
    }
    void wipeData() override {
        std::lock_guard lock(mutex_);
        ++wipes;
    }
    std::vector<std::shared_ptr<VornServiceRecord>> getServices() override {
        std::lock_guard lock(mutex_);
        return services;
    }
    std::shared_ptr<VornServiceRecord> getServiceBySpId(const std::string&) override { return nullptr; }
    std::shared_ptr<VornServiceRecord> newService() override { return std::make_shared<VornServiceRecord>(); }
    void insertOrUpdateService(const std::shared_ptr<VornServiceRecord>&) override {}
    void deleteServiceBySpId(const std::string& name) override {
        std::lock_guard lock(mutex_);
        std::erase_if(services, [&](const auto& service) { return service->getName() == name; });
    }
    // A service pushed by the server `scope`.
    void addService(const std::string& name, const std::string& scope) {
        auto service = std::make_shared<VornServiceRecord>();
        service->setName(name);
        service->setScope(scope);
        std::lock_guard lock(mutex_);
        services.push_back(std::move(service));
    }
    std::vector<std::string> serviceNames() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        for (const auto& service : services) {
            names.push_back(service->getName().value_or(""));
        }
        return names;
    }

    std::shared_ptr<VornProviderRecord> add(const std::string& spId, std::int32_t level, const char* image = nullptr) {
        auto record = std::make_shared<VornProviderRecord>();
        record->setName(spId);
        record->setProviderName("Name of " + spId);
        record->setProviderUrl("https://" + spId);
        record->setSecurityLevel(level);
        record->setVisibility(false);
        if (image != nullptr) {
            record->setImage(std::string(image));
        }
        std::lock_guard lock(mutex_);
        providers[spId] = record;
        return record;
    }

private:
    std::mutex mutex_;
};

// A keyboard that records what the workflow does with it.
class FakeBoard : public PictureBoardModelPort {
public:
    struct Log {
        std::vector<std::string> calls;
        bool loadable = true;
        bool storeFails = false;
        bool removeFails = false;
    };
    explicit FakeBoard(std::shared_ptr<Log> log) : log_(std::move(log)) {}

    void create(const std::optional<std::string>& id) override {
        id_ = id.value_or("new-board");
        log_->calls.push_back("create(" + id.value_or("null") + ")");
    }
    bool load(const std::optional<std::string>& id) override {
        log_->calls.push_back("load(" + id.value_or("null") + ")");
        id_ = id;
        return log_->loadable;
    }
    void setSecurityProfile(const VornCoreLocalSecurityProfile& profile) override {
        log_->calls.push_back("setSecurityProfile(" + std::to_string(profile.getLocalFactorMinPwdLength()) + ")");
    }
    void setEntryProfile() override { log_->calls.push_back("setEntryProfile()"); }
    void shuffle() override { log_->calls.push_back("shuffle()"); }
    std::optional<std::string> getId() const override { return id_; }
    void store() override {
        log_->calls.push_back("store()");
        if (log_->storeFails) {
            throw IOException("disc full");
        }
    }
    bool remove() override {
        log_->calls.push_back("remove()");
        if (log_->removeFails) {
            throw IOException("cannot remove");
        }
        return true;
    }
    void deleteIds(const std::string& id) override { log_->calls.push_back("deleteIds(" + id + ")"); }

private:
    std::shared_ptr<Log> log_;
    std::optional<std::string> id_;
};

class FakeBoards : public PictureBoardPort {
public:
    std::shared_ptr<FakeBoard::Log> log = std::make_shared<FakeBoard::Log>();
    std::vector<std::string> calls;

    std::shared_ptr<PictureBoardModelPort> newBoard(std::int32_t count, std::shared_ptr<VornStoreDisc>) override {
        calls.push_back("newBoard(" + std::to_string(count) + ")");
        return std::make_shared<FakeBoard>(log);
    }
    void checkUnused(std::shared_ptr<VornStoreDisc>, VornCoreStoreEnv&, VornCoreIOEnv&) override {
        calls.push_back("checkUnused()");
    }
    std::shared_ptr<VornLocalFactorBackupData> createBackupData(const std::string& id,
                                                                std::shared_ptr<VornStoreDisc>) override {
        calls.push_back("createBackupData(" + id + ")");
        return nullptr;
    }
    bool createAndStoreFrom(const VornLocalFactorBackupData&, std::shared_ptr<VornStoreDisc>) override {
        calls.push_back("createAndStoreFrom()");
        return true;
    }
};

// A local profile with the defaults (and a chosen minimum length).
class TestLocalProfile : public VornCoreLocalSecurityProfile {
public:
    explicit TestLocalProfile(std::int32_t minLength = 4, std::optional<std::string> btDigest = std::string("SHA-256"))
        : minLength_(minLength), btDigest_(std::move(btDigest)) {}
    std::int64_t getValidityTimeId() const override { return 0; }
    std::int64_t getOrangeTimeId() const override { return 0; }
    std::int32_t getValidityCountId() const override { return 0; }
    std::int32_t getOrangeCountId() const override { return 0; }
    std::int32_t getAsymetricKeyLenght() const override { return 0; }
    std::int32_t getRandomStringLenght() const override { return 0; }
    std::int32_t getSymetricKeyLength() const override { return 0; }
    std::optional<std::string> getLocalFactorHashMethod() const override { return std::string("SHA-256"); }
    std::int32_t getLocalFactorHashMethodRandomLength() const override { return 0; }
    std::int32_t getReplicaKeyLenght() const override { return 0; }
    std::int32_t getLocalFactorMinPwdLength() const override { return minLength_; }
    std::optional<std::string> getLocalFactorBluetoothHelperHashMethod() const override { return btDigest_; }

private:
    std::int32_t minLength_;
    std::optional<std::string> btDigest_;
};

// The device workflow over fakes, as the start-up wiring builds it.
struct WorkflowRig {
    WorkflowRig()
        : gui(std::make_shared<RecordingGui>()),
          boards(std::make_shared<FakeBoards>()),
          storage(std::make_shared<MemoryStorage>()),
          disc(std::make_shared<VornStoreDiscPlatform>(std::make_shared<VornBuildParamsInstalled>(), storage)),
          tables(std::make_shared<FakeTables>()),
          res(std::make_shared<KeyRes>()),
          workflow(std::make_shared<VornUserWorkflowDevice>(gui, boards, disc, tables, res)) {
        gui->prefs.securityLevel = 2;
    }

    std::shared_ptr<RecordingGui> gui;
    std::shared_ptr<FakeBoards> boards;
    std::shared_ptr<MemoryStorage> storage;
    std::shared_ptr<VornStoreDiscPlatform> disc;
    std::shared_ptr<FakeTables> tables;
    std::shared_ptr<KeyRes> res;
    std::shared_ptr<VornUserWorkflowDevice> workflow;
};

inline std::string T(const std::string& key) { return "T(" + key + ")"; }

}  // namespace vorn::test
