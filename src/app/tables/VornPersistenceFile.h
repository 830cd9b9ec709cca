#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/Bookmark.h"
#include "app/tables/BookmarkTable.h"
#include "app/tables/HistoryTable.h"
#include "app/records/ProviderHistoryVO.h"
#include "app/tables/ProviderTable.h"
#include "app/records/ProviderVO.h"
#include "app/tables/ServiceTable.h"
#include "app/records/ServiceVO.h"
#include "app/tables/SessionTable.h"
#include "app/records/SessionVO.h"
#include "app/tables/TableWriter.h"
#include "env/VornLocalTablesPort.h"
#include "env/VornStoreDisc.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The one door to the local tables: providers, services, the provider
// history, the bookmarks with the browser history, and the saved tabs, each
// in its own file, plus one icon file per provider. Construction reads all
// but the sessions, which are read when first asked for.
//
// Every table is written by a writer thread of its own after each change
// (the bookmarks and sessions too, so a page load never writes on the
// calling thread); stop() writes what is pending. Lists are handed out as
// new lists of the shared records. A record that sits in a table is shared
// with its writer: change a copy and hand that in (insertOrUpdate…), rather
// than changing the record in place.
//
// A table file that cannot be read is logged, kept aside as "<name>.bad"
// (the latest one) and the table starts empty: start-up never fails on one.
class VornPersistenceFile : public VornLocalTablesPort {
public:
    using ProviderRef = std::shared_ptr<ProviderVO>;
    using ServiceRef = std::shared_ptr<ServiceVO>;
    using BookmarkRef = std::shared_ptr<Bookmark>;
    using SessionRef = std::shared_ptr<SessionVO>;

    // Icons are kept under `iconFolder` + the escaped name. The tables are
    // read here, before a subclass's operations are in force.
    explicit VornPersistenceFile(std::shared_ptr<VornStoreDisc> disc, std::string iconFolder = std::string());
    ~VornPersistenceFile() override;
    VornPersistenceFile(const VornPersistenceFile&) = delete;
    VornPersistenceFile& operator=(const VornPersistenceFile&) = delete;

    // Reads the bookmarks, providers, services and history (in this order).
    virtual void load();
    // Returns once every change made before is written.
    void flush();
    // flush(), then the writer threads end (a later change starts them again).
    void stop();
    // The providers, services and history whose files another program
    // replaced since a table last read or wrote them are read again.
    void rereadChangedFiles() override;
    void writePending() override { flush(); }

    // ---- providers (the provider identifier is the record's name)
    std::shared_ptr<VornProviderRecord> getProviderBySpId(const std::string& spId) override;
    std::shared_ptr<VornProviderRecord> newProvider() override;
    // A record of another kind is stored as a copy.
    void insertOrUpdateProvider(const std::shared_ptr<VornProviderRecord>& provider) override;
    // Deletes the provider's icon file, its history, then its record; each
    // table is written even when the identifier is unknown.
    void deleteProviderBySpId(const std::string& spId) override;
    virtual std::vector<ProviderRef> getProviders();
    virtual void loadProviders();
    virtual std::shared_ptr<ProviderTable> getProviderTable();
    void swapProviders(const std::string& source, const std::string& target) override;
    // Each provider is replaced by a copy with the level, and the table written.
    void updateSecurityLevel(std::int32_t level) override;

    // ---- services
    std::shared_ptr<VornServiceRecord> getServiceBySpId(const std::string& spId) override;
    std::shared_ptr<VornServiceRecord> newService() override;
    // Removes the service record only: a provider of the same name keeps its
    // icon and history.
    void deleteServiceBySpId(const std::string& spId) override;
    // A record of another kind is stored as a copy.
    void insertOrUpdateService(const std::shared_ptr<VornServiceRecord>& service) override;
    std::vector<std::shared_ptr<VornServiceRecord>> getServices() override;
    virtual void loadServices();
    virtual std::shared_ptr<ServiceTable> getServicesTable();

    // ---- provider history
    virtual void insertOrUpdate(const std::shared_ptr<ProviderHistoryVO>& record);
    // Built into a record; an entry without id is refused (and logged).
    void insertOrUpdate(const VornProviderHistoryEntry& entry) override;
    // The last id as a decimal number; when it is none -1, when it is no
    // number the largest numeric record id (or -1).
    std::int32_t getProviderHistoryLastId() override;
    virtual void removeHistory(const std::string& spId);
    virtual void loadHistory();
    virtual std::shared_ptr<HistoryTable> getHistoryTable();

