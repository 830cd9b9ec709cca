#include "protocol/messages/soap/SOAPElement.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <tuple>
#include <utility>

#include "protocol/messages/soap/Base64.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {

namespace {

constexpr std::size_t kAttributeBuckets = 11;
// Up to this many attributes a scan is cheaper than an index.
constexpr std::size_t kScannedAttributes = 8;

// A multiply-mix hash of the name under a key drawn once per process: names
// a peer sends cannot be chosen to collide in the attribute index, since the
// peer never learns the key.
__extension__ typedef unsigned __int128 Wide;

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    const Wide r = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

const std::array<std::uint64_t, 2>& hashKey() {
    static const std::array<std::uint64_t, 2> key = [] {
        std::random_device device;
        std::array<std::uint64_t, 2> k{};
        for (auto& part : k) {
            part = (std::uint64_t{device()} << 32) ^ device() ^ 0x8bb84b93962eacc9ULL;
        }
        return k;
    }();
    return key;
}

std::uint64_t load8(const unsigned char* p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint64_t load4(const unsigned char* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// Names of more than 16 bytes, folded 16 at a time into the seed.
__attribute__((noinline)) std::uint64_t longNameSeed(const unsigned char* p, std::size_t n, std::uint64_t seed,
                                                     std::uint64_t key) {
    for (std::size_t i = 0; i + 16 < n; i += 16) {
        seed = mix(load8(p + i) ^ key, load8(p + i + 8) ^ seed);
    }
    return seed;
}

// `key` is hashKey(), fetched once by a caller that hashes many names.
inline std::uint64_t nameHash(std::string_view text, const std::array<std::uint64_t, 2>& key = hashKey()) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::uint64_t seed = key[0] ^ n;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n <= 16) {
        if (n >= 4) {
            // Two overlapping reads from each end cover every byte.
            const std::size_t shift = (n >> 3) << 2;
            a = (load4(p) << 32) | load4(p + shift);
            b = (load4(p + n - 4) << 32) | load4(p + n - 4 - shift);
        } else if (n > 0) {
            a = (std::uint64_t{p[0]} << 16) | (std::uint64_t{p[n >> 1]} << 8) | p[n - 1];
        }
    } else {
        seed = longNameSeed(p, n, seed, key[1]);
        a = load8(p + n - 16);
        b = load8(p + n - 8);
    }
    return mix(key[1] ^ n, mix(a ^ key[1], b ^ seed));
}

// The string hash peers' attribute tables use: h = 31*h + unit over UTF-16
// code units, wrapping at 32 bits.
std::uint32_t utf16Hash(std::string_view text) {
    std::uint32_t h = 0;
    auto add = [&h](std::uint32_t unit) { h = h * 31u + unit; };
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            add(b);  // not UTF-8: the byte stands for itself
            ++i;
            continue;
        }
        std::uint32_t cp = len == 1 ? b : b & (0x7Fu >> len);
        for (std::size_t k = 1; k < len; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            add(0xD800u + (cp >> 10));
            add(0xDC00u + (cp & 0x3FFu));
        } else {
            add(cp);
        }
        i += len;
    }
    return h;
}

const SOAPElement* findFirst(const SOAPElement& from, std::string_view tagName) {
    for (const auto& child : from.getChildren()) {
        if (child->isTextElement()) {
            continue;
        }
        if (const SOAPElement* inner = findFirst(*child, tagName)) {
            return inner;
        }
        if (AsciiCase::equalsIgnoreCase(child->getTagName(), tagName)) {
            return child.get();
        }
    }
    return nullptr;
}

void findAll(const SOAPElement& from, std::string_view tagName, std::vector<const SOAPElement*>& out) {
    for (const auto& child : from.getChildren()) {
        if (child->isTextElement()) {
            continue;
        }
        findAll(*child, tagName, out);
        if (AsciiCase::equalsIgnoreCase(child->getTagName(), tagName)) {
            out.push_back(child.get());
        }
    }
}

}  // namespace

