#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/VornCoreStoreEnv.h"
#include "env/VornSaveLoadItem.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// The identity file's body: digest name, store version, the identities, the
// local-factor memory and the browser-control sets. `hashValid` is not
// stored: reading a file sets it to the digest verdict.
class VornSaveLoad : public Mapable {
public:
    using Items = std::vector<VornSaveLoadItem>;

    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;
    // The members map writes before "Items" and after it, in its order, for a
    // text made of the identities' own texts (VornSaveLoadTexts).
    void mapHead(MappedObject& target) const;
    void mapTail(MappedObject& target) const;

    const std::optional<std::string>& getHashMethod() const { return hashMethod_; }
    void setHashMethod(std::optional<std::string> v) { hashMethod_ = std::move(v); }
    const std::optional<std::string>& getMemVersion() const { return memVersion_; }
    void setMemVersion(std::optional<std::string> v) { memVersion_ = std::move(v); }
    // Absent when the file holds null for the list.
    const std::optional<Items>& getItems() const { return items_; }
    std::optional<Items>& getItems() { return items_; }
    void setItems(std::optional<Items> v) { items_ = std::move(v); }
    const VornCoreStoreEnv::LfRecords& getLfMemRecord() const { return lfMemRecord_; }
    void setLfMemRecord(VornCoreStoreEnv::LfRecords v) { lfMemRecord_ = std::move(v); }
    const VornCoreStoreEnv::BrowserControls& getBrowserControl() const { return browserControl_; }
    void setBrowserControl(VornCoreStoreEnv::BrowserControls v) { browserControl_ = std::move(v); }
    bool isHashValid() const { return hashValid_; }
    void setHashValid(bool v) { hashValid_ = v; }

private:
    std::optional<std::string> hashMethod_ = std::string();
    std::optional<std::string> memVersion_ = std::string();
    std::optional<Items> items_ = Items{};
    VornCoreStoreEnv::LfRecords lfMemRecord_;
    VornCoreStoreEnv::BrowserControls browserControl_;
    bool hashValid_ = true;
};

}  // namespace vorn
