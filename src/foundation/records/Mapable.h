#pragma once

namespace vorn {

class MappedObject;

// A stored record: it writes its fields into an object node of the record tree
// and reads them back from one. A record type must be default-constructible, so
// that nested records and lists of records can be read back by type.
class Mapable {
public:
    virtual ~Mapable() = default;

    // Record to tree: one add per field, in the order the stored text keeps.
    virtual void map(MappedObject& target) const = 0;
    // Tree to record: getters (mostly with defaults) in any order.
    virtual void unmap(const MappedObject& source) = 0;

protected:
    Mapable() = default;
    Mapable(const Mapable&) = default;
    Mapable(Mapable&&) = default;
    Mapable& operator=(const Mapable&) = default;
    Mapable& operator=(Mapable&&) = default;
};

}  // namespace vorn
