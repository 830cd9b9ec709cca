#include "core/factors/VornLocalFactorProviderRecord.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"
#include "foundation/text/NumberFormatException.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

MapValue valueString(std::optional<std::string_view> value) {
    return value ? MapValue(std::string(*value)) : MapValue(nullptr);
}

// An enumeration stored by its value string under `textKey`, or by an older
// file's number under `numberKey`. A value string stored as null (the type
// had none) with no number reads as the enumeration's unknown constant.
template <class E>
E readType(const MappedObject& source, std::string_view textKey, std::string_view numberKey) {
    bool nullText = false;
    if (source.containsKey(textKey)) {
        const auto& node = source.getFromMap(textKey);
        if (node->isPrimitive() && node->asPrimitive().getString()) {
            return E::create(std::optional<std::string_view>(*node->asPrimitive().getString()));
        }
        nullText = node->isNull() || node->isPrimitive();
    }
    if (!source.containsKey(numberKey)) {
        if (nullText) {
            return E::create(std::optional<std::string_view>());
        }
        unsupported();
    }
    const auto& node = source.getFromMap(numberKey);
    if (!node->isPrimitive() || !node->asPrimitive().getString()) {
        unsupported();
    }
    try {
        return E::create(node->asPrimitive().getInt());
    } catch (const NumberFormatException&) {
        unsupported();
    }
}

}  // namespace

void VornLocalFactorProviderRecord::map(MappedObject& target) const {
    target.add("spid", spid_);
    target.add("vuxUrl", vuxUrl_);
    target.add("voName", voName_);
    target.add("extObjectTypeString", extObjectType_ ? valueString(extObjectType_->getValue()) : MapValue(nullptr));
    target.add("referenceAuthValue", referenceAuthValue_);
    target.add("indexString", valueString(authVectorType_.getValue()));
    target.add("localFactorType", localFactorType_.getIntValue());
    target.add("timeLock", timeLock_);
    target.add("localFactorBufferTime", localFactorBufferTime_);
    target.add("localFactorBufferRefreshEnabled", localFactorBufferRefreshEnabled_);
    target.add("newReferenceAuthValue", newReferenceAuthValue_);
    target.add("newReferenceTimeStamp", newReferenceTimeStamp_);
    target.add("lastLfChangeTimeStamp", lastLfChangeTimeStamp_);
    target.add("referenceId", referenceId_);
    target.add("newReferenceId", newReferenceId_);
    target.add("revokedRfId", revokedRfId_);
    target.add("revokedRfUid", revokedRfUid_);
    target.add("oldRevokedRfId", oldRevokedRfId_);
}

void VornLocalFactorProviderRecord::unmap(const MappedObject& source) {
    spid_ = source.getCharArray("spid", spid_);
    vuxUrl_ = source.getString("vuxUrl");  // required
    voName_ = source.getCharArray("voName", voName_);
    extObjectType_ = readType<EOPTypeName>(source, "extObjectTypeString", "extObjectType");
    referenceAuthValue_ = source.getByteArray("referenceAuthValue", referenceAuthValue_);
    authVectorType_ = readType<AuthVectorType>(source, "indexString", "index");
    localFactorType_ =
        LocalFactorTechnology::create(VornCoreMapping::requireInt(source, "localFactorType", localFactorType_.getIntValue()));
    timeLock_ = *VornCoreMapping::readObject<VornLocalFactorTimeLock>(source, "timeLock", timeLock_);
    localFactorBufferTime_ = VornCoreMapping::requireInt(source, "localFactorBufferTime", localFactorBufferTime_);
    localFactorBufferRefreshEnabled_ =
        VornCoreMapping::requireBoolean(source, "localFactorBufferRefreshEnabled", localFactorBufferRefreshEnabled_);
    newReferenceAuthValue_ = source.getByteArray("newReferenceAuthValue", newReferenceAuthValue_);
    newReferenceTimeStamp_ = VornCoreMapping::requireLong(source, "newReferenceTimeStamp", newReferenceTimeStamp_);
    lastLfChangeTimeStamp_ = VornCoreMapping::requireLong(source, "lastLfChangeTimeStamp", lastLfChangeTimeStamp_);
    referenceId_ = VornCoreMapping::requireInt(source, "referenceId", referenceId_);
    newReferenceId_ = VornCoreMapping::requireInt(source, "newReferenceId", newReferenceId_);
    revokedRfId_ = VornCoreMapping::requireInt(source, "revokedRfId", revokedRfId_);
    revokedRfUid_ = source.getByteArray("revokedRfUid", revokedRfUid_);
    oldRevokedRfId_ = VornCoreMapping::requireInt(source, "oldRevokedRfId", oldRevokedRfId_);
}

}  // namespace vorn
