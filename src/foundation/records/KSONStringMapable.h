#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/records/Mapable.h"

namespace vorn {

class Mapped;
class MappedObject;

// A record whose content is one KSON text: map parses the text into a tree,
// unmap writes a tree out as the text. The writer emits no whitespace and
// refuses (RuntimeException starting "Bad maping") what the reader would
// reject: member names outside [A-Za-z][A-Za-z0-9]* or "null", and nesting
// deeper than Parser::MAX_DEPTH.
class KSONStringMapable : public Mapable {
public:
    KSONStringMapable() = default;
    explicit KSONStringMapable(std::optional<std::string> text) : text_(std::move(text)) {}
    // Stored texts carry keys: the held text is wiped with the object.
    ~KSONStringMapable() override;
    KSONStringMapable(const KSONStringMapable& other) = default;
    KSONStringMapable(KSONStringMapable&& other) noexcept = default;
    KSONStringMapable& operator=(const KSONStringMapable& other) = default;
    KSONStringMapable& operator=(KSONStringMapable&& other) noexcept = default;

    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;
    const std::optional<std::string>& getString() const noexcept { return text_; }

    // Whether the reader takes the text as a member name.
    static bool isValidName(std::string_view name);

    // The KSON text of a tree (what unmap holds after) and the tree of a text
    // (what map inserts), without a record in between.
    static std::string toText(const MappedObject& source);
    static std::shared_ptr<MappedObject> toTree(std::string_view text);

private:
    friend class KSONWriter;
    static void unmapNode(const Mapped& node, std::string& out, std::size_t depth);
    static void unmapObject(const MappedObject& node, std::string& out, std::size_t depth);

    std::optional<std::string> text_;
};

}  // namespace vorn
