#pragma once

#include <memory>
#include <vector>

#include "core/BrowserControlSet.h"
#include "core/VornCoreEventRecord.h"
#include "core/VornCoreIdRecord.h"
#include "core/VornLocalFactorMemRecord.h"

namespace vorn {

// The store's four live lists; getters hand out the lists themselves.
class VornCoreStoreEnv {
public:
    using IdRecords = std::vector<std::shared_ptr<VornCoreIdRecord>>;
    using LfRecords = std::vector<std::shared_ptr<VornLocalFactorMemRecord>>;
    using Events = std::vector<std::shared_ptr<VornCoreEventRecord>>;
    using BrowserControls = std::vector<std::shared_ptr<BrowserControlSet>>;

    IdRecords& getMemory() { return memory_; }
    void setMemory(IdRecords list) { memory_ = std::move(list); }
    LfRecords& getLf() { return lf_; }
    void setLf(LfRecords list) { lf_ = std::move(list); }
    Events& getEvent() { return event_; }
    void setEvent(Events list) { event_ = std::move(list); }
    BrowserControls& getBrowserControl() { return browserControl_; }
    void setBrowserControl(BrowserControls list) { browserControl_ = std::move(list); }

private:
    IdRecords memory_;
    LfRecords lf_;
    Events event_;
    BrowserControls browserControl_;
};

}  // namespace vorn