// Linear probing over a power-of-two table at most half full; a slot holds
// the name's hash and its position plus one (zero: empty), so most probes
// never touch the names.
//
// A read element keeps its attributes as the reader found them, texts in its
// tree's blocks (`read`), repeats and all: they are folded (a repeated name
// keeps its first place and takes the last value) and indexed when first
// looked at, and become strings (`list`) only when a caller asks for the
// whole list or changes one. Most elements of a read tree are never asked
// for their attributes.
struct SOAPElement::Attributes {
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = 0;
    };
    AttributeText* read = nullptr;
    mutable std::size_t readCount = 0;
    std::size_t readRoom = 0;
    bool readForm = false;
    mutable std::once_flag folding;
    mutable std::atomic<bool> folded{false};
    mutable std::vector<Attribute> list;
    mutable std::once_flag listing;
    mutable std::vector<Slot> index;

    // What a caller sees: a read form folded first, once, also when two
    // threads look at once.
    const Attributes& looked() const {
        if (readForm && !folded.load(std::memory_order_acquire)) {
            std::call_once(folding, [this] {
                foldRead();
                folded.store(true, std::memory_order_release);
            });
        }
        return *this;
    }
    // Of a table looked at.
    std::size_t size() const noexcept { return readForm ? readCount : list.size(); }
    std::string_view nameAt(std::size_t i) const noexcept { return readForm ? read[i].first : list[i].first; }
    std::string_view valueAt(std::size_t i) const noexcept { return readForm ? read[i].second : list[i].second; }

    // The strings, made once for a read element.
    const std::vector<Attribute>& all() const {
        looked();
        if (readForm) {
            std::call_once(listing, [this] { list.assign(read, read + readCount); });
        }
        return list;
    }
    // From now on the strings are the attributes (the index is theirs).
    void own() {
        if (readForm) {
            all();
            read = nullptr;
            readCount = 0;
            readRoom = 0;
            readForm = false;
        }
    }

    std::optional<std::size_t> find(std::string_view name) const {
        looked();
        const std::size_t count = size();
        if (index.empty()) {
            for (std::size_t i = 0; i < count; ++i) {
                if (nameAt(i) == name) {
                    return i;
                }
            }
            return std::nullopt;
        }
        const auto hash = static_cast<std::uint32_t>(nameHash(name));
        const std::size_t mask = index.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = index[at];
            if (slot.position == 0) {
                return std::nullopt;
            }
            if (slot.hash == hash && nameAt(slot.position - 1) == name) {
                return slot.position - 1;
            }
        }
    }

    void append(std::string name, std::string value) {
        list.emplace_back(std::move(name), std::move(value));
        if (!index.empty() && list.size() * 2 <= index.size()) {
            insert(list.size() - 1);
        } else if (list.size() > kScannedAttributes) {
            rebuild(list.size() * 2);
        }
    }

    void reserve(std::size_t count) {
        list.reserve(count);
        if (count > kScannedAttributes && count * 2 > index.size()) {
            rebuild(count);
        }
    }

    // Into an empty table, as strings.
    void adopt(std::span<const AttributeText> all) {
        list.reserve(all.size());
        std::size_t kept = 0;
        fold(
            all, kept, [&](std::size_t at) -> std::string_view { return list[at].first; },
            [&](const AttributeText& text) {
                list.emplace_back(std::piecewise_construct, std::forward_as_tuple(text.first),
                                  std::forward_as_tuple(text.second));
            },
            [&](std::size_t at, const AttributeText& text) { list[at].second.assign(text.second); });
    }

    // Texts read in document order, copied into `arena` after those before;
    // false once the attributes were looked at.
    bool addRead(Arena& arena, std::span<const AttributeText> more) {
        if (!readForm || folded.load(std::memory_order_acquire)) {
            return false;
        }
        if (more.size() > readRoom - readCount) {
            const std::size_t room = std::max(readCount + more.size(), readRoom * 2);
            auto* moved = static_cast<AttributeText*>(arena.allocatePart(room * sizeof(AttributeText)));
            if (readCount > 0) {
                std::memcpy(static_cast<void*>(moved), read, readCount * sizeof(AttributeText));
            }
            read = moved;
            readRoom = room;
        }
        for (const AttributeText& text : more) {
            ::new (&read[readCount++]) AttributeText(arena.copy(text));
        }
        return true;
    }

