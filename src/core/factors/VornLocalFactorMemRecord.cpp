#include "core/factors/VornLocalFactorMemRecord.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

namespace {

// A stored list without its null elements.
template <class T>
std::vector<std::shared_ptr<T>> readRecords(const MappedObject& source, std::string_view key,
                                            std::vector<std::shared_ptr<T>> current) {
    auto list = VornCoreMapping::readList<T>(source, key, std::move(current));
    std::vector<std::shared_ptr<T>> out;
    if (list) {
        for (auto& item : *list) {
            if (item) {
                out.push_back(std::move(item));
            }
        }
    }
    return out;
}

}  // namespace

void VornLocalFactorMemRecord::map(MappedObject& target) const {
    target.add("userId", userId_);
    target.add("lfRecord", VornCoreMapping::listValue(lfRecord_));
    target.add("vornSharedSecret", vornSharedSecret_);
    target.add("homeSpid", homeSpid_);
    target.add("homeVuxUrl", homeVuxUrl_);
    target.add("homeVuxGuiUrl", homeVuxGuiUrl_);
    target.add("replicaVuxSpid", replicaVuxSpid_);
    const auto type = replicaType_.getStringValue();
    target.add("replicaType", type ? MapValue(std::string(*type)) : MapValue(nullptr));
    target.add("vornSharedSecretId", vornSharedSecretId_);
    target.add("vornSharedSecretArchive", VornCoreMapping::listValue(vornSharedSecretArchive_));
}

void VornLocalFactorMemRecord::unmap(const MappedObject& source) {
    userId_ = VornCoreMapping::requireInt(source, "userId", userId_);
    lfRecord_ = readRecords(source, "lfRecord", std::move(lfRecord_));
    vornSharedSecret_ = source.getByteArray("vornSharedSecret", vornSharedSecret_);
    homeSpid_ = source.getCharArray("homeSpid", homeSpid_);
    homeVuxUrl_ = source.getString("homeVuxUrl", homeVuxUrl_);
    homeVuxGuiUrl_ = source.getString("homeVuxGuiUrl", homeVuxGuiUrl_);
    replicaVuxSpid_ = source.getCharArray("replicaVuxSpid", replicaVuxSpid_);
    const auto current = replicaType_.getStringValue();
    const auto type =
        source.getString("replicaType", current ? std::optional<std::string>(*current) : std::nullopt);
    replicaType_ = ReplicaType::create(type ? std::optional<std::string_view>(*type) : std::nullopt);
    vornSharedSecretId_ = VornCoreMapping::requireLong(source, "vornSharedSecretId", vornSharedSecretId_);
    vornSharedSecretArchive_ = readRecords(source, "vornSharedSecretArchive", std::move(vornSharedSecretArchive_));
}

}  // namespace vorn
