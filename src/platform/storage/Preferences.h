#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vocabulary/base/Installed.h"

namespace vorn {

// The platform's key-value preferences: texts under names. The settings
// record lives above; here are only the keys the platform itself keeps, the
// installation's display name and colour and the chosen language.
class Preferences {
public:
    static constexpr std::string_view VORN_NAME = "vornName";
    static constexpr std::string_view VORN_COLOR = "vornColor";
    static constexpr std::string_view LOCALE = "locale";

    virtual ~Preferences() = default;
    virtual std::optional<std::string> get(std::string_view key) = 0;
    // None removes the key.
    virtual void set(std::string_view key, const std::optional<std::string>& value) = 0;

    std::string get(std::string_view key, std::string_view defaultValue);
    // The decimal value under the key; the default when there is none or it is no number.
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue);
    void setInt(std::string_view key, std::int32_t value);

    // The installed preferences; in-memory ones when nothing is installed.
    static std::shared_ptr<Preferences> getInstance();
    static Installed<Preferences> ref;
};

}  // namespace vorn
