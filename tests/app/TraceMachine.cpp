/*
 * Defines TraceMachine's static state; trace must be set before its first controller is made.
 */
#include "TraceMachine.h"

namespace vorn {

Trace* TraceMachine::trace = nullptr;
TraceController::BackSetup TraceMachine::nextSetup;

}  // namespace vorn
