#include "env/VornSaveLoadTexts.h"

#include <algorithm>

#include "crypto/VornCryptoServices.h"
#include "env/VornStoreDisc.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/records/KSONWriter.h"
#include "foundation/records/Serializer.h"

namespace vorn {

namespace {

// The members of the body before its identities, or after them.
class BodyPart : public Mapable {
public:
    BodyPart(const VornSaveLoad& body, bool head) : body_(body), head_(head) {}
    void map(MappedObject& target) const override {
        if (head_) {
            body_.mapHead(target);
        } else {
            body_.mapTail(target);
        }
    }
    void unmap(const MappedObject&) override {}

private:
    const VornSaveLoad& body_;
    bool head_;
};

void wipe(std::string& text) {
    SecureBytes::wipe(text);
    text.clear();
}

// `text` replaces what `kept` held.
void replace(std::string& kept, std::string text) {
    wipe(kept);
    kept = std::move(text);
}

void wipeRange(std::string& text, std::size_t from, std::size_t to) {
    if (to > from) {
        SecureBytes::wipe(std::span(reinterpret_cast<std::uint8_t*>(text.data()) + from, to - from));
    }
}

// Just after the "}" that ends the object starting `text`, read as the
// parser reads it (a backslash takes the character after it); npos where
// it does not end.
std::size_t objectEnd(std::string_view text) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') {
                    ++i;
                }
            }
            if (i >= text.size()) {
                return std::string_view::npos;
            }
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) {
                return std::string_view::npos;
            }
            if (--depth == 0) {
                return i + 1;
            }
        }
    }
    return std::string_view::npos;
}

}  // namespace

VornSaveLoadTexts::~VornSaveLoadTexts() { clear(); }

void VornSaveLoadTexts::wipeLoose() {
    for (std::string& text : loose_) {
        wipe(text);
    }
    loose_.clear();
}

void VornSaveLoadTexts::dropStored(Kept& kept) {
    if (kept.stored.empty()) {
        return;
    }
    const auto from = static_cast<std::size_t>(kept.stored.data() - file_.data());
    wipeRange(file_, from, from + kept.stored.size());
    kept.stored = {};
    if (--storedCount_ == 0) {
        // All of it is wiped by now.
        std::string().swap(file_);
    }
}

void VornSaveLoadTexts::clear() {
    for (auto& [record, kept] : kept_) {
        wipe(kept.text);
        dropStored(kept);
    }
    kept_.clear();
    wipe(file_);
    std::string().swap(file_);
    storedCount_ = 0;
    wipeLoose();
    wipe(raw_);
    wipe(head_);
    wipe(tail_);
    wipe(whole_);
    parts_.clear();
    order_.clear();
    made_ = Made::NOTHING;
    sameAsBefore_ = false;
    digest_.reset();
}

namespace {

bool sameOwner(const std::weak_ptr<const VornCoreIdRecord>& owner, const std::shared_ptr<VornCoreIdRecord>& record) {
    return !owner.owner_before(record) && !record.owner_before(owner);
}

}  // namespace

std::size_t VornSaveLoadTexts::keepFromFile(const VornSaveLoad& body, std::string fileText) {
    clear();
    file_ = std::move(fileText);
    try {
        keepStored(body);
    } catch (const std::exception&) {
        // Nothing kept is only slower: the load stands.
        clear();
        return 0;
    }
    return storedCount_;
}

void VornSaveLoadTexts::keepStored(const VornSaveLoad& body) {
    const auto& items = body.getItems();
    const std::size_t split = file_.find('#');
    std::size_t wipedTo = 0;  // what comes before is wiped or kept
    if (items && !items->empty() && split != std::string::npos) {
        // The body's head as the serialiser writes it, then the identities.
        std::string head = Serializer::serialize(BodyPart(body, true));
        head.back() = ',';
        head += "Items=[";
        const std::string_view bodyText = std::string_view(file_).substr(split + 1);
        std::size_t at = bodyText.starts_with(head) ? head.size() : std::string_view::npos;
        ++composed_;
        for (std::size_t i = 0; i < items->size() && at != std::string_view::npos; ++i) {
            const VornSaveLoadItem& item = (*items)[i];
            const std::string_view rest = bodyText.substr(at);
            std::size_t length = 0;
            if (item.getMemRecord() && KSONWriter::startsText(item, rest, length) &&
                kept_.find(item.getMemRecord().get()) == kept_.end()) {
                const std::size_t from = split + 1 + at;
                wipeRange(file_, wipedTo, from);
                wipedTo = from + length;
                Kept& kept = kept_[item.getMemRecord().get()];
                kept.stored = std::string_view(file_).substr(from, length);
                kept.digestKnown = false;
                kept.owner = item.getMemRecord();
                kept.composed = composed_;
                ++storedCount_;
            } else {
                // Written otherwise: the first text makes it anew.
                length = objectEnd(rest);
                if (length == std::string_view::npos) {
                    break;
                }
            }
            at += length;
            if (at >= bodyText.size() || bodyText[at] != (i + 1 < items->size() ? ',' : ']')) {
                break;
            }
            ++at;
        }
    }
    wipeRange(file_, wipedTo, file_.size());
    if (storedCount_ == 0) {
        std::string().swap(file_);
    }
}