private:
    // The read texts folded in place.
    void foldRead() const {
        std::size_t kept = 0;
        fold(
            std::span<const AttributeText>(read, readCount), kept, [&](std::size_t at) { return read[at].first; },
            [&](const AttributeText& text) { read[kept] = text; },
            [&](std::size_t at, const AttributeText& text) { read[at].second = text.second; });
        readCount = kept;
    }

    // Goes through `all` in order: a name first seen is kept (`keep`, at place
    // `kept`, which then counts it), a repeat gives its value to the place of
    // the first (`repeat`); `keptName` is the name at a kept place. Past a few
    // names, through an index made here; the slot of a name a few places
    // ahead is fetched early, so that a large index costs no wait per name.
    template <class KeptName, class Keep, class Repeat>
    void fold(std::span<const AttributeText> all, std::size_t& kept, KeptName keptName, Keep keep,
              Repeat repeat) const {
        if (all.size() <= kScannedAttributes) {
            for (const AttributeText& text : all) {
                std::size_t at = 0;
                while (at < kept && keptName(at) != text.first) {
                    ++at;
                }
                if (at < kept) {
                    repeat(at, text);
                } else {
                    keep(text);
                    ++kept;
                }
            }
            return;
        }
        std::size_t size = 16;
        while (size < all.size() * 2) {
            size *= 2;
        }
        index.assign(size, Slot{});
        const std::size_t mask = size - 1;
        const std::array<std::uint64_t, 2> key = hashKey();
        constexpr std::size_t kAhead = 16;
        std::array<std::uint32_t, kAhead> hashes{};
        const auto hashAt = [&](std::size_t i) {
            const auto hash = static_cast<std::uint32_t>(nameHash(all[i].first, key));
            __builtin_prefetch(&index[hash & mask], 1);
            hashes[i % kAhead] = hash;
        };
        for (std::size_t i = 0; i < std::min(kAhead, all.size()); ++i) {
            hashAt(i);
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::uint32_t hash = hashes[i % kAhead];
            if (i + kAhead < all.size()) {
                hashAt(i + kAhead);
            }
            std::size_t at = hash & mask;
            while (index[at].position != 0 &&
                   (index[at].hash != hash || keptName(index[at].position - 1) != all[i].first)) {
                at = (at + 1) & mask;
            }
            if (index[at].position != 0) {
                repeat(index[at].position - 1, all[i]);
                continue;
            }
            keep(all[i]);
            index[at] = Slot{hash, static_cast<std::uint32_t>(++kept)};
        }
    }

    void insert(std::size_t position) {
        const auto hash = static_cast<std::uint32_t>(nameHash(list[position].first));
        const std::size_t mask = index.size() - 1;
        std::size_t at = hash & mask;
        while (index[at].position != 0) {
            at = (at + 1) & mask;
        }
        index[at] = Slot{hash, static_cast<std::uint32_t>(position + 1)};
    }

    // Room for `count` names at most half full.
    void rebuild(std::size_t count) {
        std::size_t size = 16;
        while (size < count * 2) {
            size *= 2;
        }
        index.assign(size, Slot{});
        for (std::size_t i = 0; i < list.size(); ++i) {
            insert(i);
        }
    }
};

// --- node storage

namespace {

constexpr std::size_t kFirstBlock = std::size_t{16} << 10;
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
// Nodes counted into the store at a time, so that making one costs no atomic step.
constexpr std::size_t kBudgetBatch = 1024;
static_assert(alignof(SOAPElement) <= sizeof(void*));

// Blocks of the usual sizes kept for the next trees, up to kKeptBytes in
// all: a process reads reply after reply, and memory handed back to the
// system costs a fault per page when it is taken again. Room for the blocks
// of a reply of the largest size read by default (a megabyte of attributes
// makes several megabytes of tree), so that such replies in a row do not
// give the heap back and take it again each time.
constexpr std::size_t kKeptBytes = std::size_t{8} << 20;

class KeptBlocks {
public:
    static KeptBlocks& instance() {
        static KeptBlocks* const kept = new KeptBlocks;  // never ended: trees may go after static objects
        return *kept;
    }

