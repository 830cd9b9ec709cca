#include "core/run/VornCoreRemovalReport.h"

namespace vorn {

std::string VornCoreRemovalReport::toString() const {
    std::string out;
    const auto list = [&out](const char* name, const std::vector<std::string>& spids) {
        out += out.empty() ? "" : "; ";
        out += name;
        for (std::size_t i = 0; i < spids.size(); ++i) {
            out += (i == 0 ? " " : ", ") + spids[i];
        }
    };
    list("removed:", removed_);
    list("refused:", refused_);
    list("unreachable:", unreachable_);
    return out;
}

}  // namespace vorn
