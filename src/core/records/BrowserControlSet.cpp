#include "core/records/BrowserControlSet.h"

#include "foundation/records/MappingUtils.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

void BrowserControlSet::map(MappedObject& node) const {
    node.add("bcValue", bcValue_);
    node.add("bcId", bcId_);
    node.add("bcUrl", bcUrl_);
    node.add("bcSpid", MappingUtils::asString(bcSpid_));
    node.add("index", index_);
}

void BrowserControlSet::unmap(const MappedObject& node) {
    bcValue_ = node.getString("bcValue", bcValue_);
    bcId_ = node.getString("bcId", bcId_);
    bcUrl_ = node.getString("bcUrl", bcUrl_);
    bcSpid_ = MappingUtils::asCharArray(node.getString("bcSpid", MappingUtils::asString(bcSpid_)));
    index_ = node.getInt("index", index_).value_or(index_);
}

bool BrowserControlSet::operator==(const BrowserControlSet& other) const {
    return bcValue_ == other.bcValue_ && bcId_ == other.bcId_ && bcUrl_ == other.bcUrl_ && bcSpid_ == other.bcSpid_ &&
           index_ == other.index_;
}

std::string BrowserControlSet::toString() const {
    std::string out = bcValue_ ? "BrowserControlSet [bcValue(length)=" +
                                     std::to_string(MappingUtils::toUtf16(*bcValue_).size())
                               : std::string("BrowserControlSet [bcValue=null");
    out += ", bcId=" + bcId_.value_or("null");
    out += ", bcUrl=" + bcUrl_.value_or("null");
    out += "]";
    return out;
}

}  // namespace vorn