    // A kept block of `size` bytes, or null.
    void* take(std::size_t size) noexcept {
        const std::lock_guard<std::mutex> hold(lock_);
        for (std::size_t i = count_; i-- > 0;) {
            if (blocks_[i].second == size) {
                void* block = blocks_[i].first;
                blocks_[i] = blocks_[--count_];
                bytes_ -= size;
                return block;
            }
        }
        return nullptr;
    }

    // Keeps the block when there is room; false when the caller frees it.
    bool keep(void* block, std::size_t size) noexcept {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!usual(size) || bytes_ + size > kKeptBytes) {
            return false;
        }
        blocks_[count_++] = {block, size};
        bytes_ += size;
        return true;
    }

private:
    static bool usual(std::size_t size) noexcept {
        return size >= kFirstBlock && size <= kLargestBlock && (size & (size - 1)) == 0;
    }

    std::mutex lock_;
    // No more than this many fit under kKeptBytes, each at least kFirstBlock.
    std::array<std::pair<void*, std::size_t>, kKeptBytes / kFirstBlock> blocks_{};
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace

struct SOAPElement::Arena::Store {
    struct Block {
        Block* previous;
        std::size_t size;
    };
    // The arena's own hold, the budgets handed out and not yet given back,
    // less the nodes deleted.
    std::atomic<std::size_t> live{1};
    Block* blocks = nullptr;
    std::size_t blockSize = kFirstBlock;

    ~Store() {
        KeptBlocks& kept = KeptBlocks::instance();
        while (blocks != nullptr) {
            Block* previous = blocks->previous;
            if (!kept.keep(blocks, blocks->size)) {
                ::operator delete(blocks);
            }
            blocks = previous;
        }
    }
    void release(std::size_t count) noexcept {
        if (live.fetch_sub(count, std::memory_order_acq_rel) == count) {
            delete this;
        }
    }
    char* addBlock(std::size_t size) {
        auto* block = static_cast<Block*>(KeptBlocks::instance().take(size));
        if (block == nullptr) {
            block = static_cast<Block*>(::operator new(size));
        }
        block->size = size;
        block->previous = blocks;
        blocks = block;
        return reinterpret_cast<char*>(block);
    }
    static Store* of(const SOAPElement* node) {
        return *reinterpret_cast<Store* const*>(reinterpret_cast<const char*>(node) - HEADER);
    }
};

SOAPElement::Arena::Arena() : store_(new Store) {}

SOAPElement::Arena::~Arena() { store_->release(budget_ + 1); }

void SOAPElement::Arena::refill(std::size_t bytes, bool counted) {
    if (counted && budget_ == 0) {
        store_->live.fetch_add(kBudgetBatch, std::memory_order_relaxed);
        budget_ = kBudgetBatch;
    }
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        const std::size_t size = std::max(store_->blockSize, bytes + sizeof(Store::Block));
        char* block = store_->addBlock(size);
        next_ = block + sizeof(Store::Block);
        end_ = block + size;
        store_->blockSize = std::min(store_->blockSize * 2, kLargestBlock);
    }
}

std::string_view SOAPElement::Arena::copyLarge(std::string_view text) {
    // A text larger than a quarter of the next block gets one of its own, so
    // that the room left in this one is not given up for it.
    if (text.size() > store_->blockSize / 4) {
        char* block = store_->addBlock(sizeof(Store::Block) + text.size());
        std::memcpy(block + sizeof(Store::Block), text.data(), text.size());
        return {block + sizeof(Store::Block), text.size()};
    }
    refill(text.size(), false);
    return copy(text);
}

void* SOAPElement::operator new(std::size_t size) {
    char* raw = static_cast<char*>(::operator new(Arena::HEADER + size));
    *reinterpret_cast<Arena::Store**>(raw) = nullptr;
    return raw + Arena::HEADER;
}

void SOAPElement::operator delete(void* node) noexcept {
    if (node == nullptr) {
        return;
    }
    char* raw = static_cast<char*>(node) - Arena::HEADER;
    if (Arena::Store* store = *reinterpret_cast<Arena::Store**>(raw)) {
        store->release(1);
    } else {
        ::operator delete(raw);
    }
}

// --- nodes

SOAPElement::SOAPElement(std::string tagName) : value_(std::move(tagName)) {}

