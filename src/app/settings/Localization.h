#pragma once

#include <string>

namespace vorn {

// The language of the user interface's texts, one per process. The platform
// preference "locale" decides it at start; the settings record's language
// takes no part in that choice.
class Localization {
public:
    static Localization& getInstance();

    // The text table's language from the "locale" preference ("en" without one).
    void init();
    // Changes the language now and keeps it as the "locale" preference.
    void setCurrentLocale(const std::string& language);
    // Installs the texts of the current language as the toolkit's bundle.
    void update();

private:
    Localization() = default;
};

}  // namespace vorn
