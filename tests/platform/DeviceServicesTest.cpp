#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "TempDirectory.h"
#include "platform/devices/DeviceManager.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/interfaces/HeadlessBluetooth.h"
#include "platform/devices/HeadlessDeviceManager.h"
#include "platform/interfaces/IBluetooth.h"
#include "platform/devices/LocalDeviceManager.h"
#include "platform/storage/MemoryPreferences.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/Preferences.h"
#include "platform/interfaces/ScriptedTouchId.h"
#include "platform/storage/StoragePreferences.h"
#include "vocabulary/errors/IOException.h"

namespace vorn {
namespace {

using test::TempDirectory;

TEST(DeviceManager, EmptyTextsUntilOneIsInstalled) {
    const auto manager = DeviceManager::get();
    EXPECT_EQ(manager->getUUID(), "");
    EXPECT_EQ(manager->getBuildVersion(), "");
    EXPECT_EQ(manager->getBuildNumber(), "");
    EXPECT_EQ(manager->getCurrentDeviceModel(), "");
    auto local = std::make_shared<LocalDeviceManager>(std::make_shared<MemoryStorage>(),
                                                      LocalDeviceManager::Texts{"6.1", "42", "Desktop"});
    DeviceManager::ref.set(local);
    EXPECT_EQ(DeviceManager::get(), local);
    EXPECT_EQ(DeviceManager::get()->getCurrentDeviceModel(), "Desktop");
    DeviceManager::ref.set(nullptr);
    EXPECT_EQ(DeviceManager::get()->getBuildNumber(), "");
}

TEST(LocalDeviceManager, OneIdentifierPerInstallationKeptInAPrivateFile) {
    TempDirectory dir;
    auto storage = std::make_shared<DirectoryStorage>(dir.sub("store"));
    const std::string id = LocalDeviceManager(storage, {}).getUUID();
    EXPECT_TRUE(LocalDeviceManager::isValidId(id)) << id;
    EXPECT_EQ(LocalDeviceManager(storage, {}).getUUID(), id);  // the next start
    const std::string file = dir.sub("store/device-id");
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), id);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    TempDirectory other;
    EXPECT_NE(LocalDeviceManager(std::make_shared<DirectoryStorage>(other.sub("store")), {}).getUUID(), id);
}

TEST(LocalDeviceManager, AMalformedIdentifierIsReplaced) {
    for (const char* stored : {"", "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcde",
                               "0123456789abcdef0123456789abcdefa", "g123456789abcdef0123456789abcdef"}) {
        auto storage = std::make_shared<MemoryStorage>();
        storage->write(LocalDeviceManager::DEVICE_ID_ENTRY, Bytes(stored, stored + std::strlen(stored)));
        LocalDeviceManager manager(storage, {});
        const std::string id = manager.getUUID();
        EXPECT_TRUE(LocalDeviceManager::isValidId(id)) << stored;
        const Bytes kept = storage->read(LocalDeviceManager::DEVICE_ID_ENTRY);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), id) << stored;
    }
}

// A store that cannot be read keeps what it holds.
class UnreadableStorage : public MemoryStorage {
public:
    bool exists(std::string_view) override { return true; }
    Bytes read(std::string_view) override { throw IOException("unreadable"); }
    void write(std::string_view, std::span<const std::uint8_t>) override { ++writes; }
    int writes = 0;
};

TEST(LocalDeviceManager, AnUnreadableStoreGivesNoIdentifierAndIsNotOverwritten) {
    auto storage = std::make_shared<UnreadableStorage>();
    EXPECT_EQ(LocalDeviceManager(storage, {}).getUUID(), "");
    EXPECT_EQ(storage->writes, 0);
}

