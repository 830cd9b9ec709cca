/*
 * Builds the typed and defaulted lookups on the two virtual calls, get and set, and picks the
 * instance that callers share.
 */
#include "platform/storage/Preferences.h"

#include <charconv>

#include "platform/storage/MemoryPreferences.h"

namespace vorn {

Installed<Preferences> Preferences::ref;

std::shared_ptr<Preferences> Preferences::getInstance() {
    if (auto installed = ref.get()) {
        return installed;
    }
    // One fallback for the process, so values set through it are seen by later callers until
    // something is installed.
    static const std::shared_ptr<Preferences> memory = std::make_shared<MemoryPreferences>();
    return memory;
}

std::string Preferences::get(std::string_view key, std::string_view defaultValue) {
    const auto value = get(key);
    return value ? *value : std::string(defaultValue);
}

std::int32_t Preferences::getInt(std::string_view key, std::int32_t defaultValue) {
    const auto value = get(key);
    if (!value) {
        return defaultValue;
    }
    std::int32_t out = 0;
    const char* first = value->data();
    const char* last = first + value->size();
    const auto [end, error] = std::from_chars(first, last, out);
    // The whole text must be a number in range: "-7" gives -7, while "42x", " 42" and
    // "99999999999" give the default.
    return (error == std::errc() && end == last && !value->empty()) ? out : defaultValue;
}

void Preferences::setInt(std::string_view key, std::int32_t value) { set(key, std::to_string(value)); }

}  // namespace vorn
