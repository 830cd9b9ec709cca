/*
 * Turns a MapValue into a node of the record tree and takes trees apart without deep recursion.
 * createMapped tests the held kind step by step: absent, ready node, primitive, bytes, characters,
 * record, then lists; the first match decides, and a value without one throws. For the taking
 * apart, releaseChild moves solely owned children into a pending list, which dismantle works off
 * in a loop, so a deep tree does not use up the call stack.
 */
#include "foundation/records/Mapped.h"

#include <algorithm>
#include <charconv>

#include <openssl/crypto.h>

#include "foundation/text/Base64.h"
#include "foundation/records/InstanceOfDefault.h"
#include "foundation/records/MappingUtils.h"
#include "foundation/records/MappedArena.h"
#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

namespace {

[[noreturn]] void badObjectType() { throw RuntimeException(std::string("Bad object type!")); }

// Shortest form that reads back as the same value, fixed or scientific: 2.5 stays 2.5, while
// 100000.0 becomes 1e+05.
template <class F>
std::string floatText(F value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A primitive node for a text made on the way (keys as Base64 among them):
// the node takes a copy, the text is wiped.
std::shared_ptr<Mapped> primitiveOf(std::string&& text) {
    std::string made = std::move(text);
    auto node = MappedArena::make<MappedPrimitive>(std::string_view(made));
    if (!made.empty()) {
        OPENSSL_cleanse(made.data(), made.size());
    }
    return node;
}

}  // namespace

// The value must hold one of the kinds tested here or a string, since the last line dereferences
// as<std::string>() unchecked. createMapped asks instanceofPrimitive before it calls this.
std::string Mapped::primitiveText(const MapValue& value) {
    if (const auto* v = value.as<std::int32_t>()) {
        return std::to_string(*v);
    }
    if (const auto* v = value.as<std::int8_t>()) {
        return std::to_string(static_cast<int>(*v));
    }
    if (const auto* v = value.as<std::int64_t>()) {
        return std::to_string(*v);
    }
    if (const auto* v = value.as<double>()) {
        return floatText(*v);
    }
    if (const auto* v = value.as<float>()) {
        return floatText(*v);
    }
    if (const auto* v = value.as<bool>()) {
        return *v ? "true" : "false";
    }
    if (const auto* v = value.as<char16_t>()) {
        return MappingUtils::toUtf8(CharArray{*v});
    }
    return *value.as<std::string>();
}

MappedObject& Mapped::asObject() { badObjectType(); }
const MappedObject& Mapped::asObject() const { badObjectType(); }
MappedSequence& Mapped::asSequence() { badObjectType(); }
const MappedSequence& Mapped::asSequence() const { badObjectType(); }
MappedPrimitive& Mapped::asPrimitive() { badObjectType(); }
const MappedPrimitive& Mapped::asPrimitive() const { badObjectType(); }

void Mapped::releaseChildren(std::vector<std::shared_ptr<Mapped>>& /*out*/) noexcept {}

// Moves the child into the list and leaves the pointer empty, provided the child is a branch with
// no other owner; otherwise the pointer is not touched.
void Mapped::releaseChild(std::shared_ptr<Mapped>& child, std::vector<std::shared_ptr<Mapped>>& out) noexcept {
    // Leaves have nothing beneath them; a node shared with another owner is not ours to take apart.
    if (!child || !child->branch_ || child.use_count() != 1) {
        return;
    }
    try {
        // push_back finds room before it moves the pointer, so after a failed allocation child
        // still owns its node.
        out.push_back(std::move(child));
    } catch (...) {
        // No memory for the list: this child is destroyed the ordinary way.
    }
}

void Mapped::dismantle(std::vector<std::shared_ptr<Mapped>>& pending) noexcept {
    while (!pending.empty()) {
        // The node leaves the list before releaseChildren appends to that same list, and the
        // list's own reference no longer counts in the test below.
        std::shared_ptr<Mapped> node = std::move(pending.back());
        pending.pop_back();
        if (node.use_count() == 1) {
            // Children are appended behind what was waiting. With X waiting and children A and B
            // added, the list is X, A, B; reversing from this mark gives X, B, A, so A is popped
            // next.
            const std::size_t from = pending.size();
            node->releaseChildren(pending);
            // First child first: the walk goes through the tree in the order it was made.
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(from), pending.end());
        }
        // node goes here, with no object or sequence left beneath it
    }
}

const InstanceOf& Mapped::instanceOf() {
    static const InstanceOfDefault tests;
    return tests;
}

bool Mapped::instanceofMapping(const MapValue& value) { return value.as<MapValue::Node>() != nullptr; }

bool Mapped::instanceofPrimitive(const MapValue& value) {
    const InstanceOf& is = instanceOf();
    return is.oNumber(value) || is.oString(value) || is.oBoolean(value) || is.oChar(value);
}

bool Mapped::instanceofMapable(const MapValue& value) { return value.as<MapValue::Record>() != nullptr; }

bool Mapped::instanceofCollection(const MapValue& value) { return value.as<MapValue::Collection>() != nullptr; }

bool Mapped::instanceofArray(const MapValue& value) {
    return instanceOf().oObjArray(value) || instanceofPrimitivesArray(value);
}

bool Mapped::instanceofPrimitivesArray(const MapValue& value) {
    const InstanceOf& is = instanceOf();
    return is.oByteArray(value) || is.oDoubleArray(value) || is.oFloatArray(value) || is.oIntArray(value) ||
           is.oLongArray(value);
}

std::shared_ptr<Mapped> Mapped::createMapped(const MapValue& value) {
    const InstanceOf& is = instanceOf();
    if (value.isAbsent()) {
        return MappedNull::shared();
    }
    if (instanceofMapping(value)) {
        // The node itself is returned: added in two places it has two owners, and releaseChild
        // leaves it alone while both live.
        return *value.as<MapValue::Node>();
    }
    if (instanceofPrimitive(value)) {
        if (const auto* text = value.as<std::string>()) {
            return MappedArena::make<MappedPrimitive>(std::string_view(*text));
        }
        return primitiveOf(primitiveText(value));
    }
    // Has to come before the array test below, which accepts bytes too and would make a sequence
    // of them.
    if (is.oByteArray(value)) {
        return primitiveOf(Base64::encode(*value.as<Bytes>()));
    }
    if (is.oCharArray(value)) {
        return primitiveOf(MappingUtils::toUtf8(*value.as<CharArray>()));
    }
    if (instanceofMapable(value)) {
        return createMappedObject(value.as<MapValue::Record>()->get());
    }
    if (instanceofCollection(value) || instanceofArray(value)) {
        return MappedArena::make<MappedSequence>(value);
    }
    throw RuntimeException("Non supported object for serialization!: " + value.typeName() + " " + value.text());
}

// A string is moved out and its text wiped, so the caller must not count on it afterwards; other
// kinds go to the overload above.
std::shared_ptr<Mapped> Mapped::createMapped(MapValue&& value) {
    if (std::string* text = value.asMutable<std::string>()) {
        return primitiveOf(std::move(*text));
    }
    return createMapped(static_cast<const MapValue&>(value));
}

std::shared_ptr<MappedObject> Mapped::createMappedObject(const Mapable& record) {
    // Named, so that the scope stays open until the node is made; a nested record comes back here
    // through createMapped and opens its own.
    const MappedArena::Scope arena;
    return MappedArena::make<MappedObject>(record);
}

}  // namespace vorn
