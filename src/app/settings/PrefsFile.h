#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gui/screens/Prefs.h"

namespace vorn {

// The settings record kept in "settings.dat" (KSON of the record) through
// the application's storage disc. Loaded at every start; every saving setter
// writes the whole file. The installation's name and colour in the platform
// preferences follow a loaded file; a new record takes them from there.
class PrefsFile : public Prefs {
public:
    static constexpr std::string_view TAG = "Prefs";
    static constexpr std::string_view SETTINGS_FILE = "settings.dat";

    PrefsFile() = default;
    PrefsFile(const PrefsFile&) = default;

    // The settings of this start, never none. A missing, unreadable or
    // damaged file gives the defaults with the platform's name and colour,
    // written back at once (twice: the name, then the colour).
    static std::shared_ptr<PrefsFile> loadSettings();
    void saveSettings() override;
    // Stores and saves the language, then makes it the texts' language.
    void setLanguage(std::string language);
    // "Theme" for every colour.
    static std::string colorToTheme(std::int32_t color);

protected:
    void onSwitchChanged(bool on) override;
};

}  // namespace vorn
