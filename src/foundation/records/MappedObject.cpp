#include "foundation/records/MappedObject.h"

#include <algorithm>
#include <functional>

#include <openssl/crypto.h>

#include "foundation/records/KSONWriter.h"
#include "foundation/records/MappedArena.h"

namespace vorn {

namespace {

std::string_view trimmed(std::string_view key) {
    std::size_t begin = 0;
    std::size_t end = key.size();
    while (begin < end && static_cast<unsigned char>(key[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(key[end - 1]) <= 32) {
        --end;
    }
    return key.substr(begin, end - begin);
}

[[noreturn]] void badObjectType() { throw RuntimeException(std::string("Bad object type!")); }

}  // namespace

MappedObject::MappedObject() : Mapped(true), members_(MappedArena::make<Members>(MappedArena::resource())) {}

MappedObject::MappedObject(const Mapable& record) : MappedObject() { record.map(*this); }

MappedObject::MappedObject(KSONWriter& writer, std::size_t frame) noexcept
    : Mapped(true), writer_(&writer), writerFrame_(frame) {}

void MappedObject::writingModeOnly() const {
    if (writer_ != nullptr) {
        writer_->giveUp();
    }
}

const std::pmr::vector<MappedObject::Entry>& MappedObject::writingModeMap() const noexcept {
    static const std::pmr::vector<Entry> none;
    writer_->markFailed();
    return none;
}

MappedObject::~MappedObject() {
    std::vector<std::shared_ptr<Mapped>> pending;
    releaseChildren(pending);
    dismantle(pending);
}

void MappedObject::releaseChildren(std::vector<std::shared_ptr<Mapped>>& out) noexcept {
    // Entries shared with another object node (insert) stay with it.
    if (!members_ || members_.use_count() != 1) {
        return;
    }
    for (auto& entry : members_->entries) {
        releaseChild(entry.second, out);
    }
}

std::string MappedObject::toString() const {
    writingModeOnly();
    std::string out = "{";
    bool first = true;
    for (const auto& [key, node] : members_->entries) {
        out += first ? "" : ", ";
        out += key;
        out += "=";
        out += node->toString();
        first = false;
    }
    return out + "}";
}

void MappedObject::add(std::string_view key, MapValue value) {
    if (writer_ != nullptr) {
        writer_->member(writerFrame_, trimmed(key), value);
        if (std::string* text = value.asMutable<std::string>(); text != nullptr && !text->empty()) {
            OPENSSL_cleanse(text->data(), text->size());
        }
        return;
    }
    std::shared_ptr<Mapped> node = Mapped::createMapped(std::move(value));  // a failure adds nothing
    put(trimmed(key), std::move(node));
}

void MappedObject::addNode(std::string_view key, std::shared_ptr<Mapped> node) {
    writingModeOnly();
    if (!node) {
        node = MappedNull::shared();
    }
    put(trimmed(key), std::move(node));
}

std::size_t MappedObject::position(std::string_view key) const {
    writingModeOnly();
    return locate(*members_, key, nullptr);
}

std::size_t MappedObject::locate(Members& m, std::string_view key, std::size_t* hash) {
    const std::size_t count = m.entries.size();
    if (count == 0) {
        return NOT_FOUND;
    }
    // Readers ask in member order: the key found last, then the one after it.
    const std::size_t last = m.hint < count ? m.hint : 0;
    if (m.entries[last].first == key) {
        return last;
    }
    const std::size_t next = last + 1 == count ? 0 : last + 1;
    if (m.entries[next].first == key) {
        m.hint = next;
        return next;
    }
    if (!m.slots.empty()) {
        const std::size_t h = std::hash<std::string_view>{}(key);
        if (hash != nullptr) {
            *hash = h;
        }
        const std::size_t mask = m.slots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = m.slots[i];
            if (slot == 0) {
                return NOT_FOUND;
            }
            if (m.entries[slot - 1].first == key) {
                m.hint = slot - 1;
                return slot - 1;
            }
        }
    }
    std::size_t at = next;
    for (std::size_t i = 2; i < count; ++i) {
        if (++at == count) {
            at = 0;
        }
        if (m.entries[at].first == key) {
            m.hint = at;
            return at;
        }
    }
    return NOT_FOUND;
}

void MappedObject::put(std::string_view name, std::shared_ptr<Mapped> node) {
    Members& m = *members_;
    std::size_t hash = 0;
    const std::size_t at = locate(m, name, &hash);
    if (at != NOT_FOUND) {
        m.entries[at].second = std::move(node);
        return;
    }
    if (m.entries.capacity() == 0) {
        m.entries.reserve(8);  // records have several members: fewer steps of growth
    }
    m.entries.emplace_back(name, std::move(node));
    const std::size_t count = m.entries.size();
    try {
        if (count * 2 > m.slots.size() && count > INDEXED_FROM) {
            index(m, std::max<std::size_t>(64, m.slots.size() * 2));
        } else if (!m.slots.empty()) {
            // An indexed object computed the new key's hash while looking for it.
            const std::size_t mask = m.slots.size() - 1;
            std::size_t i = hash & mask;
            while (m.slots[i] != 0) {
                i = (i + 1) & mask;
            }
            m.slots[i] = static_cast<std::uint32_t>(count);
        }
    } catch (...) {
        // Without an index the entries are searched in order.
        m.slots.clear();
        m.entries.pop_back();
        throw;
    }
}

void MappedObject::index(Members& m, std::size_t slotCount) {
    std::pmr::vector<std::uint32_t> slots(slotCount, 0, m.slots.get_allocator());
    const std::size_t mask = slotCount - 1;
    for (std::size_t at = 0; at < m.entries.size(); ++at) {
        std::size_t i = std::hash<std::string_view>{}(m.entries[at].first) & mask;
        while (slots[i] != 0) {
            i = (i + 1) & mask;
        }
        slots[i] = static_cast<std::uint32_t>(at + 1);
    }
    m.slots.swap(slots);
}

const Mapped* MappedObject::find(std::string_view key) const {
    const std::size_t at = position(key);
    return at == NOT_FOUND ? nullptr : members_->entries[at].second.get();
}

bool MappedObject::containsKey(std::string_view key) const { return find(key) != nullptr; }

const std::shared_ptr<Mapped>& MappedObject::getFromMap(std::string_view key) const {
    const std::size_t at = position(key);
    if (at == NOT_FOUND) {
        throw RuntimeException("Key is not present! " + std::string(key));
    }
    return members_->entries[at].second;
}

const Mapped& MappedObject::lookup(std::string_view key) const { return *getFromMap(key); }

const MappedPrimitive* MappedObject::primitiveOrNull(const Mapped& node) {
    if (node.isNull()) {
        return nullptr;
    }
    if (!node.isPrimitive()) {
        badObjectType();
    }
    return &node.asPrimitive();
}

const MappedPrimitive* MappedObject::primitiveOrNull(std::string_view key) const { return primitiveOrNull(lookup(key)); }

const Mapped* MappedObject::nodeOrNull(std::string_view key) const { return find(key); }

namespace {

std::optional<std::string> textOf(const MappedPrimitive* p) {
    const auto text = p ? p->getString() : std::nullopt;
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

}  // namespace

std::optional<std::string> MappedObject::getString(std::string_view key) const { return textOf(primitiveOrNull(key)); }

std::optional<std::string> MappedObject::getString(std::string_view key, const std::optional<std::string>& def) const {
    const Mapped* node = nodeOrNull(key);
    return node ? textOf(primitiveOrNull(*node)) : def;
}

std::optional<std::int32_t> MappedObject::getInt(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? std::optional<std::int32_t>(p->getInt()) : std::nullopt;
}

std::optional<std::int32_t> MappedObject::getInt(std::string_view key, std::optional<std::int32_t> def) const {
    const Mapped* node = nodeOrNull(key);
    if (node == nullptr) {
        return def;
    }
    const MappedPrimitive* p = primitiveOrNull(*node);
    return p ? std::optional<std::int32_t>(p->getInt()) : std::nullopt;
}

std::optional<std::int64_t> MappedObject::getLong(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? std::optional<std::int64_t>(p->getLong()) : std::nullopt;
}

std::optional<std::int64_t> MappedObject::getLong(std::string_view key, std::optional<std::int64_t> def) const {
    const Mapped* node = nodeOrNull(key);
    if (node == nullptr) {
        return def;
    }
    const MappedPrimitive* p = primitiveOrNull(*node);
    return p ? std::optional<std::int64_t>(p->getLong()) : std::nullopt;
}

bool MappedObject::getBoolean(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? p->getBoolean() : false;
}

bool MappedObject::getBoolean(std::string_view key, bool def) const {
    const Mapped* node = nodeOrNull(key);
    if (node == nullptr) {
        return def;
    }
    const MappedPrimitive* p = primitiveOrNull(*node);
    return p ? p->getBoolean() : false;
}

std::optional<CharArray> MappedObject::getCharArray(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? p->getCharArray() : std::nullopt;
}

std::optional<CharArray> MappedObject::getCharArray(std::string_view key, const std::optional<CharArray>& def) const {
    const Mapped* node = nodeOrNull(key);
    if (node == nullptr) {
        return def;
    }
    const MappedPrimitive* p = primitiveOrNull(*node);
    return p ? p->getCharArray() : std::nullopt;
}

OptBytes MappedObject::getByteArray(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? p->getByteArray() : std::nullopt;
}

OptBytes MappedObject::getByteArray(std::string_view key, const OptBytes& def) const {
    const Mapped* node = nodeOrNull(key);
    if (node == nullptr) {
        return def;
    }
    const MappedPrimitive* p = primitiveOrNull(*node);
    return p ? p->getByteArray() : std::nullopt;
}

void MappedObject::adoptMembers(std::pair<std::string_view, std::shared_ptr<Mapped>>* members, std::size_t count) {
    writingModeOnly();
    Members& m = *members_;
    if (!m.entries.empty() || count <= INDEXED_FROM) {
        m.entries.reserve(m.entries.size() + count);
        for (std::size_t i = 0; i < count; ++i) {
            addNode(members[i].first, std::move(members[i].second));
        }
        return;
    }
    std::size_t slotCount = 64;
    while (slotCount < count * 2) {
        slotCount *= 2;
    }
    m.entries.reserve(count);
    std::pmr::vector<std::uint32_t> slots(slotCount, 0, m.slots.get_allocator());
    const std::size_t mask = slotCount - 1;
    for (std::size_t n = 0; n < count; ++n) {
        const std::string_view name = trimmed(members[n].first);
        std::shared_ptr<Mapped> node = std::move(members[n].second);
        if (!node) {
            node = MappedNull::shared();
        }
        std::size_t i = std::hash<std::string_view>{}(name) & mask;
        while (slots[i] != 0 && m.entries[slots[i] - 1].first != name) {
            i = (i + 1) & mask;
        }
        if (slots[i] != 0) {
            m.entries[slots[i] - 1].second = std::move(node);
        } else {
            m.entries.emplace_back(name, std::move(node));
            slots[i] = static_cast<std::uint32_t>(m.entries.size());
        }
    }
    m.slots.swap(slots);
}

void MappedObject::insert(const MappedObject& other) {
    writingModeOnly();
    other.writingModeOnly();
    members_ = other.members_;
}

void MappedObject::unableToCreate(const std::string& typeName) {
    throw RuntimeException("Unable to create object: " + typeName);
}

}  // namespace vorn
