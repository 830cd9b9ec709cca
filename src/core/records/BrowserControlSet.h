#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/VornCoreChars.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// One browser control that a server pushed for a provider and identity index,
// kept in the identity file under "browserControl". Its value is the KSON text
// of one server command.
class BrowserControlSet : public Mapable {
public:
    const std::optional<std::string>& getBcValue() const { return bcValue_; }
    const std::optional<std::string>& getBcId() const { return bcId_; }
    const std::optional<std::string>& getBcUrl() const { return bcUrl_; }
    const OptChars& getBcSpid() const { return bcSpid_; }
    std::int32_t getIndex() const { return index_; }

    void setBcValue(std::optional<std::string> value) { bcValue_ = std::move(value); }
    void setBcId(std::optional<std::string> id) { bcId_ = std::move(id); }
    void setBcUrl(std::optional<std::string> url) { bcUrl_ = std::move(url); }
    // Keeps a copy of the characters.
    void setBcSpid(OptChars spid) { bcSpid_ = std::move(spid); }
    void setIndex(std::int32_t index) { index_ = index; }

    // "bcValue", "bcId", "bcUrl", "bcSpid" (as text), "index", in this order.
    void map(MappedObject& node) const override;
    // A missing key keeps the field's current value.
    void unmap(const MappedObject& node) override;

    // Every field equal: the store's reading of its file gives equal copies.
    bool operator==(const BrowserControlSet& other) const;

    // The command text itself is never shown, only its length in UTF-16 units.
    std::string toString() const;

private:
    std::optional<std::string> bcValue_;
    std::optional<std::string> bcId_;
    std::optional<std::string> bcUrl_;
    OptChars bcSpid_;
    std::int32_t index_ = 0;
};

}  // namespace vorn
