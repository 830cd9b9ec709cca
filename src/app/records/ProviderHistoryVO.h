#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/records/HistoryStatus.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// One finished authentication in the provider history: id, the provider's
// name (the lookup key of the history), traffic light, time, the legacy
// number of the run's return code and the value of its message code.
class ProviderHistoryVO : public Mapable {
public:
    class Builder;

    // The six values, in the order of the stored keys.
    struct Values {
        std::optional<std::string> id;
        std::optional<std::string> name;
        std::optional<HistoryStatus> status;
        std::optional<std::int64_t> timestamp;
        std::optional<std::int32_t> reason;
        std::optional<std::string> messageCode;
    };

    // Empty, to be read: reason 1, everything else none.
    ProviderHistoryVO() { v_.reason = 1; }
    explicit ProviderHistoryVO(const Builder& builder);

    const std::optional<std::string>& getId() const { return v_.id; }
    const std::optional<std::string>& getName() const { return v_.name; }
    const std::optional<HistoryStatus>& getStatus() const { return v_.status; }
    const std::optional<std::int64_t>& getTimestamp() const { return v_.timestamp; }
    const std::optional<std::int32_t>& getReason() const { return v_.reason; }
    const std::optional<std::string>& getMessageCode() const { return v_.messageCode; }
    // A record enters the history with the message code it is written with:
    // none becomes the empty text.
    void normaliseMessageCode() {
        if (!v_.messageCode) {
            v_.messageCode = std::string();
        }
    }

    // "ProviderHistoryVO(id=…, name=…, status=…)", absent parts as "null".
    std::string toString() const;

    // Every key is required except "mMessageCode" (none when missing or not
    // a text). A status or time stamp that is none is written as null and
    // reads back as none, as does a status code that is not one of the four.
    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

private:
    Values v_;
};

// Collects the six values of a record; build() insists on an id.
class ProviderHistoryVO::Builder {
public:
    Builder& setId(std::optional<std::string> v) { return set(v_.id, std::move(v)); }
    Builder& setName(std::optional<std::string> v) { return set(v_.name, std::move(v)); }
    Builder& setStatus(std::optional<HistoryStatus> v) { return set(v_.status, v); }
    Builder& setTimestamp(std::optional<std::int64_t> v) { return set(v_.timestamp, v); }
    Builder& setReason(std::optional<std::int32_t> v) { return set(v_.reason, v); }
    Builder& setMessageCode(std::optional<std::string> v) { return set(v_.messageCode, std::move(v)); }

    const Values& values() const { return v_; }

    // IllegalArgumentException "Mandatory ID parameter missing!" when the id
    // is none or only blanks and control characters; the id is kept untrimmed.
    ProviderHistoryVO build() const;

private:
    template <class T>
    Builder& set(T& field, T value) {
        field = std::move(value);
        return *this;
    }

    Values v_;
};

}  // namespace vorn
