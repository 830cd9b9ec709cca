#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/records/VornCoreIdRecord.h"
#include "env/VornSaveLoad.h"

namespace vorn {

// The identity file's body as text, made of one text per identity kept from
// one save to the next: an identity whose raw form (KSONWriter::writeRaw)
// has the digest it had when its text was made takes that text again, so a
// save serialises only the identities that changed since the last one. The
// parts, one after another, are the text Serializer::serialize gives the
// whole body. The texts carry keys: each is wiped when it goes.
//
// An identity its store tells cannot have changed since its text was made
// (VornCoreStoreEnv::mayHaveChanged) takes its text without being looked at.
class VornSaveLoadTexts {
public:
    VornSaveLoadTexts() = default;
    ~VornSaveLoadTexts();
    VornSaveLoadTexts(const VornSaveLoadTexts&) = delete;
    VornSaveLoadTexts& operator=(const VornSaveLoadTexts&) = delete;

    // The text of `body`, whose items are the identities, as parts behind
    // the header's places (VornStoreDisc::saveVornParts); valid until the
    // next call or clear().
    std::span<std::string_view> compose(const VornSaveLoad& body);
    // The same, where an identity for which `mayHaveChanged` answers false
    // is known to be as it was when its kept text was made.
    using ChangeTest = std::function<bool(const VornCoreIdRecord&)>;
    std::span<std::string_view> compose(const VornSaveLoad& body, const ChangeTest& mayHaveChanged);
    // Every kept text goes (a load replaced the identities).
    void clear();

    // How many identities the last text serialised anew, for tests and benchmarks.
    std::size_t serialised() const { return serialised_; }
    // How many identities the last text looked at to tell whether they changed.
    std::size_t examined() const { return examined_; }
    // Whether the last text is, character for character, the one made
    // before it (never for the first text after clear()).
    bool sameAsBefore() const { return sameAsBefore_; }
    // The digest noted for the last text: none until noted, and none again
    // with each text that is not the same as the one before it.
    const OptBytes& digest() const { return digest_; }
    void noteDigest(OptBytes digest) { digest_ = std::move(digest); }

private:
    using Digest = std::array<std::uint8_t, 32>;
    struct Kept {
        Digest digest{};
        std::string text;
        // Whose text it is: while this lives, no other identity is at its address.
        std::weak_ptr<const VornCoreIdRecord> owner;
        std::uint64_t composed = 0;  // the last text it was part of
    };
    using KeptTexts = std::unordered_map<const VornCoreIdRecord*, Kept>;

    // The identity's text: the kept one while its raw form is the same.
    const std::string& itemText(const std::shared_ptr<VornCoreIdRecord>& record, const ChangeTest& mayHaveChanged);
    void wipeLoose();

    KeptTexts kept_;
    std::deque<std::string> loose_;  // texts of identities without a raw form, for one text
    std::string raw_;                // wiped after each use, its room kept
    std::string head_;
    std::string tail_;
    std::string whole_;  // a body without its list of identities
    std::vector<std::string_view> parts_;
    std::vector<const VornCoreIdRecord*> order_;  // the identities of the last text, in its order
    enum class Made { NOTHING, WHOLE, ITEMS };
    Made made_ = Made::NOTHING;  // what the last text was made of
    std::uint64_t composed_ = 0;
    std::size_t serialised_ = 0;
    std::size_t examined_ = 0;
    bool sameAsBefore_ = false;
    OptBytes digest_;
};

}  // namespace vorn
