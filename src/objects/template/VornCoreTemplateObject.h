#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VornCoreChars.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {

class KELMARresponse;
class VornCoreActionRecord;
class VornCoreEnginePort;
class VornCoreExtObjectProfile;
class VornCoreIdRecord;
class VornCoreLocalLink;

// The template object of one run (type "TEMPLATE"): the smallest complete
// handler, with a two-phase Init that can create local factors (first phase
// in extended use, the wait loop's end, second phase at the final
// acknowledgement), Read, Delete, execute rights, TemplateA/B and its
// synchronisation record. A lookup answer that is no position is never used
// as an index: not found, may be created and two matches are all "missing".
class VornCoreTemplateObject {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    static bool isMethodSupported(VornObjectMethod method);
    static bool verifySecurityProfile(const VornCoreExtObjectProfile& /*profile*/) { return true; }

    // Finds or makes the object's record from the init request.
    void takeInitRequest(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void finishCommunication(VornCoreEnginePort& engine, const KELMARresponse& response);
    // Once the server acknowledged the init: makes the factors it asked for and synchronises them.
    void createInitFactors(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void templateA(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) { read(idRecord, engine); }
    void deleteObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void setExecuteRight(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void clearExecuteRight(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void doSynchronize(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index);
    void doUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const ActionRecords& records,
                  VornCoreLocalLink* localLink);

    bool isNewObject() const { return newObject_; }
    bool isUsePersonalFactor() const { return usePersonalFactor_; }
    bool isUseComfortFactor() const { return useComfortFactor_; }

private:
    void updateLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index,
                  const ActionRecords& records, VornCoreLocalLink* localLink);
    // The factor branch of createInitFactors; false when it ended the operation.
    bool createFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index,
                      VornObjectParameter kind, AuthVectorType item);
    void changeExecuteRights(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornObjectMethod method);

    OptChars objectName_;
    bool newObject_ = false;
    bool usePersonalFactor_ = false;
    bool useComfortFactor_ = false;
};

}  // namespace vorn