TEST(ScriptedTouchId, OpenForSomePollsThenTheOutcome) {
    ScriptedTouchIdLookup lookup({true, ITouchId::FACE_ID, ITouchId::STATUS_CANCELLED, 2});
    const auto first = lookup.create();
    EXPECT_EQ(first->getStatus(), ITouchId::STATUS_OPEN);  // nothing started yet
    first->authenticate("reason");
    EXPECT_EQ(first->getStatus(), ITouchId::STATUS_OPEN);
    EXPECT_EQ(first->getStatus(), ITouchId::STATUS_OPEN);
    EXPECT_EQ(first->getStatus(), ITouchId::STATUS_CANCELLED);
    EXPECT_EQ(first->getBiometryType(), ITouchId::FACE_ID);
    const auto second = lookup.create();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getStatus(), ITouchId::STATUS_OPEN);
    EXPECT_EQ(lookup.created().front()->reasons(), std::vector<std::string>{"reason"});

    EXPECT_EQ(ITouchId::create(), nullptr);  // no native side
    ITouchId::ref.set(std::make_shared<ScriptedTouchIdLookup>(ScriptedTouchId::Script{}));
    EXPECT_NE(ITouchId::create(), nullptr);
    ITouchId::ref.set(nullptr);
}

TEST(IBluetooth, NotSupportedUntilOneIsInstalled) {
    EXPECT_FALSE(IBluetooth::get()->isSupported());
    class Present : public HeadlessBluetooth {
    public:
        bool isSupported() override { return true; }
    };
    IBluetooth::ref.set(std::make_shared<Present>());
    EXPECT_TRUE(IBluetooth::get()->isSupported());
    IBluetooth::ref.set(nullptr);
}

TEST(Preferences, TextsAndNumbers) {
    MemoryPreferences p;
    EXPECT_EQ(p.get(Preferences::LOCALE), std::nullopt);
    EXPECT_EQ(p.get(Preferences::LOCALE, "en"), "en");
    p.set(Preferences::LOCALE, std::string("cs"));
    EXPECT_EQ(p.get(Preferences::LOCALE), "cs");
    p.set(Preferences::LOCALE, std::nullopt);
    EXPECT_EQ(p.get(Preferences::LOCALE), std::nullopt);
    struct Case {
        const char* stored;
        std::int32_t read;
    } cases[] = {{"12", 12}, {"-16777216", -16777216}, {"x", 7}, {"", 7}, {" 1", 7}, {"1 ", 7}, {"2147483648", 7}};
    for (const auto& c : cases) {
        p.set(Preferences::VORN_COLOR, std::string(c.stored));
        EXPECT_EQ(p.getInt(Preferences::VORN_COLOR, 7), c.read) << '"' << c.stored << '"';
    }
    p.setInt(Preferences::VORN_COLOR, -65536);
    EXPECT_EQ(p.get(Preferences::VORN_COLOR), "-65536");
}

TEST(StoragePreferences, KeptAcrossStartsWhateverTheValues) {
    auto storage = std::make_shared<MemoryStorage>();
    const std::string tricky[] = {"a=b", "two\nlines\r", "100%", "%41", std::string("nul\0x", 5), "\xC4\x8D"};
    {
        StoragePreferences p(storage);
        for (std::size_t i = 0; i < std::size(tricky); ++i) {
            p.set("k" + std::to_string(i), tricky[i]);
        }
        p.set("odd=key\n", std::string("v"));
        p.set(Preferences::VORN_NAME, std::string("gone"));
        p.set(Preferences::VORN_NAME, std::nullopt);
    }
    StoragePreferences again(storage);
    for (std::size_t i = 0; i < std::size(tricky); ++i) {
        EXPECT_EQ(again.get("k" + std::to_string(i)), tricky[i]) << i;
    }
    EXPECT_EQ(again.get("odd=key\n"), "v");
    EXPECT_EQ(again.get(Preferences::VORN_NAME), std::nullopt);

    StoragePreferences unreadable(std::make_shared<UnreadableStorage>());
    EXPECT_EQ(unreadable.get("k0"), std::nullopt);
}

}  // namespace
}  // namespace vorn
