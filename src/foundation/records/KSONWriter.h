#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class Mapable;
class MapValue;

// Writes a record's KSON text while its map runs, without building the record
// tree: each member goes out as the record adds it. The text is the one the
// tree would give. Where that cannot be vouched for - a record that reads or
// replaces the object it is filling, a member name given twice, a name or a
// nesting the reader would refuse, a value the tree does not take, any failure
// on the way - the writer gives up and the caller takes the tree, which then
// gives the same text or raises the same error.
class KSONWriter {
public:
    // The record's text; absent where the tree must decide.
    static std::optional<std::string> write(const Mapable& record);
    // The record's raw form, in place of what `out` held (its room is kept
    // and not wiped first): every member's name and value with its kind and
    // length, none of the text's quoting and encodings. Two records of the
    // same raw form have the same text. False, and `out` wiped, where the
    // text would be the tree's. The raw form carries whatever the record
    // does: the caller wipes it when done.
    static bool writeRaw(const Mapable& record, std::string& out);
    // Whether `text` starts with the record's text (the one write gives),
    // whose length then goes to `length`. The text is made and compared a
    // piece at a time, never whole, and the first piece that differs ends
    // it. False too where write gives none.
    static bool startsText(const Mapable& record, std::string_view text, std::size_t& length);

    KSONWriter(const KSONWriter&) = delete;
    KSONWriter& operator=(const KSONWriter&) = delete;

private:
    friend class MappedObject;

    struct GiveUp {};  // not a std::exception: a record's own handlers let it pass

    KSONWriter() = default;
    ~KSONWriter();  // the text carries keys: a text not handed out is wiped

    // From an object node in writing mode (MappedObject::add; the name is trimmed).
    void member(std::size_t frame, std::string_view name, const MapValue& value);
    // Any other use of an object node in writing mode: the tree must do it.
    [[noreturn]] void giveUp();
    void markFailed() noexcept { failed_ = true; }

    void value(const MapValue& value, std::size_t depth);
    void record(const Mapable& record, std::size_t depth);
    void sequence(const MapValue& value, std::size_t depth);
    void quoted(std::string_view text);
    void put(std::string_view text);
    void put(char c);
    void grow(std::size_t more);

    // One object being written: whether a member went out yet, and the names
    // so far (as hashes, with a one-word filter in front of the list).
    struct Frame {
        std::size_t hashesFrom;
        std::uint64_t filter;
        std::size_t depth;
        bool empty;
    };

    // In the raw form: a kind, a length and the bytes; a value by its kind.
    void rawLeaf(char kind, std::string_view bytes);
    void rawValue(const MapValue& value, std::size_t depth);

    // While comparing: what was written so far matches the first
    // `matched_` characters of `expected_`; the rest is in `out_`.
    void compareWritten();

    std::string out_;
    std::string_view expected_;
    std::size_t matched_ = 0;
    bool comparing_ = false;
    std::vector<Frame> frames_;
    std::vector<std::uint64_t> hashes_;
    bool failed_ = false;
    bool raw_ = false;
};

}  // namespace vorn
