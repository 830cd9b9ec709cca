#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace vorn {

// The start-up wiring, once per process, on the worker of invoke-and-block:
// it makes the long-lived services and puts them in the locator, in this
// order: (1) the random-number provider, (2) the entropy sources, (3) the
// local tables, (4) the device UUID as the disc's token identification,
// (5) the web user interface with the texts and tables, (6) the workflow
// with the picture-keyboard pictures, (7) the identity store, (8) the core
// environment (also the workflow's), (9) the binding switched on, (10) one
// protocol run for identity 0 made and dropped, (11) the identities loaded.
// An error ends the wiring at its step (reported); what was installed stays.
class VornInitAction {
public:
    static constexpr const char* TAG = "VornInitAction";
    static constexpr std::int32_t STEPS = 11;
    using Factory = std::function<std::unique_ptr<VornInitAction>()>;

    VornInitAction() = default;
    virtual ~VornInitAction() = default;

    void run();
    // Every step done and the identities loaded (switchOn 0 or more).
    bool isSuccess() const { return success_.load(); }

    // The wiring the splash form runs; none: this class.
    static std::unique_ptr<VornInitAction> create();
    static void setFactory(Factory factory);
    // What a run is made with (step 10): the engine, the extension-object
    // handlers and the local-factor manager, which the core reaches through
    // its ports. Also for a headless client that runs as the program does.
    static void installRunServices();

protected:
    // Before each step, by its number from 1 (nothing here).
    virtual void beforeStep(std::int32_t /*step*/) {}

private:
    std::atomic<bool> success_{false};
};

}  // namespace vorn
