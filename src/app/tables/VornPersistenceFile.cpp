#include "app/tables/VornPersistenceFile.h"

#include <algorithm>

#include "core/convertors/VornCoreDecimal.h"
#include "foundation/text/Base64.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/log/Log.h"
#include "foundation/text/NumberFormatException.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

namespace {
constexpr const char* TAG = "VornPersistenceFile";

bool mentionsHttp(const std::optional<std::string>& url) { return url && url->find("http") != std::string::npos; }
}  // namespace

VornPersistenceFile::VornPersistenceFile(std::shared_ptr<VornStoreDisc> disc, std::string iconFolder)
    : disc_(std::move(disc)),
      iconFolder_(std::move(iconFolder)),
      bookmarksWriter_([this] { writeBookmarks(); }),
      sessionsWriter_([this] { writeSessions(); }) {
    load();
}

VornPersistenceFile::~VornPersistenceFile() { stop(); }

void VornPersistenceFile::load() {
    (void)getBookmarks();
    (void)getProviderTable();
    (void)getServicesTable();
    (void)getHistoryTable();
}

VornPersistenceFile::LoadedTables VornPersistenceFile::loadedTables() {
    std::lock_guard lock(tablesMutex_);
    return {providerTable_, servicesTable_, historyTable_};
}

template <class F>
void VornPersistenceFile::eachTable(F&& action) {
    const auto [providers, services, history] = loadedTables();
    if (providers) {
        action(*providers);
    }
    if (services) {
        action(*services);
    }
    if (history) {
        action(*history);
    }
}

void VornPersistenceFile::flush() {
    eachTable([](auto& table) { table.flush(); });
    bookmarksWriter_.flush();
    sessionsWriter_.flush();
}

void VornPersistenceFile::stop() {
    eachTable([](auto& table) { table.stopWriting(); });
    bookmarksWriter_.stop();
    sessionsWriter_.stop();
}

// ---- reading tables

template <class T>
std::shared_ptr<T> VornPersistenceFile::loaded(std::shared_ptr<T>& table, void (VornPersistenceFile::*load)()) {
    std::lock_guard lock(tablesMutex_);
    if (!table) {
        (this->*load)();  // the virtual loader
    }
    return table;
}

template <class T>
std::shared_ptr<T> VornPersistenceFile::read(const std::optional<std::string>& name, std::string_view what) {
    auto table = std::make_shared<T>();
    if (!name) {
        return table;
    }
    std::optional<std::string> text;
    try {
        // Noted before the read: a write in between only makes a later look read it again.
        if constexpr (requires { table->noteRevision(std::nullopt); }) {
            table->noteRevision(disc_->revision(*name));
        }
        if (!disc_->ExistsFile(*name)) {
            return table;
        }
        text = disc_->readTxtFile(*name);
    } catch (const std::exception& error) {
        Log::e(TAG, error.what(), error);
    }
    if (!text) {
        Log::d(TAG, "cannot read " + *name + "; " + std::string(what) + " start empty");
        return table;
    }
    try {
        table->unmap(*Serializer::parse(*text));
        return table;
    } catch (const std::exception& error) {
        Log::e(TAG, error.what(), error);
        Log::d(TAG, *name + " is damaged (" + error.what() + "); " + std::string(what) + " start empty");
        setAside(*name);
        return std::make_shared<T>();
    }
}

void VornPersistenceFile::rereadChangedFiles() {
    const auto [providers, services, history] = loadedTables();
    // A table not read yet is read from its file when first asked for.
    if (providers && rereadIfChanged(*providers, "the providers")) {
        migrateIcons(*providers);
    }
    if (services && rereadIfChanged(*services, "the services")) {
        services->cleanupDeleted();
    }
    if (history) {
        rereadIfChanged(*history, "the history");
    }
}

