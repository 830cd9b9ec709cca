#pragma once

#include <optional>
#include <string>

#include "foundation/records/Mapable.h"

namespace vorn {

// One saved tab of the built-in browser: its key in the tab set, its URL,
// its title and whether it was the current one.
class SessionVO : public Mapable {
public:
    SessionVO() = default;
    SessionVO(std::optional<std::string> id, std::optional<std::string> url, std::optional<std::string> title,
              bool active)
        : id_(std::move(id)), url_(std::move(url)), title_(std::move(title)), active_(active) {}

    const std::optional<std::string>& getId() const { return id_; }
    const std::optional<std::string>& getUrl() const { return url_; }
    const std::optional<std::string>& getTitle() const { return title_; }
    bool isActive() const { return active_; }

    // "id" and "url" are required; "title" is written only when present;
    // "active" defaults to false.
    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

private:
    std::optional<std::string> id_;
    std::optional<std::string> url_;
    std::optional<std::string> title_;
    bool active_ = false;
};

}  // namespace vorn
