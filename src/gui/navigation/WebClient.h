#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/bytes/SecretValue.h"
#include "gui/navigation/WebClientControl.h"
#include "gui/navigation/WebGuiAction.h"
#include "gui/views/WebHost.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/protocol/VornFinalActionType.h"

namespace vorn {

class CustomBrowserComponent;
class LoginProcessor;

// A content view's navigation handler: what the user browses goes through
// the content filter; launch URLs become authentications in the background,
// with the certificate of the page they were followed from; external pages
// open in the external view, whose close loads the filter's follow-up page.
class WebClient : public WebClientControl, public std::enable_shared_from_this<WebClient> {
public:
    WebClient(Screens& webGui, std::shared_ptr<CustomBrowserComponent> browser, bool progress);

    // A navigation the page made itself (no user gesture).
    bool shouldNavigate(const std::string& url) override;
    // A launch URL starts a login only from a link the user clicked (by the
    // mouse or a key: the engine's click, not a script's), not within
    // LAUNCH_SPACING_MILLIS of the last login this view started, and only
    // while no other login runs; any other launch is refused with one log
    // line, the last also with the screens' notice. A directive or load link
    // acts only from a link the user clicked; any other is refused alike.
    bool shouldNavigate(const std::string& url, const WebHost::Navigation& navigation);
    static constexpr std::int64_t LAUNCH_SPACING_MILLIS = 3000;

    // What a finished login leaves for the view; the return URL carries the
    // authentication key and is wiped with the outcome.
    struct Outcome {
        SecretValue<std::optional<std::string>> returnUrl;
        bool hasResult = false;
        std::optional<VornFinalActionType> finalAction;
    };
    // Applies a finished login: the page certificate is recorded for the
    // return host when the run opens a secured browser and that host is the
    // host of the page that gave the certificate, else the host's record is
    // removed; unless the return address is the interface's own business,
    // BROWSER shows and it loads. A run that ended without a success shows
    // its result page, which leads back to the page.
    void handleProcessor(const LoginProcessor& processor, const OptBytes& certificate,
                         const std::optional<std::string>& pageUrl);
    void handleOutcome(const Outcome& outcome, const OptBytes& certificate, const std::optional<std::string>& pageUrl);

    // Stops the activity indicator.
    void hideSpinner();
    std::shared_ptr<CustomBrowserComponent> getBrowser() const { return browser_.lock(); }

    // The background authentication of a launch URL: the page's certificate
    // is taken now and kept by the task until its outcome has been applied;
    // so is `hold` (a claimed login slot), which goes with the task. The task
    // keeps the launch text in a self-wiping buffer, wiped once its outcome
    // has been applied. A launch that comes from no page (`fromPage` false:
    // typed into the address bar) takes neither the page's certificate nor
    // its address.
    void startBackgroundAuthentication(const std::string& requestedUrl, const WebGuiAction& action,
                                       std::shared_ptr<void> hold = nullptr, bool fromPage = true);
    // Runs the whole login on the calling thread.
    void runBackgroundAuthentication(const std::string& requestedUrl, const std::string& startUrl,
                                     const OptBytes& certificate, const std::optional<std::string>& pageUrl);

protected:
    // The login itself (the interface's login processor, internal-browser
    // channel); a subclass may replace it.
    virtual Outcome runLogin(const std::string& startUrl, const OptBytes& certificate);

private:
    // The view holds its handler; the handler only refers back.
    std::weak_ptr<CustomBrowserComponent> browser_;
    // When (Clock) this view last started a login; none yet.
    std::optional<std::int64_t> lastLaunch_;  // on the UI thread only
};

}  // namespace vorn
