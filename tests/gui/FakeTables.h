/*
 * Keeps the port's rows in vectors so that GUI tests need no real tables. Inserts and deletes
 * change these vectors, while calls such as the stores and the provider swap only append a note of
 * their arguments for a test to compare. One mutex guards the methods that touch this state, so
 * program threads and the test thread can share an object. It is not recursive: a method that
 * holds it must not call another that takes it. The public vectors bypass it, so read them
 * directly only while no other thread changes them.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "env/VornLocalTablesPort.h"

namespace vorn::test {

// Local tables in memory: services (with a count of stores) and providers.
class FakeTables : public VornLocalTablesPort {
public:
    std::shared_ptr<VornProviderRecord> getProviderBySpId(const std::string& spId) override {
        std::lock_guard lock(mutex_);
        for (const auto& provider : providers) {
            if (provider->getName() == spId) {
                // The caller shares the stored record, so a setter called on it changes the row
                // here too.
                return provider;
            }
        }
        return nullptr;
    }
    std::shared_ptr<VornProviderRecord> newProvider() override { return std::make_shared<VornProviderRecord>(); }
    void insertOrUpdateProvider(const std::shared_ptr<VornProviderRecord>& provider) override {
        std::lock_guard lock(mutex_);
        // Erasing before appending keeps one row per name and moves an updated provider to the
        // end: with rows A, B, C, a new A leaves B, C, A.
        std::erase_if(providers, [&](const auto& p) { return p->getName() == provider->getName(); });
        providers.push_back(provider);
    }
    void deleteProviderBySpId(const std::string& spId) override {
        std::lock_guard lock(mutex_);
        std::erase_if(providers, [&](const auto& p) { return p->getName() == spId; });
    }
    void insertOrUpdate(const VornProviderHistoryEntry&) override {}
    std::int32_t getProviderHistoryLastId() override { return -1; }
    void wipeData() override {
        std::lock_guard lock(mutex_);
        // Only the call is noted and the rows stay; its place among the steps shows whether it
        // came before or after the sessions.
        steps.push_back("wipeData");
    }

    std::vector<std::shared_ptr<VornServiceRecord>> getServices() override {
        std::lock_guard lock(mutex_);
        // The vector is copied under the lock, so the caller can walk it while rows are added or
        // removed here; the records themselves are shared.
        return services;
    }
    std::shared_ptr<VornServiceRecord> getServiceBySpId(const std::string& name) override {
        std::lock_guard lock(mutex_);
        for (const auto& service : services) {
            if (service->getName() == name) {
                return service;
            }
        }
        return nullptr;
    }
    std::shared_ptr<VornServiceRecord> newService() override { return std::make_shared<VornServiceRecord>(); }
    void insertOrUpdateService(const std::shared_ptr<VornServiceRecord>& service) override {
        std::lock_guard lock(mutex_);
        for (auto& present : services) {
            if (present->getName() == service->getName()) {
                // A known service is replaced in place and keeps its position, unlike a provider:
                // with A, B, C, a new B stays second.
                present = service;
                return;
            }
        }
        services.push_back(service);
    }
    void deleteServiceBySpId(const std::string& name) override {
        std::lock_guard lock(mutex_);
        // Counts calls, not removed rows: an unknown name adds one as well.
        ++deletes;
        std::erase_if(services, [&](const auto& s) { return s->getName() == name; });
    }
    void storeServices(const std::optional<std::string>& syncServer) override {
        std::lock_guard lock(mutex_);
        storedFor.push_back(syncServer.value_or("<none>"));
    }

    void storeProviders(const std::optional<std::string>& syncServer) override {
        std::lock_guard lock(mutex_);
        providerStores.push_back(syncServer.value_or("<none>"));
    }
    void swapProviders(const std::string& source, const std::string& target) override {
        std::lock_guard lock(mutex_);
        // A swap of a and b is noted as "a>b"; the providers keep their order and content.
        swaps.push_back(source + ">" + target);
    }
    void updateSecurityLevel(std::int32_t level) override {
        std::lock_guard lock(mutex_);
        for (const auto& provider : providers) {
            // Set through the shared pointers, so whoever holds a provider sees the new level. The
            // level is noted below even when there are no providers.
            provider->setSecurityLevel(level);
        }
        levels.push_back(level);
    }
    std::vector<VornBrowsingEntry> getBookmarkEntries() override {
        std::lock_guard lock(mutex_);
        return bookmarks;
    }
    std::vector<VornBrowsingEntry> getHistoryEntries() override {
        std::lock_guard lock(mutex_);
        return history;
    }
    void addBookmark(const std::optional<std::string>& url, const std::optional<std::string>& description,
                     const std::optional<std::string>& image) override {
        std::lock_guard lock(mutex_);
        // One fixed url makes the write fail on demand. The throw comes before the append, so the
        // list is unchanged, and unwinding releases the lock.
        if (url && *url == "https://broken.example/") {
            throw std::runtime_error("bookmark table unwritable");
        }
        // The id is the list's size before the append: on an empty list the first bookmark gets
        // "0" and the next "1".
        bookmarks.push_back({std::to_string(bookmarks.size()), url, description, image, false});
    }
    void removeBookmark(const std::string& id) override {
        std::lock_guard lock(mutex_);
        // This id simulates a failing table; another id that matches no bookmark removes nothing
        // and raises no error.
        if (id == "broken") {
            throw std::runtime_error("bookmark table unreadable");
        }
        std::erase_if(bookmarks, [&](const auto& b) { return b.id == id; });
    }
    void addBrowserHistory(const std::optional<std::string>& url, const std::optional<std::string>& description,
                           const std::optional<std::string>& image) override {
        std::lock_guard lock(mutex_);
        history.push_back({std::nullopt, url, description, image, false});
    }
    void updateBookmark(const std::optional<std::string>& url, const std::optional<std::string>& description,
                        const std::optional<std::string>& image) override {
        std::lock_guard lock(mutex_);
        // Only noted here: the entry in bookmarks keeps its old values.
        bookmarkUpdates.push_back({std::nullopt, url, description, image, false});
    }
    void storeSessionEntries(const std::vector<VornBrowsingEntry>& entries) override {
        std::lock_guard lock(mutex_);
        // Replaces the earlier sessions as a whole, so an empty list clears them.
        sessions = entries;
        steps.push_back("sessions");
    }
    std::vector<VornBrowsingEntry> getSessionEntries() override {
        std::lock_guard lock(mutex_);
        return sessions;
    }

    std::vector<std::string> stores() const {
        std::lock_guard lock(mutex_);
        return storedFor;
    }
    // A workspace application as the main page lists it: "App " + its name.
    void addApp(const std::string& name, std::optional<std::string> url, bool visible) {
        // The record is filled before the lock is taken, since no other thread can reach it until
        // it is appended.
        auto s = std::make_shared<VornServiceRecord>();
        s->setName(name);
        s->setProviderName("App " + name);
        s->setProviderUrl(std::move(url));
        s->setVisibility(visible ? 1 : 0);
        std::lock_guard lock(mutex_);
        // Appended without a look at the names, so adding the same name twice gives two rows.
        services.push_back(s);
    }

    std::vector<std::shared_ptr<VornProviderRecord>> providers;
    std::vector<std::shared_ptr<VornServiceRecord>> services;
    int deletes = 0;
    std::vector<std::string> providerStores;
    std::vector<std::string> swaps;
    std::vector<std::int32_t> levels;
    std::vector<VornBrowsingEntry> bookmarks;
    std::vector<VornBrowsingEntry> history;
    std::vector<VornBrowsingEntry> bookmarkUpdates;
    std::vector<VornBrowsingEntry> sessions;
    std::vector<std::string> steps;  // the order of wipe's table steps

private:
    // Mutable so that the const stores() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> storedFor;
};

}  // namespace vorn::test
