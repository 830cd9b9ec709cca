#pragma once

#include <optional>
#include <string>

#include "foundation/records/Mapable.h"

namespace vorn {

// One variable of a server command: the placeholder name its scripts hold as
// "{name}", the prompt under which the user is asked, and the value given.
class ServerVar : public Mapable {
public:
    const std::optional<std::string>& getText() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    const std::optional<std::string>& getName() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::optional<std::string>& getValue() const { return value_; }
    void setValue(std::optional<std::string> value) { value_ = std::move(value); }

    // "text", "name", "value"; a missing key reads as none.
    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    std::optional<std::string> text_;
    std::optional<std::string> name_;
    std::optional<std::string> value_;
};

}  // namespace vorn
