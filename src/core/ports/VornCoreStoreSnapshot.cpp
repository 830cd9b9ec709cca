/*
 * Copies the store's lists and the serialized contents of the records a change may touch, and
 * writes both back on request. The constructor and restore each hold the store lock through all
 * their steps.
 */
#include "core/ports/VornCoreStoreSnapshot.h"

#include <mutex>

#include "foundation/bytes/SecureBytes.h"
#include "foundation/records/Serializer.h"

namespace vorn {

namespace {

// The record's content as it is put back: read anew from its stored form.
template <class T>
void putBack(T& record, const std::string& stored) {
    // Assigning into the existing object lets whoever shares the record see the restored content.
    record = Serializer::deserialize<T>(stored);
}

}  // namespace

VornCoreStoreSnapshot::VornCoreStoreSnapshot(VornCoreStoreEnv& store, std::shared_ptr<VornCoreIdRecord> identity)
    : store_(store) {
    std::lock_guard lock(store_.getStoreLock());
    // Going through getMemory marks every identity as possibly changed, so mayHaveChanged is true
    // for all of them until the marks are cleared.
    memory_ = store_.getMemory();
    lf_ = store_.getLf();
    browserControl_ = store_.getBrowserControl();
    if (identity) {
        // Must come before the move below, which empties the pointer.
        identity_.stored = Serializer::serialize(*identity);
        identity_.record = std::move(identity);
    }
    for (const auto& record : lf_) {
        if (record) {
            lfContents_.push_back({record, Serializer::serialize(*record)});
        }
    }
    for (const auto& record : browserControl_) {
        if (record) {
            browserControlContents_.push_back({record, Serializer::serialize(*record)});
        }
    }
}

VornCoreStoreSnapshot::~VornCoreStoreSnapshot() {
    SecureBytes::wipe(identity_.stored);
    for (auto& kept : lfContents_) {
        SecureBytes::wipe(kept.stored);
    }
    for (auto& kept : browserControlContents_) {
        SecureBytes::wipe(kept.stored);
    }
}

void VornCoreStoreSnapshot::restore() {
    std::lock_guard lock(store_.getStoreLock());
    // The lists are copied, not moved, so a second restore still finds them.
    store_.setMemory(memory_);
    store_.setLf(lf_);
    store_.setBrowserControl(browserControl_);
    if (identity_.record) {
        putBack(*identity_.record, identity_.stored);
    }
    for (const auto& kept : lfContents_) {
        putBack(*kept.record, kept.stored);
    }
    for (const auto& kept : browserControlContents_) {
        putBack(*kept.record, kept.stored);
    }
}

}  // namespace vorn
