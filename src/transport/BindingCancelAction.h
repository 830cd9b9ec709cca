#pragma once

#include <memory>

#include "core/run/VornCoreInput.h"

namespace vorn {

class LoginProcessor;

// The cancel of a binding QR display: the user closed it, so the binding is
// told to stop with the input's binding identifier. Runs on the user
// interface's thread while the request's thread waits in the binding. It
// holds the login processor weakly: once the request is over, nothing is
// left to cancel.
class BindingCancelAction {
public:
    BindingCancelAction(std::weak_ptr<LoginProcessor> processor, std::shared_ptr<const VornCoreInput> input)
        : processor_(std::move(processor)), input_(std::move(input)) {}

    void run() const;
    void operator()() const { run(); }

private:
    std::weak_ptr<LoginProcessor> processor_;
    std::shared_ptr<const VornCoreInput> input_;
};

}  // namespace vorn
