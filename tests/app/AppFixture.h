/*
 * Gives application tests a fixture that swaps the program's global services for in-memory,
 * counting or recording ones and puts storage in a temporary directory. SetUp installs them on top
 * of the shell's fixture, and TearDown first waits for running work, then clears them and hands
 * back to the shell's fixture. The doubles are shared pointers held both by the fixture and by the
 * global refs, so a test can inspect through its own handle what the application did. The counting
 * classes guard their tallies with their own mutex, because application threads may write while a
 * test reads.
 */
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../platform/TempDirectory.h"
#include "ShellFixture.h"
#include "app/forms/HtmlFormController.h"
#include "app/settings/Localization.h"
#include "app/tables/AppPersistenceFile.h"
#include "app/settings/PrefsFile.h"
#include "app/launch/VornApplication.h"
#include "app/launch/VornInitAction.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornStoreDiscPlatform.h"
#include "platform/devices/DeviceManager.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/log/FixedReleaseFlag.h"
#include "platform/storage/MemoryPreferences.h"
#include "platform/display/ModalDialog.h"
#include "platform/display/RecordingModalDialog.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/display/UIManager.h"

namespace vorn::test {

// The application's bundle: the text table from the sources, the web
// assets from the build.
class Bundle : public ResourceLoader {
public:
    std::optional<std::string> read(std::string_view name) const override {
        // Only this exact name goes to the source tree; any other name, found or not, is looked up
        // in the built assets alone.
        if (name == "/res.dat") {
            return texts_.read(name);
        }
        return assets_.read(name);
    }

private:
    DirectoryResourceLoader texts_{std::string(VORN_SOURCE_DIR) + "/src/foundation/res"};
    DirectoryResourceLoader assets_{std::string(VORN_WEB_ASSETS_DIR)};
};

// Platform preferences that count their writes.
class CountingPreferences : public MemoryPreferences {
public:
    void set(std::string_view key, const std::optional<std::string>& value) override {
        {
            // The lock covers the tally only and is released before the base class stores the
            // value. The count rises first, so it tells how often a write was asked for, even one
            // that sets an absent value.
            std::lock_guard lock(mutex_);
            ++writes_[std::string(key)];
        }
        MemoryPreferences::set(key, value);
    }
    int writes(const std::string& key) {
        std::lock_guard lock(mutex_);
        // A key never written reads as 0; the lookup inserts that entry, which is why this method
        // is not const.
        return writes_[key];
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> writes_;
};

// A disc that counts the verified text writes of each file.
class CountingDisc : public VornStoreDiscPlatform {
public:
    using VornStoreDiscPlatform::VornStoreDiscPlatform;
    std::int32_t secureWriteTxtFile(const std::string& name, const std::string& text) override {
        {
            std::lock_guard lock(mutex_);
            // Counted before the write is tried, so a write that fails counts too. Two calls for
            // one name give 2, whatever they return.
            ++writes_[name];
        }
        return VornStoreDiscPlatform::secureWriteTxtFile(name, text);
    }
    int writes(const std::string& name) {
        std::lock_guard lock(mutex_);
        return writes_[name];
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> writes_;
};

// A device with fixed answers, which counts the questions for its model and records the paths to
// be left out of backups.
class FakeDevice : public DeviceManager {
public:
    std::string getCurrentDeviceModel() override {
        ++modelAsked;
        return "Desk 9";
    }
    std::string getUUID() override { return "0123456789abcdef0123456789abcdef"; }
    std::string getBuildVersion() override { return "2.4"; }
    std::string getBuildNumber() override { return "17"; }
    std::optional<std::string> getCurrentDeviceName() override { return deviceName; }
    bool addSkipBackupAttributeToItemAtPath(const std::string& path) override {
        // Paths are kept in call order, duplicates included. The list and its mutex are public:
        // take the lock to read it while other threads may still add to it.
        std::lock_guard lock(mutex);
        skipped.push_back(path);
        return true;
    }
    // A test can change this or reset it to nullopt for a device without a name. No lock guards
    // it, so set it before other threads ask.
    std::optional<std::string> deviceName = "Desk";
    std::atomic<int> modelAsked{0};
    std::mutex mutex;
    std::vector<std::string> skipped;
};

// The shell's fixture with a temporary storage, counted preferences, the
// bundle, recorded dialogs and debug logging (no release build); everything
// put back afterwards.
class AppFixture : public ShellFixture {
protected:
    void SetUp() override {
        // The base comes first here and last in TearDown, so its services outlive those installed
        // on top.
        ShellFixture::SetUp();
        ReleaseFlag::ref.set(std::make_shared<FixedReleaseFlag>(false));
        Preferences::ref.set(prefs);
        DeviceManager::ref.set(device);
        ModalDialog::ref.set(dialogs);
        // Made here rather than in a member initializer, so it is null until SetUp has run.
        storage = std::make_shared<DirectoryStorage>(directory.path());
        VornApplication::setStorage(storage);
        VornApplication::setResources(std::make_shared<Bundle>());
    }

    void TearDown() override {
        // Logins are joined while every service is still installed; clearing the refs first could
        // leave a running login with a null one.
        HtmlFormController::joinLogins();
        flush();
        display->joinThreads();
        VornInitAction::setFactory(nullptr);
        VornApplication::resetLocator();
        // What the wiring installed for the runs goes with it.
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreLocalFactorPort::ref.set(nullptr);
        Constants::resetModel();
        UIManager::getInstance().setBundle({});
        ModalDialog::ref.set(nullptr);
        DeviceManager::ref.set(nullptr);
        Preferences::ref.set(nullptr);
        ReleaseFlag::ref.set(nullptr);
        ShellFixture::TearDown();
    }

    // A disc over the temporary storage, installed in the locator.
    std::shared_ptr<CountingDisc> installDisc() {
        // The disc and the application share the same parameters object. Call this after SetUp,
        // since the storage is null before; SetUp itself installs no disc, so a test that needs
        // the counts calls this and keeps the returned handle.
        auto params = std::make_shared<VornBuildParamsInstalled>();
        auto disc = std::make_shared<CountingDisc>(params, storage);
        VornApplication::setVornBuildParams(params);
        VornApplication::setVornDisc(disc);
        return disc;
    }

    // Declared before the storage, so it is destroyed after the fixture's handle on the storage
    // over it.
    TempDirectory directory;
    std::shared_ptr<DirectoryStorage> storage;
    std::shared_ptr<CountingPreferences> prefs = std::make_shared<CountingPreferences>();
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    std::shared_ptr<RecordingModalDialog> dialogs = std::make_shared<RecordingModalDialog>();
};

}  // namespace vorn::test
