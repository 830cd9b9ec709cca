#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "protocol/messages/soap/SOAPElement.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// How a field travels: text as the element's text, bytes as Base64 text,
// integers as decimal text, components as nested elements, lists as repeated
// elements of one name, limits as text with a schema type attribute.
enum class FieldKind : std::uint8_t { TEXT, BYTES, INTEGER, LIMIT_TIME, LIMIT_COUNT, COMPONENT, LIST, TEXT_LIST };

// One row of a message type's field table: its wire name and the writer and
// reader of that one field. The table order is the child order on the wire
// and the order of reading.
template <class T>
struct MessageField {
    std::string_view name;
    FieldKind kind;
    void (*write)(const T& message, SOAPElement& parent, std::string_view name);
    void (*read)(T& message, const SOAPElement& from, std::string_view name);
};

// The one generic writer and reader over a type's table, and the factories of
// its rows. A type lists `static std::span<const MessageField<T>> fields()`.
class MessageFields {
public:
    template <class T>
    static std::unique_ptr<SOAPElement> write(const T& message, std::string_view elementName) {
        auto element = std::make_unique<SOAPElement>(std::string(elementName));
        writeInto(message, *element);
        return element;
    }

    template <class T>
    static void writeInto(const T& message, SOAPElement& element) {
        for (const auto& field : T::fields()) {
            field.write(message, element, field.name);
        }
    }

    // Reading never fails on content: what is missing or unreadable stays unset.
    template <class T>
    static void read(T& message, const SOAPElement* element) {
        if (element == nullptr || element->isEmpty()) {
            return;
        }
        for (const auto& field : T::fields()) {
            field.read(message, *element, field.name);
        }
    }

    template <auto Member>
    static constexpr auto field(std::string_view name) {
        using Message = typename Traits<decltype(Member)>::Class;
        using FieldType = typename Traits<decltype(Member)>::Type;
        return MessageField<Message>{name, kindOf<FieldType>(), &writeField<Member>, &readField<Member>};
    }

    // A limit: a number or the token "unlimited", typed for 64-bit times or
    // 32-bit counts.
    template <auto Member, FieldKind Kind>
    static constexpr auto limit(std::string_view name) {
        static_assert(Kind == FieldKind::LIMIT_TIME || Kind == FieldKind::LIMIT_COUNT);
        using Message = typename Traits<decltype(Member)>::Class;
        return MessageField<Message>{name, Kind, &writeLimit<Member, Kind>, &readField<Member>};
    }

private:
    static void writeLimitValue(SOAPElement& parent, std::string_view name, const std::string& value, bool time);

    template <class P>
    struct Traits;
    template <class C, class M>
    struct Traits<M C::*> {
        using Class = C;
        using Type = M;
    };

    template <class X>
    struct IsShared : std::false_type {};
    template <class X>
    struct IsShared<std::shared_ptr<X>> : std::true_type {};
    template <class X>
    struct IsList : std::false_type {};
    template <class X>
    struct IsList<std::optional<std::vector<std::shared_ptr<X>>>> : std::true_type {
        using Entry = X;
    };

    template <class M>
    static constexpr FieldKind kindOf() {
        if constexpr (std::is_same_v<M, std::optional<std::string>>) {
            return FieldKind::TEXT;
        } else if constexpr (std::is_same_v<M, OptBytes>) {
            return FieldKind::BYTES;
        } else if constexpr (std::is_same_v<M, std::optional<std::int32_t>>) {
            return FieldKind::INTEGER;
        } else if constexpr (std::is_same_v<M, std::optional<std::vector<std::string>>>) {
            return FieldKind::TEXT_LIST;
        } else if constexpr (IsShared<M>::value) {
            return FieldKind::COMPONENT;
        } else {
            static_assert(IsList<M>::value, "no wire form for this member type");
            return FieldKind::LIST;
        }
    }

    template <auto Member>
    static void writeField(const typename Traits<decltype(Member)>::Class& message, SOAPElement& parent,
                           std::string_view name) {
        using FieldType = typename Traits<decltype(Member)>::Type;
        const FieldType& value = message.*Member;
        if constexpr (std::is_same_v<FieldType, std::optional<std::string>>) {
            if (value) {
                parent.addChild(std::make_unique<SOAPElement>(std::string(name), std::string_view(*value)));
            }
        } else if constexpr (std::is_same_v<FieldType, OptBytes>) {
            if (value) {
                parent.addChild(std::make_unique<SOAPElement>(std::string(name), std::span<const std::uint8_t>(*value)));
            }
        } else if constexpr (std::is_same_v<FieldType, std::optional<std::int32_t>>) {
            if (value) {
                parent.addChild(std::make_unique<SOAPElement>(std::string(name), static_cast<std::int64_t>(*value)));
            }
        } else if constexpr (std::is_same_v<FieldType, std::optional<std::vector<std::string>>>) {
            if (value) {
                for (const auto& entry : *value) {
                    parent.addChild(std::make_unique<SOAPElement>(std::string(name), std::string_view(entry)));
                }
            }
        } else if constexpr (IsShared<FieldType>::value) {
            if (value) {
                parent.addChild(write(*value, name));
            }
        } else if (value) {
            for (const auto& entry : *value) {
                if (entry) {
                    parent.addChild(write(*entry, name));
                }
            }
        }
    }

    template <auto Member>
    static void readField(typename Traits<decltype(Member)>::Class& message, const SOAPElement& from,
                          std::string_view name) {
        using FieldType = typename Traits<decltype(Member)>::Type;
        FieldType& value = message.*Member;
        if constexpr (std::is_same_v<FieldType, std::optional<std::string>>) {
            if (auto text = from.getElementTextValue(name)) {
                value = std::move(text);
            }
        } else if constexpr (std::is_same_v<FieldType, OptBytes>) {
            if (auto bytes = from.getElementByteArrayValue(name)) {
                value = std::move(bytes);
            }
        } else if constexpr (std::is_same_v<FieldType, std::optional<std::int32_t>>) {
            if (auto number = from.getElementIntegerValue(name)) {
                value = number;
            }
        } else if constexpr (std::is_same_v<FieldType, std::optional<std::vector<std::string>>>) {
            std::vector<std::string> texts;
            for (const SOAPElement* found : from.getAllElementsByTagName(name)) {
                if (const SOAPElement* text = found->firstTextChild()) {
                    texts.push_back(text->getText());
                }
            }
            if (!texts.empty()) {
                value = std::move(texts);
            }
        } else if constexpr (IsShared<FieldType>::value) {
            using Component = typename FieldType::element_type;
            if (const SOAPElement* found = from.getElementByTagName(name)) {
                auto component = std::make_shared<Component>();
                read(*component, found);
                value = std::move(component);
            }
        } else {
            using Entry = typename IsList<FieldType>::Entry;
            const auto found = from.getAllElementsByTagName(name);
            if (!found.empty()) {
                std::vector<std::shared_ptr<Entry>> entries;
                entries.reserve(found.size());
                for (const SOAPElement* element : found) {
                    auto entry = std::make_shared<Entry>();
                    read(*entry, element);
                    entries.push_back(std::move(entry));
                }
                value = std::move(entries);
            }
        }
    }

    template <auto Member, FieldKind Kind>
    static void writeLimit(const typename Traits<decltype(Member)>::Class& message, SOAPElement& parent,
                           std::string_view name) {
        const std::optional<std::string>& value = message.*Member;
        if (!value) {
            return;
        }
        writeLimitValue(parent, name, *value, Kind == FieldKind::LIMIT_TIME);
    }
};

}  // namespace vorn
