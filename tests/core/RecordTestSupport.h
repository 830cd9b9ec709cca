#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/records/Mapable.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"

namespace vorn::test {

// The keys a record writes, in the order it writes them.
inline std::vector<std::string> keysOf(const Mapable& record) {
    MappedObject node(record);
    std::vector<std::string> keys;
    for (const auto& entry : node.getMap()) {
        keys.emplace_back(entry.first);
    }
    return keys;
}

template <class T>
T throughText(const T& record) {
    return Serializer::deserialize<T>(Serializer::serialize(record));
}

// A hand-made tree, as an older or foreign file holds it.
class TreeRecord : public Mapable {
public:
    explicit TreeRecord(const MappedObject& node) : node_(node) {}
    void map(MappedObject& target) const override { target.insert(node_); }
    void unmap(const MappedObject&) override {}

private:
    const MappedObject& node_;
};

// The tree written as KSON text and parsed back.
inline std::shared_ptr<MappedObject> viaText(const MappedObject& node) {
    return Serializer::parse(Serializer::serialize(TreeRecord(node)));
}

template <class T>
T fromTree(const MappedObject& node) {
    T record;
    record.unmap(*viaText(node));
    return record;
}

}  // namespace vorn::test
