#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/errors/IOException.h"

namespace vorn {

// The application's private store of named entries. A name is an opaque key
// (it may hold "/"); the empty name is refused with IllegalArgumentException.
// Every write replaces the whole entry in one step: a reader, and a process
// that starts after a crash, sees the old content or the new, never a part.
class Storage {
public:
    virtual ~Storage() = default;

    // The entry's whole content; IOException when it is missing or unreadable.
    virtual Bytes read(std::string_view name) = 0;
    // IOException when the entry could not be replaced; the old content stays.
    virtual void write(std::string_view name, std::span<const std::uint8_t> data) = 0;
    // The same with the content given as parts, one after another, so that
    // a large entry needs no copy of itself.
    virtual void write(std::string_view name, std::span<const std::string_view> parts) = 0;
    // Whether the entry's content is exactly these parts one after another,
    // read piece by piece. IOException as read.
    virtual bool holds(std::string_view name, std::span<const std::string_view> parts) = 0;
    // IOException when the store cannot tell.
    virtual bool exists(std::string_view name) = 0;
    // A missing entry is no error; IOException when it could not be removed.
    virtual void remove(std::string_view name) = 0;
    // Drops what interrupted writes left behind, unread; a write under way
    // in another program is left alone.
    virtual void removeLeftovers() {}
    // The first `limit` bytes of the entry (all of a shorter one); IOException
    // as read.
    virtual Bytes readStart(std::string_view name, std::size_t limit) = 0;
    // What tells the entry's present content from any other: it changes with
    // every write that replaces the entry; none while the entry is missing.
    // IOException when the store cannot tell.
    virtual std::optional<std::string> revision(std::string_view name) = 0;

    // Held while its taker keeps every other taker of the name off; released
    // when it goes, and by the system when the process ends however it ends.
    class Lock {
    public:
        virtual ~Lock() = default;
    };
    // What is wrong with a lock name that cannot serve as a lock.
    enum class LockFault : std::uint8_t {
        Folder,      // a directory stands there
        Link,        // a symbolic link stands there
        NotPlain,    // no plain file of this user (a pipe, a device, another's, more names than one)
        ReadOnly,    // its owner may not write it
        CannotMake,  // the folder cannot hold it
        CannotLock,  // the system does not lock it
    };
    // The IOException of a lock that cannot be made, with the lock file and its fault.
    class LockError : public IOException {
    public:
        LockError(LockFault fault, std::string path, const std::string& detail)
            : IOException(detail), fault_(fault), path_(std::move(path)) {}
        LockFault fault() const noexcept { return fault_; }
        const std::string& path() const noexcept { return path_; }

    private:
        LockFault fault_;
        std::string path_;
    };
    // The named lock, at once or not at all: none while another holder has
    // it, in another program or in this one. LockError when the lock
    // cannot be made at all, or its name holds something no lock can be.
    virtual std::unique_ptr<Lock> tryLock(std::string_view name) = 0;

    // The installed store; an in-memory one when nothing is installed.
    static std::shared_ptr<Storage> get();
    static Installed<Storage> ref;

protected:
    static void checkName(std::string_view name);
};

}  // namespace vorn