SOAPElement::SOAPElement(std::string tagName, std::string_view text) : value_(std::move(tagName)) {
    addChild(textNode(std::string(text)));
}

SOAPElement::SOAPElement(std::string tagName, std::span<const std::uint8_t> bytes) : value_(std::move(tagName)) {
    addChild(textNode(soap::Base64::encode(bytes)));
}

SOAPElement::SOAPElement(std::string tagName, std::int64_t number) : value_(std::move(tagName)) {
    addChild(textNode(std::to_string(number)));
}

SOAPElement::SOAPElement(TextTag, std::string text) : value_(std::move(text)), isText_(true) {}

std::unique_ptr<SOAPElement> SOAPElement::textNode(std::string text) {
    return std::unique_ptr<SOAPElement>(new SOAPElement(TextTag{}, std::move(text)));
}

void SOAPElement::destroyAttributes() noexcept {
    if (attributesInArena_) {
        attributes_->~Attributes();
    } else {
        delete attributes_;
    }
}

void SOAPElement::destroyChildren() noexcept {
    Children& list = *children_;
    // Children in this node's arena are counted out of it at once, not one
    // atomic step each.
    if (inArena_) {
        Arena::Store* const own = Arena::Store::of(this);
        std::size_t gone = 0;
        for (auto& child : list) {
            SOAPElement* node = child.get();
            if (node->inArena_ && Arena::Store::of(node) == own) {
                (void)child.release();
                node->~SOAPElement();
                ++gone;
            }
        }
        if (gone > 0) {
            own->release(gone);  // never the last count: this node still holds one
        }
    }
    if (childrenInArena_) {
        list.~Children();
    } else {
        delete &list;
    }
}

SOAPElement::Children& SOAPElement::children(Arena* arena) {
    if (!children_) {
        if (arena != nullptr && inArena_ && Arena::Store::of(this) == arena->store_) {
            children_ = ::new (arena->allocatePart(sizeof(Children))) Children();
            childrenInArena_ = true;
        } else {
            children_ = new Children();
        }
    }
    return *children_;
}

const std::string& SOAPElement::getTagName() const {
    if (isText_) {
        throw RuntimeException(std::string("Text elements do not have a tag name"));
    }
    return value_;
}

const std::string& SOAPElement::getText() const {
    if (!isText_) {
        throw RuntimeException(std::string("Only text elements can get text"));
    }
    return value_;
}

SOAPElement& SOAPElement::insertChildAt(std::unique_ptr<SOAPElement> child, std::size_t index) {
    if (isText_) {
        throw RuntimeException(std::string("Text elements cannot have children"));
    }
    if (child->parent_ != nullptr) {
        // The caller still holds a node another element owns; leave both trees as they are.
        (void)child.release();
        throw RuntimeException(std::string("An Element can't have two parents."));
    }
    if (index > getNumChildren()) {
        throw IndexOutOfBoundsException(std::string("Index: ") + std::to_string(index));
    }
    Children& list = children();
    child->parent_ = this;
    auto it = list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    return **it;
}

std::unique_ptr<SOAPElement> SOAPElement::removeChildAt(std::size_t index) {
    if (index >= getNumChildren()) {
        throw IndexOutOfBoundsException(std::string("Index: ") + std::to_string(index));
    }
    Children& list = *children_;
    auto child = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent_ = nullptr;
    return child;
}

const SOAPElement& SOAPElement::getChildAt(std::size_t index) const {
    if (index >= getNumChildren()) {
        throw IndexOutOfBoundsException(std::string("Index: ") + std::to_string(index));
    }
    return *(*children_)[index];
}

SOAPElement& SOAPElement::getChildAt(std::size_t index) {
    return const_cast<SOAPElement&>(std::as_const(*this).getChildAt(index));
}

const std::vector<SOAPElement::Attribute>& SOAPElement::getAttributes() const {
    static const std::vector<Attribute> none;
    return attributes_ ? attributes_->all() : none;
}

SOAPElement::Attributes& SOAPElement::attributes() {
    if (isText_) {
        throw RuntimeException(std::string("Text elements cannot have attributes"));
    }
    if (!attributes_) {
        attributes_ = new Attributes;
    }
    attributes_->own();
    return *attributes_;
}

