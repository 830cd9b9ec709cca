#include "gui/navigation/WebClientControl.h"

#include "foundation/log/Log.h"
#include "platform/devices/ConnectionManager.h"
#include "foundation/log/LogRedact.h"
#include "gui/views/CustomBrowserComponent.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/TabControl.h"
#include "gui/navigation/DirectiveUrl.h"
#include "gui/navigation/WebAddress.h"
#include "gui/navigation/WebClient.h"
#include "gui/screens/Screens.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "WebClientControl";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

WebClientControl::WebClientControl(Screens& webGui, bool progress) : webGui_(webGui), progress_(progress) {}

std::string WebClientControl::trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string WebClientControl::complete(const std::string& url) {
    return WebAddress::withScheme(url);
}

bool WebClientControl::isHttp(const std::string& url) { return WebAddress::isWebAddress(url); }

void WebClientControl::openExternal(const std::string& url, const WebGuiAction& action) {
    // Shown outside the tabs; nothing waits for its close, which loads the follow-up address.
    if (!isHttp(url)) {
        return;
    }
    const auto follow = action.getXUrl();
    webGui_.binding().openExternalPage(url, [gui = &webGui_, follow] {
        if (follow) {
            gui->loadPage(*follow);
        }
    });
}

void WebClientControl::showProgress() {
    if (progress_) {
        ConnectionManager::get()->startSpinner();
    }
}

void WebClientControl::openPage(const std::string& url) {
    // The scanner's action has no address: completed to "https://", its
    // load would put the browser over the scanner.
    if (url.empty()) {
        return;
    }
    const std::string address = complete(url);
    showProgress();
    // The load tests the connection first: never on the view's thread.
    webGui_.binding().invokeLater([this, address] { webGui_.loadPage(address); });
}

bool WebClientControl::shouldNavigate(const std::string& url) {
    Log::d(TAG, ".shouldNavigate, requested url=" + LogRedact::url(url));
    const WebGuiAction action = webGui_.processControlUrl(url);
    const std::string u = trim(action.getUrl());
    const auto& type = action.getActionType();
    Log::d(TAG, ".shouldNavigate, action name=" + (type ? type->toString() : std::string()) +
                    ", url=" + LogRedact::url(u));
    if (!type) {
        return true;
    }
    switch (*type) {
        case WebGuiActionType::NTD:
            return false;
        case WebGuiActionType::PASS:
            return true;
        case WebGuiActionType::EMPTY:
        case WebGuiActionType::OPEN:
            openPage(u);
            return false;
        case WebGuiActionType::REFRESH:
            webGui_.refreshResources();
            return false;
        case WebGuiActionType::KELMAR: {
            // As from a content page: the current tab's handler runs it. A
            // phone's control view hands the URL to the system instead; the
            // views here load only http, https and the directive scheme, and
            // the system would hand it back to this program. One login at a
            // time, as on every channel.
            auto hold = webGui_.claimLogin();
            if (!hold) {
                webGui_.refuseLaunchWhileRunning("control view");
                return false;
            }
            webGui_.runPages().beginRun();
            webGui_.setScreen(VornCommand::AUTH);
            webGui_.refreshResources();
            std::shared_ptr<WebClient> client;
            if (const auto tabs = webGui_.tabStrip().getTabControl()) {
                if (const auto tab = tabs->getCurrent(); tab && tab->getBrowser()) {
                    client = tab->getBrowser()->getWebClient();
                }
            }
            if (!client) {
                client = std::make_shared<WebClient>(webGui_, nullptr, false);
            }
            // A launch text typed into the bar comes from no page: the
            // current tab's certificate is not its page's.
            const bool typed = DirectiveUrl::isDirective(url);
            client->startBackgroundAuthentication(url, action, std::move(hold), !typed);
            return false;
        }
        case WebGuiActionType::XOPEN:
            openExternal(u, action);
            return false;
        case WebGuiActionType::RECOVER:
            return true;
    }
    return true;
}

}  // namespace vorn
