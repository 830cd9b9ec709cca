/*
 * Converts between record trees and KSON text. Reading runs a `Parser` over the text; writing
 * recurses between `unmapObject` and `unmapNode`, which append to one string. Depth counts nested
 * objects and lists together, with the root at 1. `KSONWriter` calls `unmapNode` as well, so both
 * must agree on what depth means.
 */
#include "foundation/records/KSONStringMapable.h"

#include <openssl/crypto.h>

#include "foundation/records/Lexan.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Parser.h"
#include "foundation/records/StringReader.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

KSONStringMapable::~KSONStringMapable() {
    if (text_ && !text_->empty()) {
        // A plain overwrite just before the memory is released could be optimised away;
        // `OPENSSL_cleanse` is not.
        OPENSSL_cleanse(text_->data(), text_->size());
    }
}

bool KSONStringMapable::isValidName(std::string_view name) {
    // The empty test must come first, because `front()` on an empty view is undefined. The cast
    // keeps bytes above 0x7F from turning negative where `char` is signed.
    if (name.empty() || !Lexan::isLetter(static_cast<unsigned char>(name.front()))) {
        return false;
    }
    // Every save checks every member name: one pass without a branch per character.
    unsigned char all = 1;
    for (const char c : name) {
        all &= Lexan::nameCharacter(c);
    }
    // "null" is refused as a name because it is the bare word written for an absent value.
    return all != 0 && name != "null";
}

std::shared_ptr<MappedObject> KSONStringMapable::toTree(std::string_view text) {
    StringReader reader(StringReader::Borrowed{}, text);
    Parser parser(reader);
    return parser.parse();
}

std::string KSONStringMapable::toText(const MappedObject& source) {
    std::string out;
    unmapObject(source, out, 1);
    return out;
}

void KSONStringMapable::map(MappedObject& target) const {
    // An absent text is parsed as an empty one.
    StringReader reader(StringReader::Borrowed{}, text_ ? std::string_view(*text_) : std::string_view());
    Parser parser(reader);
    // Parsing finishes before `target` is touched, so a text that fails to parse leaves the target
    // as it was.
    const std::shared_ptr<MappedObject> parsed = parser.parse();
    target.insert(*parsed);
}

// The assignment happens only after `toText` returns, so a refused tree leaves the held text
// unchanged.
void KSONStringMapable::unmap(const MappedObject& source) { text_ = toText(source); }

// `depth` is this object's own level. On a throw `out` is left with a partial text, which the
// caller must not use.
void KSONStringMapable::unmapObject(const MappedObject& node, std::string& out, std::size_t depth) {
    // What the reader would refuse is refused here, so that a saved file loads.
    if (depth > Parser::MAX_DEPTH) {
        throw RuntimeException("Bad maping - nesting deeper than " + std::to_string(Parser::MAX_DEPTH));
    }
    out.push_back('{');
    bool first = true;
    for (const auto& [name, value] : node.getMap()) {
        if (!isValidName(name)) {
            // The refused name may hold any character, so it is escaped for the message.
            throw RuntimeException("Bad maping - member name \"" + Lexan::escapeValue(name) + "\"");
        }
        if (!first) {
            out.push_back(',');
        }
        first = false;
        // Names are written without quotes or escapes, which is why they are checked first: a "="
        // or "," inside one would change the structure. Members a with text 1 and b with null give
        // {a="1",b=null}.
        out += name;
        out.push_back('=');
        unmapNode(*value, out, depth);
    }
    out.push_back('}');
}

// Here `depth` is the level of the object or list that holds the node, so a nested container is
// one deeper.
void KSONStringMapable::unmapNode(const Mapped& node, std::string& out, std::size_t depth) {
    if (node.isObject()) {
        unmapObject(node.asObject(), out, depth + 1);
    } else if (node.isSequence()) {
        // Even an empty list takes up a level: inside an object at `MAX_DEPTH` a text member is
        // written, but a list is refused.
        if (depth + 1 > Parser::MAX_DEPTH) {
            throw RuntimeException("Bad maping - nesting deeper than " + std::to_string(Parser::MAX_DEPTH));
        }
        out.push_back('[');
        bool first = true;
        for (const auto& element : node.asSequence().getSequence()) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            // The list's own level is passed on, so an object in a list in the root is at level 3.
            unmapNode(*element, out, depth + 1);
        }
        out.push_back(']');
    } else if (node.isPrimitive()) {
        const auto& text = node.asPrimitive().getString();
        // Absent and empty differ: absent text becomes a bare null, empty text becomes a pair of
        // quotes, and the text "null" stays quoted.
        if (text) {
            out.push_back('"');
            Lexan::appendEscaped(out, *text);
            out.push_back('"');
        } else {
            out += "null";
        }
    } else if (node.isNull()) {
        out += "null";
    } else {
        // Reached by a node that is none of the four kinds; throwing avoids a text with a value
        // missing after its equals sign.
        throw RuntimeException(std::string("Bad maping"));
    }
}

}  // namespace vorn
