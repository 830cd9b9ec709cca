#pragma once

#include <memory>
#include <optional>
#include <string>

#include "TestGui.h"
#include "foundation/lang/VornRes.h"
#include "gui/tabs/TabControl.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn::test {

// The generator with its real top bar, tab strip, tab list and settings
// page, the program's texts and a tab set; the camera, the phone layout and
// the version are set by the test.
class ScreenGui : public TestGui {
public:
    ScreenGui() : tabs(std::make_shared<TabControl>(this)) {
        tabStrip().setTabControl(tabs);
        context().setVornRes(VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
    }
    ~ScreenGui() override { close(); }

    std::string htmlTopBar() override { return Screens::htmlTopBar(); }
    std::string htmlTabsMobile() override { return Screens::htmlTabsMobile(); }
    std::string htmlSettings() override { return Screens::htmlSettings(); }
    bool hasCamera() override { return camera; }
    bool hasPhoneLayout() override { return phone; }
    std::string getVersion() override { return version; }
    OptBytes getBrowserCertificate() override { return browserCertificate; }
    std::shared_ptr<Prefs> getPrefsRecord() override { return withPrefs ? TestGui::getPrefsRecord() : nullptr; }

    // A text of the table as it stands in the program's texts.
    std::string text(std::optional<std::string> (VornRes::*getter)() const) {
        return ((*context().getVornRes()).*getter)().value_or(std::string());
    }

    std::shared_ptr<TabControl> tabs;
    bool camera = false;
    bool phone = false;
    bool withPrefs = true;
    OptBytes browserCertificate;
    std::string version = "1.4.2 (77)";
};

}  // namespace vorn::test