template <class T>
bool VornPersistenceFile::rereadIfChanged(T& table, std::string_view what) {
    const std::optional<std::string> name = table.getFileName();
    if (!name) {
        return false;
    }
    // This program's own changes reach the file first.
    table.flush();
    std::optional<std::string> text;
    try {
        const std::optional<std::string> now = disc_->revision(*name);
        if (table.hasRevision(now)) {
            return false;
        }
        if (!now) {
            // Gone: what the table holds is written with its next change.
            table.noteRevision(now);
            return false;
        }
        text = disc_->readTxtFile(*name);
        if (!text) {
            return false;
        }
        const auto tree = Serializer::parse(*text);
        table.reread(*tree);
        table.noteRevision(now);
        Log::d(TAG, std::string(what) + " were changed by another program and are read again");
        return true;
    } catch (const std::exception& error) {
        Log::e(TAG, error.what(), error);
        Log::d(TAG, std::string(what) + " could not be read again; they stay as they were");
        return false;
    }
}

void VornPersistenceFile::setAside(const std::string& name) {
    const OptBytes bytes = disc_->readFile(name);
    if (bytes && disc_->writeFile(name + ".bad", *bytes) == 1) {
        disc_->deleteFile(name);
        Log::d(TAG, name + " kept as " + name + ".bad");
    } else {
        Log::d(TAG, name + " could not be set aside; it stays");
    }
}

// ---- providers

std::shared_ptr<VornProviderRecord> VornPersistenceFile::getProviderBySpId(const std::string& spId) {
    return getProviderTable()->getBy("spid", spId);
}

std::shared_ptr<VornProviderRecord> VornPersistenceFile::newProvider() { return std::make_shared<ProviderVO>(); }

void VornPersistenceFile::insertOrUpdateProvider(const std::shared_ptr<VornProviderRecord>& provider) {
    if (!provider) {
        Log::d(TAG, "no provider to store");
        return;
    }
    auto record = std::dynamic_pointer_cast<ProviderVO>(provider);
    if (!record) {
        record = std::make_shared<ProviderVO>(*provider);
    }
    getProviderTable()->update(record);
}

void VornPersistenceFile::deleteProviderBySpId(const std::string& spId) {
    if (const auto path = getProviderIconPath(spId)) {
        disc_->deleteFile(*path);
    }
    removeHistory(spId);
    getProviderTable()->deleteBy("spid", spId);
}

std::vector<VornPersistenceFile::ProviderRef> VornPersistenceFile::getProviders() {
    return getProviderTable()->getAll();
}

void VornPersistenceFile::loadProviders() {
    auto table = read<ProviderTable>(params().getVornProvidersFileFullName(), "the providers");
    table->setDisc(disc_);
    table->setFileName(params().getVornProvidersFileFullName());
    migrateIcons(*table);
    std::lock_guard lock(tablesMutex_);
    providerTable_ = std::move(table);
}

void VornPersistenceFile::migrateIcons(ProviderTable& table) {
    std::lock_guard lock(table.mutex());
    for (const ProviderRef& record : table.getAll()) {
        if (record->isDeleted() || record->getImage() || !record->getName()) {
            continue;
        }
        if (const OptBytes icon = disc_->readFile(iconPathOf(*record->getName()))) {
            record->setImage(Base64::encode(*icon));
        }
    }
}

std::shared_ptr<ProviderTable> VornPersistenceFile::getProviderTable() { return loaded(providerTable_, &VornPersistenceFile::loadProviders); }

void VornPersistenceFile::swapProviders(const std::string& source, const std::string& target) {
    getProviderTable()->swap(source, target);
}

void VornPersistenceFile::updateSecurityLevel(std::int32_t level) {
    const auto table = getProviderTable();
    for (const ProviderRef& provider : table->getAll()) {
        if (provider && provider->getSecurityLevel() != level) {
            auto copy = std::make_shared<ProviderVO>(*provider);
            copy->setSecurityLevel(level);
            table->update(copy);
        }
    }
}

// ---- services

std::shared_ptr<VornServiceRecord> VornPersistenceFile::getServiceBySpId(const std::string& spId) {
    return getServicesTable()->getBy("spid", spId);
}

std::shared_ptr<VornServiceRecord> VornPersistenceFile::newService() { return std::make_shared<ServiceVO>(); }

// A service is filed under its provider's identifier: removing the service
// must not take the provider's icon and login history with it.
void VornPersistenceFile::deleteServiceBySpId(const std::string& spId) { getServicesTable()->deleteBy("spid", spId); }

