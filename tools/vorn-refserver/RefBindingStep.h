#pragma once

#include <optional>
#include <string>

namespace vorn {

// One scripted answer of the binding side. Defaults give a well-formed,
// signed "1.3" answer; the flags spoil it on purpose.
struct RefBindingStep {
    std::string statusSp;
    std::optional<std::string> returnStatus;
    std::optional<std::string> returnUri;
    std::optional<std::string> version = std::string("1.3");  // none: no version element
    bool sign = true;              // carry sY (binding and wait answers)
    bool corruptSignature = false;  // last byte of sY changed
    bool withSecret = true;        // a binding answer carries eX (a new session secret)
    bool secretInWait = false;     // a wait answer carries eX as well
    bool errorMessage = false;     // carry an errorMessage element
    bool omitStatus = false;       // no statusSp element
    bool sticky = false;           // stays at the head of its script instead of being used up
};

}  // namespace vorn
