#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vorn {

// The client platforms, each with the name its toolkit reports.
class Platform {
public:
    enum Id { ANDROID, IOS, WP, EMULATOR };

    constexpr Platform(Id id) : id_(id) {}  // NOLINT: a constant is a platform

    Id id() const { return id_; }
    std::string_view getValue() const;
    static const std::vector<Platform>& values();
    // The platform whose name the display reports, exactly; none on any
    // other (this system's display reports "linux", so none here).
    static std::optional<Platform> getCurrent();
    static std::optional<Platform> forName(std::string_view name);

    bool operator==(const Platform&) const = default;

private:
    Id id_;
};

}  // namespace vorn
