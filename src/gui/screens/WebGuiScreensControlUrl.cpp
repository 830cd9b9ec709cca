// WebGuiScreens: the control view's addresses and the login operations its commands start, handed to ControlAddresses.
#include "gui/screens/WebGuiScreens.h"

#include <utility>

#include "foundation/lang/VornRes.h"

namespace vorn {

WebGuiAction WebGuiScreens::processControlUrl(const std::string& url) { return controls_.processControlUrl(url); }

void WebGuiScreens::openExternalPage(const std::string& url, std::function<void()> /*closed*/) {
    ControlAddresses::openExternalPage(url);
}

void WebGuiScreens::runLocalFactorTask(VornCommand command) {
    // A task of the settings: its end leads back to them, under the task's name.
    using Getter = std::optional<std::string> (VornRes::*)() const;
    static const std::pair<VornCommandId, Getter> kHeadings[] = {
        {VornCommandId::CHANGE_PF, &VornRes::get_lf_change},
        {VornCommandId::RECOVER_PF, &VornRes::get_lf_recovery},
        {VornCommandId::RECOVER_VORN, &VornRes::get_vorn_recovery},
        {VornCommandId::ADD_CF, &VornRes::get_cf_create},
        {VornCommandId::REMOVE_CF, &VornRes::get_cf_remove_comfort_factor},
    };
    Getter heading = nullptr;
    for (const auto& [id, getter] : kHeadings) {
        if (command == VornCommand(id)) {
            heading = getter;
        }
    }
    runPages().beginSettingsTask(heading ? std::optional<std::string>(context().res(heading)) : std::nullopt);
    controls_.runLocalFactorTask(command);
    // Left on the task's own working page (its end said nothing there, or
    // only in a dialog now answered): the result page tells it and leads back.
    const VornCommand now = context().getScreenType();
    if (!runPages().takeOutcomeTold() && !dialogs().getDialog() &&
        (now == VornCommand::AUTH || now == VornCommand::WORKING)) {
        setScreen(VornCommand::FINISH);
        refreshResources();
    }
}

bool WebGuiScreens::allowComfortFactorChange(bool add) { return controls_.allowComfortFactorChange(add); }

}  // namespace vorn