std::string_view VornSaveLoadTexts::itemText(const std::shared_ptr<VornCoreIdRecord>& record,
                                             const ChangeTest& mayHaveChanged) {
    if (const auto found = kept_.find(record.get()); found != kept_.end()) {
        Kept& kept = found->second;
        if (kept.composed != 0 && sameOwner(kept.owner, record) && !mayHaveChanged(*record)) {
            kept.composed = composed_;
            return kept.stored.empty() ? std::string_view(kept.text) : kept.stored;
        }
    }
    ++examined_;
    const VornSaveLoadItem item(record);
    if (!KSONWriter::writeRaw(item, raw_)) {
        // No raw form to tell it by: made anew for every text.
        ++serialised_;
        loose_.push_back(Serializer::serialize(item));
        return loose_.back();
    }
    Digest digest{};
    const Bytes made = VornCryptoServices::newFileDigest(
        "SHA-256", std::span(reinterpret_cast<const std::uint8_t*>(raw_.data()), raw_.size()), Bytes{});
    std::copy_n(made.begin(), digest.size(), digest.begin());
    Kept& kept = kept_[record.get()];
    if (kept.composed == 0 || !kept.digestKnown || kept.digest != digest || !sameOwner(kept.owner, record)) {
        ++serialised_;
        std::string text = Serializer::serialize(item);
        wipe(kept.text);
        dropStored(kept);
        kept.text = std::move(text);
        kept.digest = digest;
        kept.digestKnown = true;
        kept.owner = record;
    }
    kept.composed = composed_;
    return kept.text;
}

std::span<std::string_view> VornSaveLoadTexts::compose(const VornSaveLoad& body) {
    return compose(body, [](const VornCoreIdRecord&) { return true; });
}

std::span<std::string_view> VornSaveLoadTexts::compose(const VornSaveLoad& body, const ChangeTest& mayHaveChanged) {
    serialised_ = 0;
    examined_ = 0;
    wipeLoose();
    // Until this text is made, nothing is known of the one before it: a text
    // that breaks off leaves no text to be the same as.
    const Made before = made_;
    made_ = Made::NOTHING;
    sameAsBefore_ = false;
    OptBytes digest = std::move(digest_);
    digest_.reset();
    const auto& items = body.getItems();
    if (!items) {
        std::string whole = Serializer::serialize(body);
        const bool same = before == Made::WHOLE && whole == whole_;
        clear();
        whole_ = std::move(whole);
        made_ = Made::WHOLE;
        sameAsBefore_ = same;
        if (same) {
            digest_ = std::move(digest);
        }
        parts_.assign(VornStoreDisc::HEADER_PARTS, std::string_view());
        parts_.push_back(whole_);
        return parts_;
    }
    // "{head}" and "{tail}" around the identities: "{head,Items=[...],tail}".
    std::string head = Serializer::serialize(BodyPart(body, true));
    std::string tail = Serializer::serialize(BodyPart(body, false));
    head.back() = ',';
    head += "Items=[";
    tail.front() = ',';
    bool same = before == Made::ITEMS && head == head_ && tail == tail_ && order_.size() == items->size();
    replace(head_, std::move(head));
    replace(tail_, std::move(tail));
    wipe(whole_);

    ++composed_;
    kept_.reserve(items->size());
    parts_.assign(VornStoreDisc::HEADER_PARTS, std::string_view());
    parts_.reserve(VornStoreDisc::HEADER_PARTS + 2 * items->size() + 2);
    parts_.push_back(head_);
    for (std::size_t i = 0; i < items->size(); ++i) {
        const std::shared_ptr<VornCoreIdRecord>& record = (*items)[i].getMemRecord();
        if (i > 0) {
            parts_.push_back(",");
        }
        parts_.push_back(itemText(record, mayHaveChanged));
        if (same && order_[i] != record.get()) {
            same = false;
        }
    }
    // A text made anew, even an equal one, is not told from a changed one.
    same = same && serialised_ == 0;
    order_.resize(items->size());
    std::transform(items->begin(), items->end(), order_.begin(),
                   [](const VornSaveLoadItem& item) { return item.getMemRecord().get(); });
    made_ = Made::ITEMS;
    sameAsBefore_ = same;
    if (same) {
        digest_ = std::move(digest);
    }
    parts_.push_back("]");
    parts_.push_back(tail_);
    // Identities the body no longer holds take their texts with them.
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->second.composed == composed_) {
            ++it;
        } else {
            wipe(it->second.text);
            dropStored(it->second);
            it = kept_.erase(it);
        }
    }
    wipe(raw_);
    return parts_;
}

}  // namespace vorn
