#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/soap/SOAPElement.h"
#include "protocol/messages/soap/SOAPUtils.h"

namespace vorn::test {

// The XML text of any message object under the given element name, written
// by the generic writer (so server parts can be shown too).
template <class T>
std::string render(const T& message, std::string_view elementName) {
    return SOAPUtils::elementToString(*MessageFields::write(message, elementName));
}

// A server part read from XML text whose root element is the part itself.
template <class T>
T readPart(const std::string& xml) {
    auto root = SOAPUtils::parse(xml);
    EXPECT_NE(root, nullptr) << xml;
    T part;
    part.deserialize(root.get());
    return part;
}

inline std::vector<std::string> childNames(const SOAPElement& element) {
    std::vector<std::string> names;
    for (const auto& child : element.getChildren()) {
        names.push_back(child->isTextElement() ? std::string("#text") : child->getTagName());
    }
    return names;
}

inline char kindCode(FieldKind kind) {
    switch (kind) {
        case FieldKind::TEXT:
            return 't';
        case FieldKind::BYTES:
            return 'b';
        case FieldKind::INTEGER:
            return 'i';
        case FieldKind::LIMIT_TIME:
        case FieldKind::LIMIT_COUNT:
            return 'l';
        case FieldKind::COMPONENT:
            return 'c';
        case FieldKind::LIST:
            return 'v';
        case FieldKind::TEXT_LIST:
            return 'n';
    }
    return '?';
}

// A type's table as "name:kind" words, kinds t text, b bytes, i integer,
// l limit, c component, v list, n text list.
template <class T>
std::string describe() {
    std::string out;
    for (const auto& field : T::fields()) {
        if (!out.empty()) out += ' ';
        out += std::string(field.name) + ':' + kindCode(field.kind);
    }
    return out;
}

inline std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

}  // namespace vorn::test
