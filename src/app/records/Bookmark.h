#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/records/Mapable.h"

namespace vorn {

// One bookmark, or one page of the browser history with its visit count.
// Every new entry takes the next number of one process-wide counter as its
// id ("0", "1", ...), entries read from a file included; neither the id nor
// the count is stored. Copies keep the id.
class Bookmark : public Mapable {
public:
    Bookmark();

    const std::string& getId() const { return id_; }
    const std::optional<std::string>& getUrl() const { return url_; }
    void setUrl(std::optional<std::string> v) { url_ = std::move(v); }
    const std::optional<std::string>& getDescription() const { return description_; }
    void setDescription(std::optional<std::string> v) { description_ = std::move(v); }
    const std::optional<std::string>& getImage() const { return image_; }
    void setImage(std::optional<std::string> v) { image_ = std::move(v); }
    std::int32_t getCount() const { return count_; }
    void setCount(std::int32_t v) { count_ = v; }

    // "url" and "description", then "image" only when present; all optional.
    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

private:
    static std::atomic<std::int32_t> nextId_;

    std::string id_;
    std::optional<std::string> url_;
    std::optional<std::string> description_;
    std::optional<std::string> image_;
    std::int32_t count_ = 0;
};

}  // namespace vorn
