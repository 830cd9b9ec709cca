#pragma once

#include <cstdint>
#include <memory>

#include "core/records/VornCoreActionRecord.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/EOPTypeName.h"

namespace vorn {

// The lookup an Init makes in every named object handler, written once: the
// request that inits the type, the identity's record of the named object,
// and the record added when the identity has none yet.
class VornCoreExtObjectInitLookup {
public:
    // The last input record that inits objects of the type; null when none does.
    static std::shared_ptr<VornCoreActionRecord> request(VornCoreEnginePort& engine, EOPTypeName type);
    // The request of an Init that the method dispatch started, which must be there.
    static std::shared_ptr<VornCoreActionRecord> requiredRequest(VornCoreEnginePort& engine, EOPTypeName type);
    // Runs the object's Init as an implicit one when the run's input inits the
    // type; true when it ran.
    template <class Object>
    static bool runImplicit(Object& object, VornCoreIdRecord& identity, VornCoreEnginePort& engine, EOPTypeName type) {
        if (!request(engine, type)) {
            return false;
        }
        object.init(identity, engine, true);
        return true;
    }
    // The position of the named object of the type an Init reaches, or one of
    // VornCoreMath's markers (none, none yet, ambiguous).
    static std::int32_t find(const OptChars& name, EOPTypeName type, const VornCoreIdRecord& identity);
    // No record to init yet: Init may add one. An ambiguous name is not missing.
    static bool isMissing(std::int32_t index);
    // Adds the record with its profile and returns its position; a record
    // that cannot be found again is refused.
    static std::int32_t add(VornCoreIdRecord& identity, const OptChars& name, EOPTypeName type,
                            std::shared_ptr<VornCoreExtObjectRecord> record,
                            std::shared_ptr<VornCoreExtObjectProfile> profile);
};

}  // namespace vorn
