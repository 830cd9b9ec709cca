#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/text/CharArray.h"
#include "foundation/log/Log.h"
#include "foundation/records/Mapable.h"
#include "foundation/records/Mapped.h"
#include "foundation/records/MappedNull.h"
#include "foundation/records/MappedPrimitive.h"
#include "foundation/records/MappedSequence.h"
#include "foundation/records/TypeName.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

class KSONWriter;

// An object node: named entries, one per key, in the order of first insertion
// (the order of the members in the stored text).
class MappedObject : public Mapped {
public:
    // Member names and the list live where the node does (the tree's arena,
    // or the heap).
    using Entry = std::pair<std::pmr::string, std::shared_ptr<Mapped>>;

    MappedObject();
    // Empty, then filled by the record's map.
    explicit MappedObject(const Mapable& record);
    ~MappedObject() override;

    std::string toString() const override;
    bool isObject() const override { return true; }
    MappedObject& asObject() override { return *this; }
    const MappedObject& asObject() const override { return *this; }

    // Stores createMapped(value) under the key without the characters up to
    // code 32 at both ends. A key already there keeps its place and gets the
    // new node. Lookups use the key as passed.
    void add(std::string_view key, MapValue value);
    // The same for a node in hand (a null pointer stores a null node), with
    // no value to convert: what the parser builds trees with.
    void addNode(std::string_view key, std::shared_ptr<Mapped> node);

    // The node under the key; "Key is not present! " + key when there is none.
    const std::shared_ptr<Mapped>& getFromMap(std::string_view key) const;
    bool containsKey(std::string_view key) const;

    // Typed getters: a missing key fails ("Key is not present! " + key) unless
    // a default is given; a null node gives absent (false for getBoolean); a
    // node of another kind fails with "Bad object type!".
    std::optional<std::string> getString(std::string_view key) const;
    std::optional<std::string> getString(std::string_view key, const std::optional<std::string>& def) const;
    std::optional<std::int32_t> getInt(std::string_view key) const;
    std::optional<std::int32_t> getInt(std::string_view key, std::optional<std::int32_t> def) const;
    std::optional<std::int64_t> getLong(std::string_view key) const;
    std::optional<std::int64_t> getLong(std::string_view key, std::optional<std::int64_t> def) const;
    bool getBoolean(std::string_view key) const;
    bool getBoolean(std::string_view key, bool def) const;
    std::optional<CharArray> getCharArray(std::string_view key) const;
    std::optional<CharArray> getCharArray(std::string_view key, const std::optional<CharArray>& def) const;
    OptBytes getByteArray(std::string_view key) const;
    OptBytes getByteArray(std::string_view key, const OptBytes& def) const;

    // A record of type T read from the object node under the key.
    template <class T>
    std::optional<T> getObject(std::string_view key) const;
    template <class T>
    std::optional<T> getObject(std::string_view key, std::optional<T> def) const;
    // A new list, one item per element of the sequence under the key.
    template <class T>
    std::optional<std::vector<std::optional<T>>> getList(std::string_view key) const;
    template <class T>
    std::optional<std::vector<std::optional<T>>> getList(std::string_view key,
                                                         std::optional<std::vector<std::optional<T>>> def) const;

    // This node read back as a new record of type T (default-constructed, then
    // unmap). A type that is no record fails with "Unable to create object: " + name.
    template <class T>
    T get() const;

    // The ordered entries, for the KSON writer.
    const std::pmr::vector<Entry>& getMap() const noexcept {
        return writer_ == nullptr ? members_->entries : writingModeMap();
    }
    // Takes over the entries of another object node; the two share them after.
    void insert(const MappedObject& other);

protected:
    void releaseChildren(std::vector<std::shared_ptr<Mapped>>& out) noexcept override;

private:
    friend class KSONWriter;
    friend class Parser;
    // The members the parser read, in their order, into an empty object: as
    // addNode one by one (a name again keeps its first place and takes the
    // last node), with the index made once for all.
    void adoptMembers(std::pair<std::string_view, std::shared_ptr<Mapped>>* members, std::size_t count);
    // Writing mode: what a record adds goes straight out as KSON text; the
    // node holds nothing, and any other use makes the writer give up.
    MappedObject(KSONWriter& writer, std::size_t frame) noexcept;
    void writingModeOnly() const;
    const std::pmr::vector<Entry>& writingModeMap() const noexcept;

