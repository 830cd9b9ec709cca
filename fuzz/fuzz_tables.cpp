// Arbitrary text as the local tables' files and the settings file, in an
// in-memory storage: the tables read them (a damaged one is set aside and
// starts empty), are looked through, and written back; a second reading of
// what was written writes the same bytes again. The settings load, save and
// load again to the same record.
//
// Input: the first byte picks the file the first block goes to, each later
// block goes to the next one; blocks are separated by lines "--".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/PrefsFile.h"
#include "app/launch/VornApplication.h"
#include "app/tables/AppPersistenceFile.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornStoreDiscPlatform.h"
#include "foundation/records/Serializer.h"
#include "platform/storage/MemoryPreferences.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/Preferences.h"

namespace {

using namespace vorn;

constexpr std::string_view kFiles[] = {"Providers.dat", "Services.dat", "History.dat",
                                       "Boomarks.dat",  "Sessions.dat", "settings.dat"};
constexpr std::size_t kTables = 5;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::optional<std::string> text(Storage& storage, std::string_view name) {
    if (!storage.exists(name)) {
        return std::nullopt;
    }
    const Bytes bytes = storage.read(name);
    return std::string(bytes.begin(), bytes.end());
}

// Everything the screens and the workflow read, looked at once.
void lookThrough(VornPersistenceFile& tables) {
    for (const auto& provider : tables.getProviders()) {
        if (const auto& name = provider->getName()) {
            (void)tables.getProviderIconPath(*name);
            (void)tables.getProviderImage(*name);
            (void)tables.getProviderBySpId(*name);
        }
    }
    for (const auto& service : tables.getServices()) {
        if (const auto& name = service->getName()) {
            (void)tables.getServiceBySpId(*name);
        }
    }
    (void)tables.getHistoryTable()->getAll();
    (void)tables.getProviderHistoryLastId();
    for (const auto& bookmark : tables.getBookmarks()) {
        if (const auto& url = bookmark->getUrl()) {
            (void)tables.findBookmark(*url);
        }
    }
    (void)tables.getHistory();
    (void)tables.getBookmarkEntries();
    (void)tables.getHistoryEntries();
    (void)tables.getSessionEntries();
}

// Reads the tables and writes each of them back whole; the files then.
std::vector<std::optional<std::string>> readAndRewrite(const std::shared_ptr<VornStoreDisc>& disc, Storage& storage) {
    AppPersistenceFile tables(disc);
    lookThrough(tables);
    tables.getProviderTable()->setChange();
    tables.getServicesTable()->setChange();
    tables.getHistoryTable()->setChange();
    tables.removeBookmark("no such id");
    tables.storeTabSessions(tables.getSessions());
    tables.stop();
    std::vector<std::optional<std::string>> files;
    for (std::size_t i = 0; i < kTables; ++i) {
        files.push_back(text(storage, kFiles[i]));
    }
    return files;
}

void settings(const std::shared_ptr<VornStoreDisc>& disc) {
    VornApplication::setVornDisc(disc);
    const auto first = PrefsFile::loadSettings();
    first->saveSettings();
    const auto second = PrefsFile::loadSettings();
    check(Serializer::serialize(*second) == Serializer::serialize(*first));
    VornApplication::setVornDisc(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto storage = std::make_shared<MemoryStorage>();
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t file = data[0];; ++file) {
        const std::size_t at = input.find("\n--\n");
        const std::string_view block = input.substr(0, at);
        storage->write(kFiles[file % std::size(kFiles)],
                       std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
        if (at == std::string_view::npos) {
            break;
        }
        input.remove_prefix(at + 4);
    }
    const auto disc = std::make_shared<VornStoreDiscPlatform>(std::make_shared<VornBuildParamsInstalled>(), storage);
    const auto written = readAndRewrite(disc, *storage);
    check(readAndRewrite(disc, *storage) == written);

    Preferences::ref.set(std::make_shared<MemoryPreferences>());
    settings(disc);
    Preferences::ref.set(nullptr);
    return 0;
}
