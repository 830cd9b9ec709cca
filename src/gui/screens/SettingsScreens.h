#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/pages/HtmlButton.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"

namespace vorn {
class DialogDesk;
class LoginProcessor;
class Prefs;
class VornLocalTablesPort;
class VornProviderRecord;
class RunPages;
class VornRes;
class VornScreenPort;

// The settings screen, its page of the user's servers and the wrappers of
// the settings record. It keeps no state of its own: the record is the
// binding's, the buttons are the screens' registry, and a task it starts
// (a one-time password, a server's removal) is a run of the run pages.
class SettingsScreens {
public:
    struct UserServer {
        std::string spid;
        std::string url;
    };
    static constexpr int SERVERS_PAGE = 6;
    // The answers of its buttons: these plus the server's place on the page.
    static constexpr std::int32_t SERVER_OTP_ANSWER = 600;
    static constexpr std::int32_t SERVER_REMOVE_ANSWER = 700;

    // The name's confirm reads the dialog desk's text answer; a task's
    // start and its told outcome are the run pages'.
    SettingsScreens(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, DialogDesk& dialogs,
                    RunPages& runPages)
        : context_(context), binding_(binding), flow_(flow), dialogs_(dialogs), runPages_(runPages) {}

    // The settings: the navigation list, then the pages 1 (personal code),
    // 2 (device name), 3 (language) and 5 (confirmations), all hidden until
    // the page script shows one. Renews the buttons (the name's confirm).
    std::string htmlSettings();
    // The identities in use, by server.
    std::vector<UserServer> userServers();
    std::string htmlServersPage();
    // The off-line login at that server, shown as a one-time password. Its
    // Done, and a failure's result page, lead back to the servers' page.
    void runOneTimePassword(const std::string& url);
    // The server's removal from the user's identities, after the user confirms it.
    void removeServer(const std::string& spid);
    // The servers whose identity the user removed, by spid.
    std::vector<std::string> removedServers();
    // Removes the server and shows how the removal ended; on a worker.
    void removeProvider(const std::shared_ptr<VornProviderRecord>& provider);
    // Whether the identity store holds a personal code, resp. holds none
    // (both false without a store or when it cannot be read).
    bool personalFactorExists();
    bool lacksPersonalFactor();

    // The language of the settings record and of the text table (none: "en"
    // for the table, the record unchanged); re-renders.
    void setLanguage(const std::optional<std::string>& code);
    // The confirmation level of the settings record; the providers then go
    // to the synchronisation hook off the calling thread.
    void setSecurityLevel(std::int32_t level);
    // The wrappers of the settings record: without one they answer the
    // fixed values ("en", 0, the unnamed text, on, no sound) and store nothing.
    std::string getLanguage();
    // "CZ" for "cz", "EN" for anything else.
    std::string getLanguageStr();
    std::int32_t getColor();
    // The colour counted from 1; a text that is no decimal number stores
    // nothing and refreshes nothing.
    void setColor(const std::string& number);
    // The stored device name, or the unnamed text when there is none or it is empty.
    std::string getName();
    void setName(const std::optional<std::string>& name);
    std::int32_t getSecurtyLevel();
    std::string getSecurityLevelStr(std::int32_t level);
    std::string getVisibilityStr(std::int32_t visibility);
    bool isOn();
    // The login processor's switch follows, with or without a record.
    void setOn(bool on);
    // Alert sounds stay off whatever is stored.
    bool isSoundAlert() { return false; }
    // The stored sound switch, which the settings show; false without
    // preferences.
    bool isSoundSwitch();
    void setSoundAlertOn(bool on);
    // Every provider of the local tables gets the level; the caller holds the store.
    void updateSecurityLevel(std::int32_t level);
    // Hands the providers to the synchronisation hook of the local tables.
    void storeProvidersTask();

private:
    // The store's answer; none without a store or when it cannot be read.
    std::optional<bool> storedPersonalFactor();

    ScreenContext& context_;
    ScreenBinding& binding_;
    ScreenFlow& flow_;
    DialogDesk& dialogs_;
    RunPages& runPages_;
};

}  // namespace vorn