void VornPersistenceFile::insertOrUpdateService(const std::shared_ptr<VornServiceRecord>& service) {
    if (!service) {
        return;
    }
    ServiceRef stored = std::dynamic_pointer_cast<ServiceVO>(service);
    if (!stored) {
        stored = std::make_shared<ServiceVO>(*service);
    }
    getServicesTable()->update(stored);
}

std::vector<std::shared_ptr<VornServiceRecord>> VornPersistenceFile::getServices() {
    const auto all = getServicesTable()->getAll();
    return std::vector<std::shared_ptr<VornServiceRecord>>(all.begin(), all.end());
}

void VornPersistenceFile::loadServices() {
    auto table = read<ServiceTable>(params().getVornServicesFileFullName(), "the services");
    table->setFileName(params().getVornServicesFileFullName());
    table->setDisc(disc_);
    table->cleanupDeleted();
    std::lock_guard lock(tablesMutex_);
    servicesTable_ = std::move(table);
}

std::shared_ptr<ServiceTable> VornPersistenceFile::getServicesTable() { return loaded(servicesTable_, &VornPersistenceFile::loadServices); }

// ---- provider history

void VornPersistenceFile::insertOrUpdate(const std::shared_ptr<ProviderHistoryVO>& record) {
    getHistoryTable()->update(record);
}

void VornPersistenceFile::insertOrUpdate(const VornProviderHistoryEntry& entry) {
    HistoryStatus status = HistoryStatus::RED;
    switch (entry.status) {
        case VornProviderHistoryEntry::Status::GREEN:
            status = HistoryStatus::GREEN;
            break;
        case VornProviderHistoryEntry::Status::ORANGE:
            status = HistoryStatus::ORANGE;
            break;
        case VornProviderHistoryEntry::Status::RED:
            status = HistoryStatus::RED;
            break;
    }
    try {
        insertOrUpdate(std::make_shared<ProviderHistoryVO>(ProviderHistoryVO::Builder()
                                                                .setId(entry.id)
                                                                .setName(entry.name)
                                                                .setStatus(status)
                                                                .setTimestamp(entry.timestampMillis)
                                                                .setReason(entry.reason)
                                                                .setMessageCode(entry.messageCode)
                                                                .build()));
    } catch (const RuntimeException& error) {
        Log::d(TAG, std::string("history entry refused: ") + error.what());
    }
}

std::int32_t VornPersistenceFile::getProviderHistoryLastId() {
    const auto table = getHistoryTable();
    const auto lastId = table->getLastId();
    if (!lastId) {
        return -1;
    }
    try {
        return VornCoreDecimal::parseInt(*lastId);
    } catch (const NumberFormatException&) {
        Log::d(TAG, "the last history id is no number: " + *lastId);
        return table->largestNumericId().value_or(-1);
    }
}

void VornPersistenceFile::removeHistory(const std::string& spId) { getHistoryTable()->deleteBy("spid", spId); }

void VornPersistenceFile::loadHistory() {
    Log::d("loadHistory", "start");
    auto table = read<HistoryTable>(params().getVornHistoryFileFullName(), "the history");
    Log::d("loadHistory", "finished");
    table->setDisc(disc_);
    std::lock_guard lock(tablesMutex_);
    historyTable_ = std::move(table);
}

std::shared_ptr<HistoryTable> VornPersistenceFile::getHistoryTable() { return loaded(historyTable_, &VornPersistenceFile::loadHistory); }

// ---- tab sessions

void VornPersistenceFile::storeTabSessions(std::vector<SessionRef> sessions) {
    {
        std::lock_guard lock(sessionsMutex_);
        sessionTable_ = std::make_shared<SessionTable>(std::move(sessions));
    }
    sessionsWriter_.markChanged();
}

void VornPersistenceFile::restoreTabSessions() {
    auto table = read<SessionTable>(params().getVornSessionsFileFullName(), "the sessions");
    std::lock_guard lock(sessionsMutex_);
    sessionTable_ = std::move(table);
}

std::vector<VornPersistenceFile::SessionRef> VornPersistenceFile::getSessions() {
    std::lock_guard lock(sessionsMutex_);
    if (!sessionTable_) {
        restoreTabSessions();
    }
    return sessionTable_->getSessions();
}

