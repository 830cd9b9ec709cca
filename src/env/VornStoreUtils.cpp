/*
 * Serializes a record and stores its text through the disc's verified write; serialization
 * exceptions give false.
 */
#include "env/VornStoreUtils.h"

namespace vorn {

bool VornStoreUtils::store(const std::string& name, const Mapable& record, VornStoreDisc& disc) {
    try {
        return disc.secureWriteTxtFile(name, Serializer::serialize(record)) == 1;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vorn
