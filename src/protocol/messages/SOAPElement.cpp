#include "protocol/messages/SOAPElement.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <random>
#include <utility>

#include "protocol/messages/Base64.h"
#include "vocabulary/AsciiCase.h"
#include "vocabulary/Exception.h"
#include "vocabulary/IndexOutOfBoundsException.h"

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

std::uint64_t nameHash(std::string_view text) {
    const auto& key = hashKey();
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
        std::size_t i = 0;
        for (; i + 16 < n; i += 16) {
            seed = mix(load8(p + i) ^ key[1], load8(p + i + 8) ^ seed);
        }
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
struct SOAPElement::Attributes {
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = 0;
    };
    std::vector<Attribute> list;
    std::vector<Slot> index;

    std::optional<std::size_t> find(std::string_view name) const {
        if (index.empty()) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].first == name) {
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
            if (slot.hash == hash && list[slot.position - 1].first == name) {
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

    // Into an empty table: `all` becomes the list, later repeats folded into
    // the first place of their name. The slot of a name a few places ahead
    // is fetched early, so a large index costs no wait per name.
    void adopt(std::vector<Attribute> all) {
        list = std::move(all);
        if (list.size() <= kScannedAttributes) {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                keepOrFold(kept, i, [&] {
                    for (std::size_t k = 0; k < kept; ++k) {
                        if (list[k].first == list[i].first) {
                            return std::optional<std::size_t>(k);
                        }
                    }
                    return std::optional<std::size_t>();
                });
            }
            list.resize(kept);
            return;
        }
        std::size_t size = 16;
        while (size < list.size() * 2) {
            size *= 2;
        }
        index.assign(size, Slot{});
        const std::size_t mask = size - 1;
        constexpr std::size_t kAhead = 16;
        std::array<std::uint32_t, kAhead> hashes{};
        const auto hashAt = [&](std::size_t i) {
            const auto hash = static_cast<std::uint32_t>(nameHash(list[i].first));
            __builtin_prefetch(&index[hash & mask], 1);
            hashes[i % kAhead] = hash;
        };
        for (std::size_t i = 0; i < std::min(kAhead, list.size()); ++i) {
            hashAt(i);
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::uint32_t hash = hashes[i % kAhead];
            if (i + kAhead < list.size()) {
                hashAt(i + kAhead);
            }
            std::size_t at = hash & mask;
            std::optional<std::size_t> earlier;
            for (; index[at].position != 0; at = (at + 1) & mask) {
                const Slot& slot = index[at];
                if (slot.hash == hash && list[slot.position - 1].first == list[i].first) {
                    earlier = slot.position - 1;
                    break;
                }
            }
            if (!earlier) {
                index[at] = Slot{hash, static_cast<std::uint32_t>(kept + 1)};
            }
            keepOrFold(kept, i, [&] { return earlier; });
        }
        list.resize(kept);
    }

private:
    // Entry `i` takes the next kept place, or gives its value to the earlier
    // one of its name.
    template <class Earlier>
    void keepOrFold(std::size_t& kept, std::size_t i, Earlier earlier) {
        if (const std::optional<std::size_t> at = earlier()) {
            list[*at].second = std::move(list[i].second);
            return;
        }
        if (kept != i) {
            list[kept] = std::move(list[i]);
        }
        ++kept;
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

}  // namespace

struct SOAPElement::Arena::Store {
    struct Block {
        Block* previous;
    };
    // The arena's own hold, the budgets handed out and not yet given back,
    // less the nodes deleted.
    std::atomic<std::size_t> live{1};
    Block* blocks = nullptr;
    std::size_t blockSize = kFirstBlock;

    ~Store() {
        while (blocks != nullptr) {
            Block* previous = blocks->previous;
            ::operator delete(blocks);
            blocks = previous;
        }
    }
    void release(std::size_t count) noexcept {
        if (live.fetch_sub(count, std::memory_order_acq_rel) == count) {
            delete this;
        }
    }
    static Store* of(const SOAPElement* node) {
        return *reinterpret_cast<Store* const*>(reinterpret_cast<const char*>(node) - HEADER);
    }
};

SOAPElement::Arena::Arena() : store_(new Store) {}

SOAPElement::Arena::~Arena() { store_->release(budget_ + 1); }

void SOAPElement::Arena::refill(std::size_t bytes) {
    if (budget_ == 0) {
        store_->live.fetch_add(kBudgetBatch, std::memory_order_relaxed);
        budget_ = kBudgetBatch;
    }
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        const std::size_t size = std::max(store_->blockSize, bytes + sizeof(Store::Block));
        auto* block = static_cast<Store::Block*>(::operator new(size));
        block->previous = store_->blocks;
        store_->blocks = block;
        next_ = reinterpret_cast<char*>(block) + sizeof(Store::Block);
        end_ = reinterpret_cast<char*>(block) + size;
        store_->blockSize = std::min(store_->blockSize * 2, kLargestBlock);
    }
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

SOAPElement::~SOAPElement() {
    delete attributes_;
    // Children in this node's arena are counted out of it at once, not one
    // atomic step each.
    if (!inArena_) {
        return;
    }
    Arena::Store* const own = Arena::Store::of(this);
    std::size_t gone = 0;
    for (auto& child : children_) {
        SOAPElement* node = child.get();
        if (node->inArena_ && Arena::Store::of(node) == own) {
            (void)child.release();
            node->~SOAPElement();
            ++gone;
        }
    }
    if (gone > 0) {
        own->release(gone);
    }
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
    if (index > children_.size()) {
        throw IndexOutOfBoundsException(std::string("Index: ") + std::to_string(index));
    }
    child->parent_ = this;
    auto it = children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    return **it;
}

std::unique_ptr<SOAPElement> SOAPElement::removeChildAt(std::size_t index) {
    if (index >= children_.size()) {
        throw IndexOutOfBoundsException(std::string("Index: ") + std::to_string(index));
    }
    auto child = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent_ = nullptr;
    return child;
}

const SOAPElement& SOAPElement::getChildAt(std::size_t index) const {
    if (index >= children_.size()) {
        throw IndexOutOfBoundsException(std::string("Index: ") + std::to_string(index));
    }
    return *children_[index];
}

SOAPElement& SOAPElement::getChildAt(std::size_t index) {
    return const_cast<SOAPElement&>(std::as_const(*this).getChildAt(index));
}

const std::vector<SOAPElement::Attribute>& SOAPElement::getAttributes() const noexcept {
    static const std::vector<Attribute> none;
    return attributes_ ? attributes_->list : none;
}

SOAPElement::Attributes& SOAPElement::attributes() {
    if (isText_) {
        throw RuntimeException(std::string("Text elements cannot have attributes"));
    }
    if (!attributes_) {
        attributes_ = new Attributes;
    }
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
    if (all.empty()) {
        return;
    }
    Attributes& table = attributes();
    if (table.list.empty()) {
        table.adopt(std::move(all));
        return;
    }
    for (Attribute& attribute : all) {
        setAttribute(std::move(attribute.first), std::move(attribute.second));
    }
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
        return attributes_->list[*at].second;
    }
    return std::nullopt;
}

std::vector<SOAPElement::Attribute> SOAPElement::attributesInWriteOrder() const {
    const std::vector<Attribute>& list = getAttributes();
    std::vector<std::size_t> bucketOf(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        bucketOf[i] = (utf16Hash(list[i].first) & 0x7FFFFFFFu) % kAttributeBuckets;
    }
    std::vector<Attribute> out;
    out.reserve(list.size());
    for (std::size_t bucket = kAttributeBuckets; bucket-- > 0;) {
        for (std::size_t i = list.size(); i-- > 0;) {
            if (bucketOf[i] == bucket) {
                out.push_back(list[i]);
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
    for (const auto& child : children_) {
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