void VornPersistenceFile::storeSessionEntries(const std::vector<VornBrowsingEntry>& sessions) {
    std::vector<SessionRef> records;
    records.reserve(sessions.size());
    for (const VornBrowsingEntry& entry : sessions) {
        records.push_back(std::make_shared<SessionVO>(entry.id, entry.url, entry.description, entry.active));
    }
    storeTabSessions(std::move(records));
}

std::vector<VornBrowsingEntry> VornPersistenceFile::getSessionEntries() {
    std::vector<VornBrowsingEntry> entries;
    for (const SessionRef& record : getSessions()) {
        if (record) {
            entries.push_back({record->getId(), record->getUrl(), record->getTitle(), std::nullopt, record->isActive()});
        }
    }
    return entries;
}

void VornPersistenceFile::writeSessions() {
    std::string text;
    {
        std::lock_guard lock(sessionsMutex_);
        if (!sessionTable_) {
            return;
        }
        text = Serializer::serialize(*sessionTable_);
    }
    writeText(params().getVornSessionsFileFullName(), text, "sessions");
}

// ---- bookmarks and browser history

BookmarkTable& VornPersistenceFile::bookmarks() {
    if (!bookmarkTable_) {
        bookmarkTable_ = read<BookmarkTable>(params().getBookmarksFileFullName(), "the bookmarks");
    }
    return *bookmarkTable_;
}

std::vector<VornPersistenceFile::BookmarkRef> VornPersistenceFile::getBookmarks() {
    std::lock_guard lock(bookmarksMutex_);
    return bookmarks().getBookmarks();
}

std::vector<VornBrowsingEntry> VornPersistenceFile::getBookmarkEntries() {
    std::vector<VornBrowsingEntry> entries;
    for (const BookmarkRef& bookmark : getBookmarks()) {
        if (bookmark) {
            entries.push_back({bookmark->getId(), bookmark->getUrl(), bookmark->getDescription(), bookmark->getImage(),
                               false, bookmark->getCount()});
        }
    }
    return entries;
}

std::vector<VornBrowsingEntry> VornPersistenceFile::getHistoryEntries() {
    std::vector<VornBrowsingEntry> entries;
    for (const BookmarkRef& entry : getHistory()) {
        if (entry) {
            entries.push_back(
                {entry->getId(), entry->getUrl(), entry->getDescription(), entry->getImage(), false, entry->getCount()});
        }
    }
    return entries;
}

std::vector<VornPersistenceFile::BookmarkRef> VornPersistenceFile::getHistory() {
    std::lock_guard lock(bookmarksMutex_);
    return bookmarks().getHistory();
}

void VornPersistenceFile::addBookmark(const BookmarkRef& bookmark) {
    {
        std::lock_guard lock(bookmarksMutex_);
        bookmarks().addBookmark(bookmark);
    }
    bookmarksWriter_.markChanged();
}

void VornPersistenceFile::addBookmark(const std::optional<std::string>& url,
                                      const std::optional<std::string>& description,
                                      const std::optional<std::string>& image) {
    auto bookmark = std::make_shared<Bookmark>();
    bookmark->setUrl(url);
    bookmark->setDescription(description);
    bookmark->setImage(image);
    addBookmark(bookmark);
}

VornPersistenceFile::BookmarkRef VornPersistenceFile::findBookmark(const std::string& url) {
    std::lock_guard lock(bookmarksMutex_);
    const auto& hash = bookmarks().getBookmarkHash();
    const auto found = hash.find(url);
    return found == hash.end() ? nullptr : found->second;
}

void VornPersistenceFile::removeBookmark(const std::string& id) {
    {
        std::lock_guard lock(bookmarksMutex_);
        bookmarks().removeBookmark(id);
    }
    bookmarksWriter_.markChanged();
}

void VornPersistenceFile::addBrowserHistory(const std::optional<std::string>& url,
                                            const std::optional<std::string>& description,
                                            const std::optional<std::string>& image) {
    if (!mentionsHttp(url)) {
        return;
    }
    {
        std::lock_guard lock(bookmarksMutex_);
        BookmarkTable& table = bookmarks();
        auto& list = table.getHistory();
        auto& hash = table.getHistoryHash();
        const auto found = hash.find(*url);
        BookmarkRef entry;
        if (found != hash.end()) {
            entry = found->second;
            entry->setCount(entry->getCount() + 1);
            entry->setDescription(description);
            if (image) {
                entry->setImage(image);
            }
            list.erase(std::remove(list.begin(), list.end(), entry), list.end());
        } else {
            entry = std::make_shared<Bookmark>();
            entry->setCount(1);
            entry->setUrl(url);
            entry->setDescription(description);
            entry->setImage(image);
        }
        list.insert(list.begin(), entry);
        hash[*url] = entry;
    }
    bookmarksWriter_.markChanged();
}