void SOAPElement::setAttribute(std::string name, std::string value) {
    Attributes& table = attributes();
    if (const std::optional<std::size_t> at = table.find(name)) {
        table.list[*at].second = std::move(value);
        return;
    }
    table.append(std::move(name), std::move(value));
}

void SOAPElement::setAttributes(std::vector<Attribute> all) {
    const std::vector<AttributeText> texts(all.begin(), all.end());
    setAttributes(texts);
}

void SOAPElement::setAttributes(std::span<const AttributeText> all) {
    if (all.empty()) {
        return;
    }
    Attributes& table = attributes();
    if (table.list.empty()) {
        table.adopt(all);
        return;
    }
    for (const auto& [name, value] : all) {
        setAttribute(std::string(name), std::string(value));
    }
}

void SOAPElement::setAttributes(Arena& arena, std::span<const AttributeText> more) {
    if (more.empty()) {
        return;
    }
    if (!attributes_ && inArena_ && !isText_ && Arena::Store::of(this) == arena.store_) {
        attributes_ = ::new (arena.allocatePart(sizeof(Attributes))) Attributes;
        attributesInArena_ = true;
        attributes_->readForm = true;
    }
    if (attributes_ && attributes_->addRead(arena, more)) {
        return;
    }
    setAttributes(more);
}

void SOAPElement::reserveAttributes(std::size_t count) {
    if (count == 0) {
        return;
    }
    attributes().reserve(count);
}

std::optional<std::string> SOAPElement::getAttribute(std::string_view name) const {
    if (!attributes_) {
        return std::nullopt;
    }
    if (const std::optional<std::size_t> at = attributes_->find(name)) {
        return std::string(attributes_->valueAt(*at));
    }
    return std::nullopt;
}

std::vector<SOAPElement::Attribute> SOAPElement::attributesInWriteOrder() const {
    if (!attributes_) {
        return {};
    }
    const Attributes& table = attributes_->looked();
    const std::size_t count = table.size();
    std::vector<std::size_t> bucketOf(count);
    for (std::size_t i = 0; i < count; ++i) {
        bucketOf[i] = (utf16Hash(table.nameAt(i)) & 0x7FFFFFFFu) % kAttributeBuckets;
    }
    std::vector<Attribute> out;
    out.reserve(count);
    for (std::size_t bucket = kAttributeBuckets; bucket-- > 0;) {
        for (std::size_t i = count; i-- > 0;) {
            if (bucketOf[i] == bucket) {
                out.emplace_back(table.nameAt(i), table.valueAt(i));
            }
        }
    }
    return out;
}

const SOAPElement* SOAPElement::getElementByTagName(std::string_view tagName) const {
    return findFirst(*this, tagName);
}

std::vector<const SOAPElement*> SOAPElement::getAllElementsByTagName(std::string_view tagName) const {
    std::vector<const SOAPElement*> out;
    findAll(*this, tagName, out);
    return out;
}

const SOAPElement* SOAPElement::firstTextChild() const noexcept {
    for (const auto& child : getChildren()) {
        if (child->isText_) {
            return child.get();
        }
    }
    return nullptr;
}

std::optional<std::string> SOAPElement::getElementTextValue(std::string_view tagName) const {
    const SOAPElement* found = getElementByTagName(tagName);
    if (found == nullptr) {
        return std::nullopt;
    }
    const SOAPElement* text = found->firstTextChild();
    if (text == nullptr) {
        return std::nullopt;
    }
    return text->value_;
}

std::optional<std::int32_t> SOAPElement::getElementIntegerValue(std::string_view tagName) const {
    const auto text = getElementTextValue(tagName);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    const auto [end, ec] = std::from_chars(first, last, value, 10);
    if (ec != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

OptBytes SOAPElement::getElementByteArrayValue(std::string_view tagName) const {
    const auto text = getElementTextValue(tagName);
    if (!text) {
        return std::nullopt;
    }
    // White space is skipped anywhere, as peers break long values; fewer than
    // four significant characters, or any character outside the alphabet,
    // gives no value rather than made-up bytes.
    try {
        return soap::Base64::decode(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace vorn
