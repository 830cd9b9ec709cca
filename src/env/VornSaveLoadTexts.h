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
//
// A load hands over the file's text (keepFromFile): each identity whose text
// there is the one the serialiser makes of it keeps that text, so that the
// first save after a start serialises only what changed since; one written
// otherwise there (another layout, another writer's spacing) is made anew by
// the first text, as one of a store that kept nothing.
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
    // In place of every kept text, the texts of the identities of `body` (the
    // records a load made of `fileText`, the whole identity file) as they
    // stand in that file, for each one whose text there is the one compose
    // would make of it. The file's text is kept only where it is such a
    // text; the rest of it is wiped at once. How many were kept.
    std::size_t keepFromFile(const VornSaveLoad& body, std::string fileText);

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
        bool digestKnown = true;  // not for a text kept from the file
        std::string text;
        std::string_view stored;  // the text in the file's text instead, while it is there
        // Whose text it is: while this lives, no other identity is at its address.
        std::weak_ptr<const VornCoreIdRecord> owner;
        std::uint64_t composed = 0;  // the last text it was part of
    };
    using KeptTexts = std::unordered_map<const VornCoreIdRecord*, Kept>;

    // The identity's text: the kept one while its raw form is the same.
    std::string_view itemText(const std::shared_ptr<VornCoreIdRecord>& record, const ChangeTest& mayHaveChanged);
    void wipeLoose();
    // keepFromFile, over the file's text in file_.
    void keepStored(const VornSaveLoad& body);
    // The kept text no longer stands in the file's text: that part of it is
    // wiped, and the whole once no text stands there.
    void dropStored(Kept& kept);

    KeptTexts kept_;
    std::string file_;             // the file's text, where texts kept from it stand
    std::size_t storedCount_ = 0;  // how many stand there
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