    // ---- tab sessions
    virtual void storeTabSessions(std::vector<SessionRef> sessions);
    virtual void restoreTabSessions();
    virtual std::vector<SessionRef> getSessions();
    // The same, as the screens hand them over and read them.
    void storeSessionEntries(const std::vector<VornBrowsingEntry>& sessions) override;
    std::vector<VornBrowsingEntry> getSessionEntries() override;

    // ---- bookmarks and browser history
    virtual std::vector<BookmarkRef> getBookmarks();
    // Most recent visit first.
    virtual std::vector<BookmarkRef> getHistory();
    // A toggle: adding a URL already bookmarked removes that bookmark.
    virtual void addBookmark(const BookmarkRef& bookmark);
    // The same for a new bookmark of these three values.
    void addBookmark(const std::optional<std::string>& url, const std::optional<std::string>& description,
                     const std::optional<std::string>& image) override;
    virtual BookmarkRef findBookmark(const std::string& url);
    void removeBookmark(const std::string& id) override;
    // Records a visit of a URL that contains "http": a repeat visit counts
    // up, takes the new description (and the image, when one is given) and
    // moves to the front.
    void addBrowserHistory(const std::optional<std::string>& url, const std::optional<std::string>& description,
                           const std::optional<std::string>& image) override;
    // A title arriving for a recorded URL becomes its description; an empty
    // one changes nothing.
    void titleBrowserHistory(const std::optional<std::string>& url,
                             const std::optional<std::string>& description) override;
    // Refreshes the description and image of the bookmark for a visited URL;
    // nothing without an image.
    void updateBookmark(const std::optional<std::string>& url, const std::optional<std::string>& description,
                        const std::optional<std::string>& image) override;
    std::vector<VornBrowsingEntry> getBookmarkEntries() override;
    std::vector<VornBrowsingEntry> getHistoryEntries() override;

    // ---- provider icons
    // The storage name of the provider's icon: its name plus ".png", escaped
    // (UTF-16 units below 32 or above 126, "/", ".", "\" and "_" as "_" and
    // hex digits), then placed by convertPath; none for an unknown provider.
    virtual std::optional<std::string> getProviderIconPath(const std::string& spId);
    // Where an escaped icon name lives: in the icon folder.
    virtual std::string convertPath(const std::string& escapedName);
    virtual OptBytes getProviderImage(const std::string& spId);
    virtual void setProviderImage(const std::string& spId, const Bytes& image);

    // Empties all five tables and removes the providers' icon files, each
    // under its table's lock; the files are written when it returns.
    void wipeData() override;

protected:
    const std::shared_ptr<VornStoreDisc>& disc() const { return disc_; }

private:
    // A table read from its file, or a new one when there is none or it
    // cannot be read (then set aside).
    template <class T>
    std::shared_ptr<T> read(const std::optional<std::string>& name, std::string_view what);
    void setAside(const std::string& name);
    // The table read again when its file's revision is not the one it noted;
    // whether it was.
    template <class T>
    bool rereadIfChanged(T& table, std::string_view what);
    // The table, read first when none is held.
    template <class T>
    std::shared_ptr<T> loaded(std::shared_ptr<T>& table, void (VornPersistenceFile::*load)());
    // The three self-writing tables as loaded now (none for one not read yet).
    struct LoadedTables {
        std::shared_ptr<ProviderTable> providers;
        std::shared_ptr<ServiceTable> services;
        std::shared_ptr<HistoryTable> history;
    };
    LoadedTables loadedTables();
    // The action on each of the three self-writing tables that is loaded.
    template <class F>
    void eachTable(F&& action);
    std::string iconPathOf(const std::string& name);
    const VornBuildParams& params() const { return *disc_->getVornParams(); }
    void migrateIcons(ProviderTable& table);
    BookmarkTable& bookmarks();  // loads when needed; the bookmark lock is held
    void writeBookmarks();
    void writeSessions();
    void writeText(const std::optional<std::string>& name, const std::string& text, std::string_view what);

    std::shared_ptr<VornStoreDisc> disc_;
    std::string iconFolder_;
    std::recursive_mutex tablesMutex_;  // the three table references
    std::shared_ptr<ProviderTable> providerTable_;
    std::shared_ptr<ServiceTable> servicesTable_;
    std::shared_ptr<HistoryTable> historyTable_;
    std::recursive_mutex bookmarksMutex_;
    std::shared_ptr<BookmarkTable> bookmarkTable_;
    std::recursive_mutex sessionsMutex_;
    std::shared_ptr<SessionTable> sessionTable_;
    TableWriter bookmarksWriter_;
    TableWriter sessionsWriter_;
};

}  // namespace vorn
