// WebGuiScreens: the control view's addresses and the login operations its commands start, handed to ControlAddresses.
#include "gui/screens/WebGuiScreens.h"

namespace vorn {

WebGuiAction WebGuiScreens::processControlUrl(const std::string& url) { return controls_.processControlUrl(url); }

void WebGuiScreens::processCommand(const DirectiveUrl& directive, WebGuiAction& action) {
    controls_.processCommand(directive, action);
}

void WebGuiScreens::openExternalPage(const std::string& url, std::function<void()> /*closed*/) {
    ControlAddresses::openExternalPage(url);
}

void WebGuiScreens::runLocalFactorTask(VornCommand command) { controls_.runLocalFactorTask(command); }

bool WebGuiScreens::allowComfortFactorChange(bool add) { return controls_.allowComfortFactorChange(add); }

void WebGuiScreens::storeProvidersTask() { controls_.storeProvidersTask(); }

}  // namespace vorn