    // Records are read back in the order they were written: a small object
    // is searched in order from where the last key was found. Past
    // INDEXED_FROM members a hash index (open addressing over the entries'
    // positions, at most half full) keeps every lookup and every new member
    // cheap, however many members a text holds.
    static constexpr std::size_t INDEXED_FROM = 8;
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);
    struct Members {
        explicit Members(std::pmr::memory_resource* resource) : entries(resource), slots(resource) {}
        std::pmr::vector<Entry> entries;
        std::pmr::vector<std::uint32_t> slots;  // entry position + 1; 0 is a free slot
        std::size_t hint = 0;              // where the last search in order found its key
    };

    std::size_t position(std::string_view key) const;
    // The entry's position or NOT_FOUND; an indexed search leaves the key's hash in *hash.
    static std::size_t locate(Members& m, std::string_view key, std::size_t* hash);
    void put(std::string_view name, std::shared_ptr<Mapped> node);
    static void index(Members& m, std::size_t slotCount);
    const Mapped* find(std::string_view key) const;
    const Mapped& lookup(std::string_view key) const;
    const MappedPrimitive* primitiveOrNull(std::string_view key) const;  // null for a null node
    static const MappedPrimitive* primitiveOrNull(const Mapped& node);
    // The node under the key, or null when the key is missing: one search for a read with a default.
    const Mapped* nodeOrNull(std::string_view key) const;
    [[noreturn]] static void unableToCreate(const std::string& typeName);

    std::shared_ptr<Members> members_;
    KSONWriter* writer_ = nullptr;
    std::size_t writerFrame_ = 0;
};

// ---- typed reads of the tree

template <class T>
T MappedObject::get() const {
    if constexpr (std::is_base_of_v<Mapable, T> && std::is_default_constructible_v<T>) {
        std::optional<T> record;
        try {
            record.emplace();
        } catch (const std::exception& error) {
            Log::d("MappedObject", error.what());
            unableToCreate(TypeName::of<T>());
        }
        record->unmap(*this);
        return std::move(*record);
    } else {
        unableToCreate(TypeName::of<T>());
    }
}

template <class T>
std::optional<T> Mapped::get() const {
    if (isNull()) {
        return std::nullopt;
    }
    if (isObject()) {
        if constexpr (std::is_base_of_v<Mapable, T> && std::is_default_constructible_v<T>) {
            return asObject().template get<T>();
        } else {
            (void)asObject().template get<T>();  // fails: the type is no record
            return std::nullopt;
        }
    }
    if (isPrimitive()) {
        return asPrimitive().template get<T>();
    }
    throw RuntimeException(std::string("Unsupported operation - maybe sequence inside sequence."));
}

template <class T>
T Mapped::unmapFrom(const MappedObject& node) {
    return node.template get<T>();
}

template <class T>
std::vector<std::optional<T>>& MappedSequence::getCollection(std::vector<std::optional<T>>& collection) const {
    for (const auto& element : elements_) {
        collection.push_back(element->template get<T>());
    }
    return collection;
}

template <class T>
std::vector<std::optional<T>> MappedSequence::getList() const {
    std::vector<std::optional<T>> list;
    list.reserve(elements_.size());
    getCollection(list);
    return list;
}

template <class T>
std::optional<T> MappedObject::getObject(std::string_view key) const {
    const Mapped& node = lookup(key);
    if (node.isNull()) {
        return std::nullopt;
    }
    if (!node.isObject()) {
        throw RuntimeException(std::string("Bad object type!"));
    }
    return node.template get<T>();
}

template <class T>
std::optional<T> MappedObject::getObject(std::string_view key, std::optional<T> def) const {
    return containsKey(key) ? getObject<T>(key) : std::move(def);
}

template <class T>
std::optional<std::vector<std::optional<T>>> MappedObject::getList(std::string_view key) const {
    const Mapped& node = lookup(key);
    if (node.isNull()) {
        return std::nullopt;
    }
    if (!node.isSequence()) {
        throw RuntimeException(std::string("Bad object type!"));
    }
    return node.asSequence().template getList<T>();
}

template <class T>
std::optional<std::vector<std::optional<T>>> MappedObject::getList(
    std::string_view key, std::optional<std::vector<std::optional<T>>> def) const {
    return containsKey(key) ? getList<T>(key) : std::move(def);
}

}  // namespace vorn
