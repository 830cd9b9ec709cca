#include "foundation/records/Serializer.h"

#include "foundation/records/KSONWriter.h"

namespace vorn {

std::string Serializer::serialize(const Mapable& record) {
    if (std::optional<std::string> text = KSONWriter::write(record)) {
        return std::move(*text);
    }
    const std::shared_ptr<MappedObject> tree = Mapped::createMappedObject(record);
    return KSONStringMapable::toText(*tree);
}

std::shared_ptr<MappedObject> Serializer::parse(std::string_view text) { return KSONStringMapable::toTree(text); }

}  // namespace vorn
