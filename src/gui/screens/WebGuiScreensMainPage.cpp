// WebGuiScreens: page assembly and its markup kit, the dialog's placeholders, the provider's removal; the main page is MainPage's.
#include "gui/screens/WebGuiScreens.h"

#include <algorithm>

#include "gui/screens/WebGuiScreensInternal.h"
#include "gui/navigation/WebAddress.h"
#include "foundation/text/Base64.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/text/RecordedUrl.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/URLDecoder.h"
#include "foundation/lang/VornRes.h"
#include "gui/pages/PageSecurityPolicy.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

using webgui_detail::TAG;
using webgui_detail::resText;
using webgui_detail::spriteIcon;

// ---- page assembly and markup





std::string WebGuiScreens::renderScreen() {
    Log::d(TAG, "Render screen, screenType=" + context().getScreenType().toString() +
                    " last screen=" + context().getLastScreen().toString());
    const std::string bodyId = "vorn-" + AsciiCase::lower(context().getScreenType().name());
    // Reading the store and loading a page happen before the GUI lock is
    // taken: the store has its own lock, and a page load may wait.
    if ((setupStep() <= 1 && context().getScreenType() == VornCommand::MAIN) || setupStep() == 1) {
        readServerCommands();
    }
    if (setupStep() <= 1 && context().getScreenType() == VornCommand::MAIN) {
        context().setScreenType(VornCommand::WELCOME);
    }
    if (context().getScreenType() == VornCommand::WELCOME && setupStep() <= 1) {
        if (const auto workspace = mainPage().getWorkspaceUrl()) {
            loadPage(*workspace);
        }
    }
    if (context().getScreenType() == VornCommand::BROWSER) {
        (void)getServerCommands();  // the bar's page-title commands, read from the store first
    }
    std::lock_guard lock(guiMutex());
    std::string head = "<html><head><meta charset=\"UTF-8\" />";
    std::string rest =
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, minimum-scale=1.0, "
        "maximum-scale=1.0, user-scalable=no\" />";
    rest += manageStyle();
    rest += "</head>";
    std::string body = "<body id='" + bodyId + "' class=''>";
    body += htmlTopBar();
    if (launchNoticeShown()) {
        body += "<div id='vorn-notice' role='status' class='p-2 bg-dark2 rounded-3 text-center mb-4'>"
                "<p class='fs-12 mb-1 mt-2 fw-bold'>" +
                context().res(&VornRes::get_login_running) + "</p></div>";
    }
    if (runPages().factorGone()) {
        body += "<div id='vorn-factor-notice' role='status' class='p-2 bg-dark2 rounded-3 text-center mb-4'>"
                "<p class='fs-12 mb-1 mt-2'>" +
                context().res(&VornRes::get_pf_removed_with_identity) + "</p></div>";
    }
    switch (context().getScreenType()) {
        case VornCommand::MAIN:
            body += "<div class='app-container'>" + mainPage().htmlMain() + "</div>";
            break;
        case VornCommand::WELCOME:
            body += htmlWelcome();
            break;
        case VornCommand::WORKSPACE:
            body += htmlWorkspace();
            break;
        case VornCommand::SETTINGS:
            body += htmlSettings();
            break;
        case VornCommand::TABS_MOBILE:
            body += htmlTabsMobile();
            break;
        case VornCommand::AUTH:
            body += dialogs().getDialog() ? updateDialog() : htmlWorking();
            break;
        case VornCommand::WORKING:
            body += htmlWorking();
            break;
        case VornCommand::FINISH:
            body += htmlFinish();
            break;
        case VornCommand::UBC_SHOW_DIALOG:
            body += htmlUBCDialog();
            break;
        case VornCommand::SCAN:
            // A phone's camera covers the page; a desktop window says where the picture is asked for.
            if (!hasPhoneLayout()) {
                body += codes().htmlScanning();
            }
            break;
        default:
            break;  // the scanner or the content view covers the page
    }
    body += manageJs();
    body += "</body></html>";
    context().buttonsBuilt();  // the page of the renewed registry is complete
    const auto found = PageSecurityPolicy::collect(body);
    head += PageSecurityPolicy::meta(
        PageSecurityPolicy::policy(found, PageSecurityPolicy::originOf(context().getCatalogAddress())));
    return head + rest + body;
}

// ---- the current provider

void WebGuiScreens::dialogDeleteProvider() {
    dialogs().setDialog(std::nullopt);
    std::shared_ptr<VornProviderRecord> provider = context().getCurrentProvider();
    if (!provider) {
        return;  // nothing to delete
    }
    invokeLater([this, provider] { settings_.removeProvider(provider); });
}

// ---- the main page and the first screens (MainPage)










}  // namespace vorn
