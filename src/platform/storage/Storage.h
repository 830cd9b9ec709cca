#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"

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
    // IOException when the store cannot tell.
    virtual bool exists(std::string_view name) = 0;
    // A missing entry is no error; IOException when it could not be removed.
    virtual void remove(std::string_view name) = 0;
    // Drops what interrupted writes left behind, unread.
    virtual void removeLeftovers() {}

    // The installed store; an in-memory one when nothing is installed.
    static std::shared_ptr<Storage> get();
    static Installed<Storage> ref;

protected:
    static void checkName(std::string_view name);
};

}  // namespace vorn
