#include "core/protocol/VornCoreAuthVector.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

void VornCoreAuthVector::map(MappedObject& node) const {
    node.add("authValue", authValue_);
    const auto value = type_.getValue();
    node.add("indexString", value ? MapValue(std::string(*value)) : MapValue(nullptr));
    node.add("secondaryIndex", secondaryIndex_);
}

void VornCoreAuthVector::unmap(const MappedObject& node) {
    authValue_ = node.getByteArray("authValue", authValue_);
    std::optional<std::string> text;
    try {
        text = node.getString("indexString");
    } catch (const RuntimeException&) {
        text.reset();
    }
    if (text) {
        type_ = AuthVectorType::create(std::optional<std::string_view>(*text));
    } else if (!node.containsKey("index") && node.containsKey("indexString") &&
               node.getFromMap("indexString")->isNull()) {
        // An item of unknown type is written with a null type text and no
        // legacy number; it reads back as unknown rather than failing the file.
        type_ = AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
    } else {
        std::optional<std::int32_t> legacy;
        try {
            legacy = node.getInt("index");
        } catch (const Exception&) {
            legacy.reset();
        }
        if (!legacy) {
            unsupported();
        }
        type_ = AuthVectorType::create(*legacy);
    }
    secondaryIndex_ = VornCoreMapping::requireInt(node, "secondaryIndex", secondaryIndex_);
}

}  // namespace vorn
