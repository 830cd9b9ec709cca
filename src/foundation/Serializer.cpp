#include "foundation/Serializer.h"

namespace vorn {

std::string Serializer::serialize(const Mapable& record) {
    const std::shared_ptr<MappedObject> tree = Mapped::createMappedObject(record);
    return *Mapped::unmapFrom<KSONStringMapable>(*tree).getString();
}

std::shared_ptr<MappedObject> Serializer::parse(std::string_view text) {
    const KSONStringMapable source{std::string(text)};
    return Mapped::createMappedObject(source);
}

}  // namespace vorn
