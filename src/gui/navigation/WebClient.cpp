/*
 * Decides what happens to each navigation of a content view and carries launch URLs through a
 * login to the page they return. shouldNavigate asks the screens to classify the URL and then
 * allows it, cancels it or replaces it with another action. A launch claims the login slot and
 * passes to startBackgroundAuthentication, whose task runs runLogin and gives the result to
 * handleOutcome. The certificate and page address are read before the task is queued and travel
 * with it, so the outcome is judged against the page that launched it.
 */
#include "gui/navigation/WebClient.h"

#include <utility>

#include "core/run/VornCoreResult.h"
#include "foundation/bytes/SecretValue.h"
#include "foundation/text/Base64.h"
#include "foundation/log/Log.h"
#include "platform/run/Clock.h"
#include "platform/devices/ConnectionManager.h"
#include "foundation/log/LogRedact.h"
#include "gui/views/CustomBrowserComponent.h"
#include "gui/navigation/WebAddress.h"
#include "gui/screens/Screens.h"
#include "transport/LoginProcessor.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/client/VornInputType.h"

namespace vorn {
namespace {

constexpr std::string_view TAG = "WebClientContent";

}  // namespace

WebClient::WebClient(Screens& webGui, std::shared_ptr<CustomBrowserComponent> browser, bool progress)
    : WebClientControl(webGui, progress), browser_(std::move(browser)) {}

bool WebClient::shouldNavigate(const std::string& url) { return shouldNavigate(url, WebHost::Navigation{url}); }

bool WebClient::shouldNavigate(const std::string& url, const WebHost::Navigation& navigation) {
    Log::d(TAG, ".shouldNavigate, requested url=" + LogRedact::url(url));
    // The classifier acts on these itself: a frame's load, a script and a
    // timer the page arms must not load the tab, scan or clear it.
    if (ContentAddresses::isContentDirective(url) && !navigation.linkClicked) {
        Log::d(TAG, "directive refused: not a link the user clicked: " + LogRedact::url(url));
        return false;
    }
    // This call may already act on the URL, so it comes after the directive check. The action's
    // address can differ from the requested one; the cases below that open a page use the trimmed
    // action address.
    const WebGuiAction action = webGui_.processContentUrl(url);
    const std::string u = trim(action.getUrl());
    const auto& type = action.getActionType();
    Log::d(TAG, ".shouldNavigate, action name=" + (type ? type->toString() : std::string()) +
                    ", url=" + LogRedact::url(u));
    if (const auto browser = getBrowser()) {
        Log::d(TAG, "PeerComponent " + browser->getView());
    }
    // An action without a type leaves the navigation to the view; true lets it go on and false
    // cancels it.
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
            // openPage queues the load and returns at once. The view's own navigation is cancelled
            // because the screens load the address instead; an empty address loads nothing.
            openPage(u);
            return false;
        case WebGuiActionType::REFRESH:
            webGui_.refreshResources();
            return false;
        case WebGuiActionType::KELMAR: {
            // A page must not start logins on its own: hidden frames, reloads
            // and scripts would start them without end, and the timers a
            // click's handler arms carry that click's gesture for a while.
            if (!navigation.linkClicked) {
                Log::d(TAG, "launch refused: not started by the user: " + LogRedact::url(url));
                return false;
            }
            // The hold is the claimed slot. Each later return in this case drops it, and a launch
            // that goes through moves it into the background task, so the slot stays taken while
            // the login runs.
            auto hold = webGui_.claimLogin();
            if (!hold) {
                Log::d(TAG, "launch dropped: a login is running: " + LogRedact::url(url));
                webGui_.refuseLaunchWhileRunning("content view");
                return false;
            }
            // A run that fails at once frees the slot; one click still starts one login.
            const std::int64_t now = Clock::get()->nowMillis();
            // The claim comes before this test, so a launch during a running login gets the
            // screens' notice rather than this silent refusal. After a launch at 10000, one at
            // 12999 is refused (2999 < 3000) and one at 13000 passes.
            if (lastLaunch_ && now - *lastLaunch_ < LAUNCH_SPACING_MILLIS) {
                Log::d(TAG, "launch refused: too soon after this view's last: " + LogRedact::url(url));
                return false;
            }
            // Set only for a launch that goes through, so refused attempts do not lengthen the
            // wait.
            lastLaunch_ = now;
            webGui_.runPages().beginRun(true);  // the tab's page started it
            webGui_.setScreen(VornCommand::AUTH);
            webGui_.refreshResources();
            startBackgroundAuthentication(url, action, std::move(hold));
            return false;
        }
        case WebGuiActionType::XOPEN: {
            // Without a follow-up address the content view goes on to the
            // requested page once the outside view is closed.
            WebGuiAction outside = action;
            if (!outside.getXUrl()) {
                outside.setXUrl(u);
            }
            openExternal(u, outside);
            return false;
        }
        case WebGuiActionType::RECOVER:
            return true;
    }
    return true;
}

