#include "foundation/MappedObject.h"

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

MappedObject::MappedObject() : members_(std::make_shared<Members>()) {}

MappedObject::MappedObject(const Mapable& record) : MappedObject() { record.map(*this); }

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
    std::string out = "{";
    bool first = true;
    for (const auto& [key, node] : members_->entries) {
        out += first ? "" : ", ";
        out += key + "=" + node->toString();
        first = false;
    }
    return out + "}";
}

void MappedObject::add(std::string_view key, const MapValue& value) {
    std::shared_ptr<Mapped> node = Mapped::createMapped(value);  // a failure adds nothing
    std::string name(trimmed(key));
    const auto found = members_->index.find(name);
    if (found != members_->index.end()) {
        members_->entries[found->second].second = std::move(node);
        return;
    }
    members_->index.emplace(name, members_->entries.size());
    members_->entries.emplace_back(std::move(name), std::move(node));
}

const Mapped* MappedObject::find(std::string_view key) const {
    const auto found = members_->index.find(std::string(key));
    return found == members_->index.end() ? nullptr : members_->entries[found->second].second.get();
}

bool MappedObject::containsKey(std::string_view key) const { return find(key) != nullptr; }

const std::shared_ptr<Mapped>& MappedObject::getFromMap(std::string_view key) const {
    const auto found = members_->index.find(std::string(key));
    if (found == members_->index.end()) {
        throw RuntimeException("Key is not present! " + std::string(key));
    }
    return members_->entries[found->second].second;
}

const Mapped& MappedObject::lookup(std::string_view key) const { return *getFromMap(key); }

const MappedPrimitive* MappedObject::primitiveOrNull(std::string_view key) const {
    const Mapped& node = lookup(key);
    if (node.isNull()) {
        return nullptr;
    }
    if (!node.isPrimitive()) {
        badObjectType();
    }
    return &node.asPrimitive();
}

std::optional<std::string> MappedObject::getString(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? p->getString() : std::nullopt;
}

std::optional<std::string> MappedObject::getString(std::string_view key, std::optional<std::string> def) const {
    return containsKey(key) ? getString(key) : std::move(def);
}

std::optional<std::int32_t> MappedObject::getInt(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? std::optional<std::int32_t>(p->getInt()) : std::nullopt;
}

std::optional<std::int32_t> MappedObject::getInt(std::string_view key, std::optional<std::int32_t> def) const {
    return containsKey(key) ? getInt(key) : def;
}

std::optional<std::int64_t> MappedObject::getLong(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? std::optional<std::int64_t>(p->getLong()) : std::nullopt;
}

std::optional<std::int64_t> MappedObject::getLong(std::string_view key, std::optional<std::int64_t> def) const {
    return containsKey(key) ? getLong(key) : def;
}

bool MappedObject::getBoolean(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? p->getBoolean() : false;
}

bool MappedObject::getBoolean(std::string_view key, bool def) const {
    return containsKey(key) ? getBoolean(key) : def;
}

std::optional<CharArray> MappedObject::getCharArray(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? p->getCharArray() : std::nullopt;
}

std::optional<CharArray> MappedObject::getCharArray(std::string_view key, std::optional<CharArray> def) const {
    return containsKey(key) ? getCharArray(key) : std::move(def);
}

OptBytes MappedObject::getByteArray(std::string_view key) const {
    const MappedPrimitive* p = primitiveOrNull(key);
    return p ? p->getByteArray() : std::nullopt;
}

OptBytes MappedObject::getByteArray(std::string_view key, OptBytes def) const {
    return containsKey(key) ? getByteArray(key) : std::move(def);
}

void MappedObject::insert(const MappedObject& other) { members_ = other.members_; }

void MappedObject::unableToCreate(const std::string& typeName) {
    throw RuntimeException("Unable to create object: " + typeName);
}

}  // namespace vorn