void VornPersistenceFile::titleBrowserHistory(const std::optional<std::string>& url,
                                              const std::optional<std::string>& description) {
    if (!mentionsHttp(url) || !description || description->empty()) {
        return;
    }
    {
        std::lock_guard lock(bookmarksMutex_);
        const auto& hash = bookmarks().getHistoryHash();
        const auto found = hash.find(*url);
        if (found == hash.end() || found->second->getDescription() == description) {
            return;
        }
        found->second->setDescription(description);
    }
    bookmarksWriter_.markChanged();
}

void VornPersistenceFile::updateBookmark(const std::optional<std::string>& url,
                                         const std::optional<std::string>& description,
                                         const std::optional<std::string>& image) {
    if (!mentionsHttp(url) || !image || image->empty()) {
        return;
    }
    {
        std::lock_guard lock(bookmarksMutex_);
        const auto& hash = bookmarks().getBookmarkHash();
        const auto found = hash.find(*url);
        if (found == hash.end()) {
            return;
        }
        found->second->setDescription(description);
        found->second->setImage(image);
    }
    bookmarksWriter_.markChanged();
}

void VornPersistenceFile::writeBookmarks() {
    std::string text;
    {
        std::lock_guard lock(bookmarksMutex_);
        text = Serializer::serialize(bookmarks());
    }
    writeText(params().getBookmarksFileFullName(), text, "bookmarks");
}

void VornPersistenceFile::writeText(const std::optional<std::string>& name, const std::string& text,
                                    std::string_view what) {
    if (!name) {
        Log::d(TAG, "no file for the " + std::string(what));
        return;
    }
    const bool success = disc_->secureWriteTxtFile(*name, text) == 1;
    Log::d(TAG, "the " + std::string(what) + " written: success? " + (success ? "true" : "false"));
}

// ---- provider icons

std::string VornPersistenceFile::iconPathOf(const std::string& name) {
    return convertPath(CoreUtils::toFileName(name + ".png"));
}

std::optional<std::string> VornPersistenceFile::getProviderIconPath(const std::string& spId) {
    const auto provider = getProviderTable()->getBy("spid", spId);
    if (!provider || !provider->getName()) {
        return std::nullopt;
    }
    return iconPathOf(*provider->getName());
}

std::string VornPersistenceFile::convertPath(const std::string& escapedName) { return iconFolder_ + escapedName; }

OptBytes VornPersistenceFile::getProviderImage(const std::string& spId) {
    const auto path = getProviderIconPath(spId);
    return path ? disc_->readFile(*path) : std::nullopt;
}

void VornPersistenceFile::setProviderImage(const std::string& spId, const Bytes& image) {
    if (const auto path = getProviderIconPath(spId)) {
        disc_->writeFile(*path, image);
    }
}

// ---- wipe

// The wipe ends a reset of the whole container: every table goes, not only the
// providers and the history, since bookmarks, browser history, saved tabs,
// services and icons would keep traces of the identities just erased.
void VornPersistenceFile::wipeData() {
    const auto providers = getProviderTable();
    const auto services = getServicesTable();
    const auto history = getHistoryTable();
    {
        std::lock_guard lock(providers->mutex());
        for (const ProviderRef& record : providers->getAll()) {
            if (record->getName()) {
                disc_->deleteFile(iconPathOf(*record->getName()));
            }
        }
        providers->clear();
    }
    services->clear();
    history->clear();
    {
        std::lock_guard lock(bookmarksMutex_);
        bookmarkTable_ = std::make_shared<BookmarkTable>();
    }
    bookmarksWriter_.markChanged();
    {
        std::lock_guard lock(sessionsMutex_);
        sessionTable_ = std::make_shared<SessionTable>();
    }
    sessionsWriter_.markChanged();
    flush();
}

}  // namespace vorn
