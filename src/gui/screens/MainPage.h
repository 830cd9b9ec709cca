#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "env/VornBrowsingEntry.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"

namespace vorn {
class DialogDesk;
class MainMenuParts;
class ScreenFlow;
class TabStrip;
class VornServiceRecord;

// The main page (the favourites grid and the workspace applications), its
// search panel, a new favourite, and the first screens of a new
// installation: the greeting and the workspace to join. It owns the
// workspace page the pushed commands name and the join under way (the typed
// name, the host of its page, why the last one failed), all under the
// screens' GUI lock.
class MainPage {
public:
    // The join's text answer is the dialog desk's, its page's tab the tab
    // strip's; the screen and the page load go through the flow.
    MainPage(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, DialogDesk& dialogs, TabStrip& tabs)
        : context_(context), binding_(binding), flow_(flow), dialogs_(dialogs), tabs_(tabs) {}

    // Marked stand-ins for the main menu's parts (a test's); none (the
    // default) draws the page's own. Set before the first page is drawn.
    void setMenuParts(MainMenuParts* parts) { menuParts_ = parts; }

    // The favourites, then the workspace applications or the note that none
    // is approved yet; the search panel's place stays empty.
    std::string htmlMain();
    // The favourites grid (empty without favourites; past 8 the rest wait
    // behind "Show All"), the workspace applications in pairs (visible ones
    // with an address), the note. Stored texts are escaped.
    std::string htmlMainMenuBookmark();
    std::string htmlMainMenuIcons();
    std::string htmlMainMenuEmpty();
    // The search panel for the whole address the page script asked it under
    // (the typed text in its query parameter "q"): up to 6 favourites, 6
    // history entries and 6 workspace applications (hidden ones included)
    // whose title or address (name, address or description) holds the text,
    // ASCII case ignored; without a text the first 6 of each.
    std::string htmlMainSearch(const std::string& url);
    // One row of the panel: "" without an address; an "http://" address
    // loses its scheme (it then loads over https). A favourite's count shows
    // after its title from 2 on.
    std::string htmlBookmark(const VornBrowsingEntry& b);
    std::string htmlProdvider(const VornServiceRecord& s);
    // A new favourite, stored without its login parameters.
    void addBookmark(const std::optional<std::string>& url, const std::optional<std::string>& description,
                     const std::optional<std::string>& image);

    // The greeting, then the name of the workspace to join; after a failed
    // join the typed name stays in the field and the reason shows under it.
    std::string htmlWelcome();
    std::string htmlWorkspace();
    std::string htmlWorkspaceInput();
    std::string htmlWorkspaceBottom();
    // The welcome and workspace buttons' tasks (each on its own thread).
    void welcomeContinue();
    void workspaceBack();
    void workspaceJoin();
    // A content load failed at `host`: when it was the join page's (and the
    // installation is still new), the workspace screen shows again with the
    // typed name and the reason, and the answer is true.
    bool workspaceJoinFailed(const std::string& host, const std::string& reason);
    // The address the typed workspace name joins: none for an empty name; a
    // name holding "https" as typed; otherwise "https://" + the name with
    // "/kelmar-join" appended (unless it holds that already) and "//" made "/".
    static std::optional<std::string> workspaceJoinAddress(const std::optional<std::string>& name);
    // The workspace page the pushed commands name, which the greeting loads.
    std::optional<std::string> getWorkspaceUrl() const;
    void setWorkspaceUrl(std::optional<std::string> url);

private:
    ScreenContext& context_;
    ScreenBinding& binding_;
    ScreenFlow& flow_;
    DialogDesk& dialogs_;
    TabStrip& tabs_;
    MainMenuParts* menuParts_ = nullptr;
    // Guarded by context_.guiMutex().
    std::optional<std::string> workspaceUrl_;
    std::optional<std::string> joinName_;
    std::optional<std::string> joinHost_;
    std::optional<std::string> joinFailure_;
};

}  // namespace vorn