// Reads the browser on the calling thread and hands the task plain values, so a page change during
// the login cannot alter them. If the view is gone or the launch comes from no page, certificate
// and page address are both none.
void WebClient::startBackgroundAuthentication(const std::string& requestedUrl, const WebGuiAction& action,
                                              std::shared_ptr<void> hold, bool fromPage) {
    // Taken now, from the page the launch URL was followed from.
    const auto browser = fromPage ? getBrowser() : nullptr;
    const OptBytes certificate = browser ? browser->getCertificate() : std::nullopt;
    const std::optional<std::string> pageUrl = browser ? browser->getURL() : std::nullopt;
    // The launch texts carry the request's keys: held wiped, and wiped once used.
    using Held = SecretValue<std::optional<std::string>>;
    // The first text is the requested URL, which the task only logs in redacted form; the second
    // is the trimmed address the login starts from. Both are always set here, which the
    // dereferences in the task rely on.
    const auto texts = std::make_shared<std::pair<Held, Held>>(requestedUrl, trim(action.getUrl()));
    // The task keeps its handler alive (a closed tab's included).
    auto self = weak_from_this().lock();
    WebClient* client = self ? self.get() : this;
    // A task the pool refuses drops the hold with it, and the texts.
    webGui_.binding().invokeLater([client, self, hold = std::move(hold), texts, certificate, pageUrl] {
        // The wiping sits in a destructor so that it also happens when an exception leaves the
        // login. The reference stays valid because the task itself holds the texts.
        struct WipedAfter {
            std::pair<Held, Held>& texts;
            ~WipedAfter() {
                texts.first.wipe();
                texts.second.wipe();
            }
        } after{*texts};
        client->runBackgroundAuthentication(*texts->first.get(), *texts->second.get(), certificate, pageUrl);
    });
}

void WebClient::runBackgroundAuthentication(const std::string& requestedUrl, const std::string& startUrl,
                                            const OptBytes& certificate, const std::optional<std::string>& pageUrl) {
    Log::d(TAG, "Retrieve certificate for " + LogRedact::url(requestedUrl));
    Log::d(TAG, std::string("R1 cert check:") + (certificate ? " present" : " none"));
    Log::d(TAG, "Start url: " + LogRedact::url(startUrl));
    const Outcome outcome = runLogin(startUrl, certificate);
    handleOutcome(outcome, certificate, pageUrl);
}

void WebClient::hideSpinner() { ConnectionManager::get()->stopSpinner(); }

// Without a processor the outcome is empty: no return URL and no result, which handleOutcome
// treats as a login that leads to no page. The return URL and result are read only after
// startAuthentication has returned.
WebClient::Outcome WebClient::runLogin(const std::string& startUrl, const OptBytes& certificate) {
    const auto processor = webGui_.binding().getLoginProcessor();
    if (!processor) {
        return {};
    }
    processor->startAuthentication(startUrl, VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER, certificate);
    Outcome outcome;
    outcome.returnUrl = processor->getReturnUrl();
    if (const auto& result = processor->getResult()) {
        outcome.hasResult = true;
        outcome.finalAction = result->getVornFinalAction();
    }
    return outcome;
}

// Collects the same three values as runLogin, but from a processor the caller has already run, so
// both ways end in handleOutcome.
void WebClient::handleProcessor(const LoginProcessor& processor, const OptBytes& certificate,
                                const std::optional<std::string>& pageUrl) {
    Outcome outcome;
    outcome.returnUrl = processor.getReturnUrl();
    if (const auto& result = processor.getResult()) {
        outcome.hasResult = true;
        outcome.finalAction = result->getVornFinalAction();
    }
    handleOutcome(outcome, certificate, pageUrl);
}

void WebClient::handleOutcome(const Outcome& outcome, const OptBytes& certificate,
                              const std::optional<std::string>& pageUrl) {
    Log::d(TAG, "Return url: " + LogRedact::url(outcome.returnUrl.get()));
    const auto end = Screens::RunEnd::of(outcome.hasResult, outcome.finalAction, outcome.returnUrl.get());
    // The run is closed before anything else is applied. When endRun returns true, the outcome
    // goes no further: no certificate record changes and no page loads here.
    if (webGui_.endRun(end)) {
        return;
    }
    // With no return URL or no result there is nothing to load, so the main screen shows, unless
    // the context is already at FINISH, which is left in place.
    if (!end.hasReturnUrl || !outcome.hasResult) {
        if (webGui_.context().getScreenType() != VornCommand::FINISH) {
            webGui_.setScreen(VornCommand::MAIN);
        }
        webGui_.refreshResources();
        return;
    }
    const std::string& returnUrl = *outcome.returnUrl.get();
    if (const auto host = WebAddress::host(returnUrl)) {
        const bool secured = outcome.finalAction == VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER;
        if (secured && certificate && WebAddress::host(pageUrl) == host) {
            webGui_.contentAddresses().addAuthCertificate(returnUrl, Base64::encode(*certificate));
        } else {
            // Removing the record keeps a certificate from an earlier login from staying in use
            // for this host. Either change is made before the page is loaded below.
            webGui_.contentAddresses().removeAuthCertificate(returnUrl);
        }
    } else {
        Log::e(TAG, "return url is no web address");
    }
    // A true result means the screens have dealt with the address themselves, so it must not also
    // be loaded as a page. An address that is no web address gets this far too; only the
    // certificate step is skipped for it.
    if (webGui_.processReturnUrl(returnUrl)) {
        return;
    }
    webGui_.setScreen(VornCommand::BROWSER);
    webGui_.loadPage(returnUrl);
    webGui_.refreshResources();
}

}  // namespace vorn
