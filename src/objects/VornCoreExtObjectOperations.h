#pragma once

#include <cstdint>
#include <optional>

#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/WaitMessage.h"

namespace vorn {

class KELMARresponse;
class VornCoreEnginePort;
class VornCoreIdRecord;

// The operations that several object handlers serve alike, written once:
// the plain Read and Delete of a named object, an Init's end, and the end of
// a wait that an Init or a method started.
class VornCoreExtObjectOperations {
public:
    // The position of the object that the first request names, for the
    // method; none, and "no such object" for the run, when it is missing.
    static std::optional<std::int32_t> locate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, EOPTypeName type,
                                              VornObjectMethod method);
    // The stored name and type of the named object; "no such object" when it is missing.
    static void read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, EOPTypeName type);
    // Removes the named object; "nothing to do" when there is none.
    static void deleteObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, EOPTypeName type);
    // An Init of a name two objects share is answered "no such object" and
    // adds no third record of it; true when the Init ends here.
    static bool isAmbiguousInit(std::int32_t index, VornCoreEnginePort& engine);
    // The end of an Init of the object at the position: the factors see it;
    // a new object has the management object initialised and names itself in
    // the reply; an Init that found its object has nothing to do, which an
    // implicit one does not say.
    static void finishInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index, bool created,
                           bool implicit);
    // The server's wait reply: an accepted one ends the wait, any other leaves it.
    static void finishCommunication(VornCoreEnginePort& engine, const KELMARresponse& response);
    // Starts the run's wait for the object's method, with the message and the delay of its wait rounds.
    static void startWaiting(VornCoreEnginePort& engine, WaitMessage command, std::int32_t delay, EOPTypeName type,
                             VornObjectMethod method);
    // Ends the run's wait; a run without one is malformed.
    static void endWaiting(VornCoreEnginePort& engine);
};

}  // namespace vorn
