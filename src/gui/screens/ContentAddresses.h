#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "gui/commands/CommandType.h"
#include "gui/navigation/WebGuiAction.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"
#include "vocabulary/base/Bytes.h"

namespace re2 {
class RE2;
}

namespace vorn {
class CodeScreens;
class ControlAddresses;
class DialogDesk;
class ProviderValues;
class ServerCommand;
class ServerMethod;
class TabControl;
class TabStrip;
class TopBar;
class VornScreenPort;
class VornServiceRecord;

// The content views' addresses: the decision for each navigation of a tab,
// the server-pushed commands applied to content pages, the running
// pre-authentication and the site certificates. It owns the
// pre-authentication under way (its start, address, method and tab), the
// certificates the user accepted, the mark of a check under way and the
// page whose check failed last, and the compiled patterns of the pushed
// commands.
class ContentAddresses {
public:
    using Text = std::optional<std::string>;

    // A pre-authentication that has not come back ends after this long, or
    // when its tab is no longer the current one.
    static constexpr std::int64_t PRE_AUTH_MILLIS = 10000;

    // The pre-authentication and the certificates are read and changed under
    // the screens' GUI lock; a typed address is opened as the control view
    // does, a login page's values come from the provider values, a failed
    // certificate check is told by the dialog desk, a scan is the code
    // screens'.
    ContentAddresses(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, DialogDesk& dialogs,
                     CodeScreens& codes, TopBar& topBar, TabStrip& tabs, ProviderValues& values,
                     ControlAddresses& controls)
        : context_(context),
          binding_(binding),
          flow_(flow),
          dialogs_(dialogs),
          codes_(codes),
          topBar_(topBar),
          tabs_(tabs),
          values_(values),
          controls_(controls) {}

    // ---- content views
    WebGuiAction processContentUrl(const std::string& url);
    // Whether the classifier acts on the address itself (a directive or a
    // load link): from a content page only for a link the user clicked.
    static bool isContentDirective(const std::string& url);
    // The address a content view loads: one that begins encoded
    // ("https%3A%2F%2", "http%3A%2F%2") decoded, any other as given.
    static std::string contentAddress(const std::string& url);
    bool processReturnUrl(const std::string& url);
    // Whether the current content page lies under the home server's address.
    bool isMyvorn();
    std::optional<std::string> getMyVornAddress();
    std::optional<std::string> getLastUrl();
    bool canUpload(const std::optional<std::string>& url);
    bool canDownload(const std::optional<std::string>& url);
    static std::int64_t now();

    // ---- server-pushed commands applied to content pages
    // After a content page has loaded: the first login or pre-authentication
    // method for it reads the provider values; scripts for it run while the
    // current content page is still that page. Nothing runs while the page's
    // certificate is being checked.
    void checkServerCommands(const std::optional<std::string>& url);
    // The first enabled command named like the service.
    std::shared_ptr<ServerCommand> getServerCommand(const VornServiceRecord& service);
    bool isFilteredUrl(const std::optional<std::string>& url);
    bool checkRegex(const std::string& pattern, const std::string& text);
    // The pattern matches the whole text.
    bool checkWholeRegex(const std::string& pattern, const std::string& text);

    // ---- the pre-authentication
    std::shared_ptr<ServerMethod> getPreAauth(const std::optional<std::string>& url);
    // Whether the page ends the running pre-authentication.
    bool isAfterPreAuth(const std::optional<std::string>& url);
    // Starts the method's pre-authentication for the page in that tab; the
    // address it redirects to.
    std::string startPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                             std::optional<std::string> tab);
    // The running pre-authentication: its start (-1 when none runs), the
    // content address it interrupted and its method.
    std::int64_t getPreAuthTime() const { return preAuthTime_.load(); }
    void setPreAuthTime(std::int64_t millis) { preAuthTime_.store(millis); }
    std::optional<std::string> getPreAuthUrl() const;
    void setPreAuthUrl(std::optional<std::string> url);
    std::shared_ptr<ServerMethod> getPreAuthMethod() const;
    void setPreAuthMethod(std::shared_ptr<ServerMethod> method);

    // ---- site certificates
    // After a content page has loaded: the first VALIDATE or ENFORCE method
    // for the page decides; true when none applies or the check passed.
    bool checkSiteCertificate(const std::optional<std::string>& url);
    bool checkCertificate(const std::string& url, const ServerCommand& command);
    // The certificates accepted, by the host of the address. An address
    // counts as accepted while the shown page's certificate is the recorded one.
    void addAuthCertificate(const std::optional<std::string>& url, const std::optional<std::string>& certificate);
    void removeAuthCertificate(const std::optional<std::string>& url);
    bool isAuthCertificate(const std::optional<std::string>& url);
    // Whether a script matched for that page and tab may still run there.
    bool mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab);
    // 1 while a site certificate is checked.
    std::atomic<std::int32_t>& checkingCertificate() { return checkingCertificate_; }
    // By host (Base64 of the DER); read and change it while holding the GUI lock.
    std::map<std::string, std::string>& authCertificates() { return authCertificates_; }

private:
    WebGuiAction contentDirective(const std::string& url);
    // The page where the user edits the pushed commands has loaded.
    static void processUserCommands();
    // The first enabled command with a method that matches; none without one.
    std::shared_ptr<ServerCommand> commandWith(const std::function<bool(const ServerMethod&)>& matches);
    bool transferAllowed(const std::optional<std::string>& url, CommandType forbidden);
    // Ends a running pre-authentication that is over its time or whose tab
    // is no longer current; true while one is still running.
    bool preAuthRunning();
    void clearPreAuth();
    // Patterns of the pushed commands, compiled once (at most MAX_PATTERNS kept).
    std::shared_ptr<const re2::RE2> compiledPattern(const std::string& pattern);
    static constexpr std::size_t MAX_PATTERNS = 256;

    ScreenContext& context_;
    ScreenBinding& binding_;
    ScreenFlow& flow_;
    DialogDesk& dialogs_;
    CodeScreens& codes_;
    TopBar& topBar_;
    TabStrip& tabs_;
    ProviderValues& values_;
    ControlAddresses& controls_;
    std::atomic<std::int64_t> preAuthTime_{-1};
    std::atomic<std::int32_t> checkingCertificate_{0};
    // Guarded by context_.guiMutex().
    std::optional<std::string> preAuthUrl_;
    std::shared_ptr<ServerMethod> preAuthMethod_;
    std::optional<std::string> preAuthTab_;
    std::map<std::string, std::string> authCertificates_;
    std::optional<std::string> certificateFailedUrl_;  // the page whose check failed last
    std::mutex patternsMutex_;
    std::unordered_map<std::string, std::shared_ptr<const re2::RE2>> patterns_;
};

}  // namespace vorn
