#include "foundation/records/MappedSequence.h"

#include "foundation/records/MappedArena.h"

namespace vorn {

namespace {

template <class V>
void addEach(MappedSequence& sequence, const std::vector<V>& items) {
    for (const V& item : items) {
        sequence.add(MapValue(item));
    }
}

}  // namespace

MappedSequence::MappedSequence() : Mapped(true), elements_(MappedArena::resource()) {}

MappedSequence::MappedSequence(const MapValue& value) : MappedSequence() {
    if (const auto* collection = value.as<MapValue::Collection>()) {
        elements_.reserve(collection->items.size());
        for (const MapValue& item : collection->items) {
            add(item);
        }
    } else if (const auto* ints = value.as<std::vector<std::int32_t>>()) {
        addEach(*this, *ints);
    } else if (const auto* floats = value.as<std::vector<float>>()) {
        addEach(*this, *floats);
    } else if (const auto* doubles = value.as<std::vector<double>>()) {
        addEach(*this, *doubles);
    } else if (const auto* longs = value.as<std::vector<std::int64_t>>()) {
        addEach(*this, *longs);
    } else if (const auto* objects = value.as<MapValue::ObjArray>()) {
        for (const MapValue& item : objects->items) {
            add(item);
        }
    } else {
        // Byte and character arrays become primitives before they get here.
        add(value);
    }
}

MappedSequence::~MappedSequence() {
    std::vector<std::shared_ptr<Mapped>> pending;
    releaseChildren(pending);
    dismantle(pending);
}

void MappedSequence::releaseChildren(std::vector<std::shared_ptr<Mapped>>& out) noexcept {
    for (auto& element : elements_) {
        releaseChild(element, out);
    }
}

std::string MappedSequence::toString() const {
    std::string out = "[";
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += elements_[i]->toString();
    }
    return out + "]";
}

void MappedSequence::add(MapValue value) { elements_.push_back(Mapped::createMapped(std::move(value))); }

void MappedSequence::addNode(std::shared_ptr<Mapped> node) {
    if (!node) {
        node = MappedNull::shared();
    }
    elements_.push_back(std::move(node));
}

}  // namespace vorn
