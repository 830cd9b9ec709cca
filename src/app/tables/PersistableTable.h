#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/tables/Table.h"
#include "app/tables/TableWriter.h"
#include "core/ports/VornCoreSystemIO.h"
#include "env/VornStoreDisc.h"
#include "foundation/log/Log.h"
#include "foundation/records/Mapable.h"
#include "foundation/util/Observable.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

// A table that writes itself to its own file after each change: the change
// marks the table and wakes its writer (TableWriter), which turns the whole
// table into KSON under the table's lock and writes it with the disc's
// verified write. Changing operations hold the lock for their whole run,
// the observer calls included (so an observer never waits for flush()).
//
// The writer calls the table's map(), so a concrete table stops the writer
// in its own destructor (stopWriting()) before its members go.
template <class R>
class PersistableTable : public Observable, public Table<R>, public Mapable {
public:
    using typename Table<R>::Ref;
    using typename Table<R>::List;
    using typename Table<R>::Value;

    PersistableTable() : changeTimestamp_(now()), writer_([this] { writeSnapshot(); }) {}

    Ref update(const Ref& record) override {
        std::lock_guard lock(mutex_);
        if (!record) {
            Log::d("PersistableTable", "no record to update");
            return nullptr;
        }
        Ref result = updateAbs(record);
        setChange();
        return result;
    }

    // Each record is added or replaces one, so any record is a change; an
    // empty collection writes nothing.
    bool update(const List& records) override {
        std::lock_guard lock(mutex_);
        bool changed = false;
        for (const Ref& record : records) {
            if (record) {
                (void)updateAbs(record);
                changed = true;
            }
        }
        if (changed) {
            setChange();
        }
        return changed;
    }

    std::optional<List> deleteBy(std::string_view key, const Value& value) override {
        std::lock_guard lock(mutex_);
        auto result = deleteByAbs(key, value);
        setChange();
        return result;
    }

    void setDisc(std::shared_ptr<VornStoreDisc> disc) {
        std::lock_guard lock(mutex_);
        disc_ = std::move(disc);
    }

    using Observable::addObserver;
    // Registers the observer; with `notifyNow` it is also told at once.
    void addObserver(const std::shared_ptr<Observer>& observer, bool notifyNow) {
        Observable::addObserver(observer);
        if (notifyNow) {
            observer->update(*this, std::any());
        }
    }

    // Marks the table changed now: time stamp, observers, a write.
    virtual void setChange() {
        std::lock_guard lock(mutex_);
        changeTimestamp_ = now();
        setChanged();
        notifyObservers();
        persist();
    }

    std::int64_t getChangeTimestamp() {
        std::lock_guard lock(mutex_);
        return changeTimestamp_;
    }

    // The file, or none while the table has none.
    virtual std::optional<std::string> getFileName() = 0;

    // The table's lock: every change, every read and the writer's snapshot
    // take it.
    std::recursive_mutex& mutex() { return mutex_; }

    // The table as its file holds it now (another program wrote it): emptied
    // and read from the tree, without a write of its own; observers are told.
    void reread(const MappedObject& source) {
        std::lock_guard lock(mutex_);
        resetContent();
        unmap(source);
        changeTimestamp_ = now();
        setChanged();
        notifyObservers();
    }

    // The file's revision (VornStoreDisc::revision) when the table last read
    // or wrote it; whether `revision` is that one.
    void noteRevision(std::optional<std::string> revision) {
        std::lock_guard lock(mutex_);
        revision_ = std::move(revision);
        revisionKnown_ = true;
    }
    bool hasRevision(const std::optional<std::string>& revision) {
        std::lock_guard lock(mutex_);
        return revisionKnown_ && revision_ == revision;
    }

    // Returns once every change made before is written.
    void flush() { writer_.flush(); }
    // flush(), then the writer's thread ends (a later change starts it again).
    void stopWriting() { writer_.stop(); }
    std::int64_t writes() const { return writer_.writes(); }

protected:
    // Empties the table, without marking a change.
    virtual void resetContent() = 0;
    // Insert or replace, without marking a change.
    virtual Ref updateAbs(const Ref& record) = 0;
    // Removes what matches, without marking a change.
    virtual std::optional<List> deleteByAbs(std::string_view key, const Value& value) = 0;
    virtual bool areEqual(const Ref& previous, const Ref& record) = 0;

    virtual void persist() {
        Log::d("PersistableTable", "Table persistance starts");
        writer_.markChanged();
    }

    // True only when the disc's verified write succeeded.
    virtual bool persistString(const std::string& text) {
        std::shared_ptr<VornStoreDisc> disc;
        std::optional<std::string> name;
        {
            std::lock_guard lock(mutex_);
            disc = disc_;
            name = getFileName();
        }
        if (!disc) {
            throw NullPointerException(std::string("no storage disc for the table"));
        }
        if (!name) {
            throw NullPointerException(std::string("no file name for the table"));
        }
        return disc->secureWriteTxtFile(*name, text) == 1;
    }

    std::shared_ptr<VornStoreDisc> disc() {
        std::lock_guard lock(mutex_);
        return disc_;
    }

private:
    static std::int64_t now() { return VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis(); }

    // The writer's step: the snapshot under the lock, the write after it.
    void writeSnapshot() {
        try {
            std::string text;
            {
                std::lock_guard lock(mutex_);
                text = Serializer::serialize(*this);
            }
            const bool success = persistString(text);
            if (success) {
                noteWritten();
            }
            Log::d("PersistableTable", std::string("Table persistance ended: success? ") + (success ? "true" : "false"));
        } catch (const std::exception& error) {
            Log::e("PersistableTable", error.what(), error);
            Log::d("PersistableTable", std::string("Table persistance failed: ") + error.what());
        }
    }

    // The revision of the file this table just wrote; unknown when it cannot be told.
    void noteWritten() {
        const auto written = disc();
        const auto name = getFileName();
        try {
            noteRevision(written && name ? written->revision(*name) : std::nullopt);
        } catch (const std::exception& error) {
            Log::e("PersistableTable", error.what(), error);
            std::lock_guard lock(mutex_);
            revisionKnown_ = false;
        }
    }

    std::recursive_mutex mutex_;
    std::shared_ptr<VornStoreDisc> disc_;
    std::optional<std::string> revision_;
    bool revisionKnown_ = false;
    std::int64_t changeTimestamp_;
    TableWriter writer_;
};

}  // namespace vorn
