#pragma once

#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "foundation/records/Mapped.h"

namespace vorn {

// A sequence node: an ordered list of nodes that only grows. A null value is
// held as a null node, never as an empty place.
class MappedSequence : public Mapped {
public:
    // The list lives where the node does (the tree's arena, or the heap).
    MappedSequence();
    // Filled from a collection or an array, item by item (Mapped::createMapped).
    explicit MappedSequence(const MapValue& value);
    ~MappedSequence() override;

    std::string toString() const override;
    bool isSequence() const override { return true; }
    MappedSequence& asSequence() override { return *this; }
    const MappedSequence& asSequence() const override { return *this; }

    // Appends createMapped(value): a node is appended itself, not copied.
    void add(MapValue value);
    // A node in hand (a null pointer appends a null node).
    void addNode(std::shared_ptr<Mapped> node);

    const std::pmr::vector<std::shared_ptr<Mapped>>& getSequence() const noexcept { return elements_; }

    // One item per element: get<T>() of each (absent for a null node; an
    // element that is itself a sequence fails).
    template <class T>
    std::vector<std::optional<T>> getList() const;
    template <class T>
    std::vector<std::optional<T>>& getCollection(std::vector<std::optional<T>>& collection) const;

protected:
    void releaseChildren(std::vector<std::shared_ptr<Mapped>>& out) noexcept override;

private:
    friend class Parser;
    void reserveItems(std::size_t count) { elements_.reserve(count); }

    std::pmr::vector<std::shared_ptr<Mapped>> elements_;
};

}  // namespace vorn

#include "foundation/records/MappedObject.h"
