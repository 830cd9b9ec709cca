#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/records/InstanceOf.h"
#include "foundation/records/MapValue.h"

namespace vorn {

class MappedObject;
class MappedSequence;
class MappedPrimitive;

// A node of the record tree: an object (MappedObject), a sequence
// (MappedSequence), a primitive holding one text (MappedPrimitive) or null
// (MappedNull). Trees are built and read by one thread at a time.
// Include "foundation/MappedObject.h" for the typed reads (get<T>).
class Mapped {
public:
    virtual ~Mapped() = default;
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;

    // Diagnostic text only; the KSON form does not use it.
    virtual std::string toString() const = 0;

    // The node as that kind; callers test the kind first (a wrong kind raises
    // "Bad object type!").
    virtual MappedObject& asObject();
    virtual const MappedObject& asObject() const;
    virtual MappedSequence& asSequence();
    virtual const MappedSequence& asSequence() const;
    virtual MappedPrimitive& asPrimitive();
    virtual const MappedPrimitive& asPrimitive() const;

    virtual bool isNull() const { return false; }
    virtual bool isPrimitive() const { return false; }
    virtual bool isObject() const { return false; }
    virtual bool isSequence() const { return false; }

    // The node read back as one value of type T: absent for a null node, a
    // record read by unmap for an object node, the converted text for a
    // primitive; a sequence node fails ("Unsupported operation - maybe sequence
    // inside sequence.").
    template <class T>
    std::optional<T> get() const;

    // The node for a value (absent: null node; a node: itself; numbers, texts,
    // booleans, characters, byte and char arrays: primitive; a record: object;
    // a collection or array: sequence). Other kinds fail with
    // "Non supported object for serialization!: " + type + " " + text.
    static std::shared_ptr<Mapped> createMapped(const MapValue& value);
    // The same; a text is moved into its node rather than copied.
    static std::shared_ptr<Mapped> createMapped(MapValue&& value);
    static std::shared_ptr<MappedObject> createMappedObject(const Mapable& record);
    // A new record of type T read from the object node.
    template <class T>
    static T unmapFrom(const MappedObject& node);

    // The text of the primitive node made for a value that passes instanceofPrimitive.
    static std::string primitiveText(const MapValue& value);

    static bool instanceofMapping(const MapValue& value);
    static bool instanceofPrimitive(const MapValue& value);
    static bool instanceofMapable(const MapValue& value);
    static bool instanceofCollection(const MapValue& value);
    static bool instanceofArray(const MapValue& value);
    static bool instanceofPrimitivesArray(const MapValue& value);

    // The process-wide type tests, made on first use.
    static const InstanceOf& instanceOf();

protected:
    Mapped() = default;
    // Object and sequence nodes say so here, so teardown can tell them from
    // leaves without a call through the table.
    explicit Mapped(bool branch) noexcept : branch_(branch) {}

    // Teardown without recursion: a node moves the object and sequence nodes
    // it alone owns into the list, and the list is emptied in a loop, so a
    // tree nested a million levels deep does not exhaust the stack.
    virtual void releaseChildren(std::vector<std::shared_ptr<Mapped>>& out) noexcept;
    static void releaseChild(std::shared_ptr<Mapped>& child, std::vector<std::shared_ptr<Mapped>>& out) noexcept;
    static void dismantle(std::vector<std::shared_ptr<Mapped>>& pending) noexcept;

private:
    bool branch_ = false;
};

}  // namespace vorn
