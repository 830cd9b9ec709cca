#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ports/VornCoreStoreEnv.h"

namespace vorn {

// What the identity file holds of a change that must reach the file whole or
// not at all, kept aside before the change starts: the store's lists, the
// contents of the local-factor memories and browser controls, and the content
// of the identity the change is about. When the change's write fails, put back
// so that no later write stores part of the change. The lists come back with
// the same records in them (whoever holds one keeps it), each as it was; the
// other identities stay as they are. The contents are kept in their stored
// form, which holds keys and is wiped when the snapshot goes.
class VornCoreStoreSnapshot {
public:
    // Takes the snapshot under the store lock.
    VornCoreStoreSnapshot(VornCoreStoreEnv& store, std::shared_ptr<VornCoreIdRecord> identity);
    ~VornCoreStoreSnapshot();
    VornCoreStoreSnapshot(const VornCoreStoreSnapshot&) = delete;
    VornCoreStoreSnapshot& operator=(const VornCoreStoreSnapshot&) = delete;

    // The store as it was when the snapshot was taken.
    void restore();

private:
    // A record and its content in stored form.
    template <class T>
    struct Kept {
        std::shared_ptr<T> record;
        std::string stored;
    };

    VornCoreStoreEnv& store_;
    VornCoreStoreEnv::IdRecords memory_;
    VornCoreStoreEnv::LfRecords lf_;
    VornCoreStoreEnv::BrowserControls browserControl_;
    Kept<VornCoreIdRecord> identity_;
    std::vector<Kept<VornLocalFactorMemRecord>> lfContents_;
    std::vector<Kept<BrowserControlSet>> browserControlContents_;
};

}  // namespace vorn
