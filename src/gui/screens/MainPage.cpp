// MainPage: the main page, its search panel and favourites, and the welcome and workspace screens.
#include "gui/screens/MainPage.h"

#include <algorithm>

#include "env/VornLocalTablesPort.h"
#include "env/VornServiceRecord.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/MainMenuParts.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/ScreenContext.h"
#include "gui/navigation/WebAddress.h"
#include "gui/tabs/TabControl.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/text/RecordedUrl.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/URLDecoder.h"
#include "foundation/lang/VornRes.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

constexpr std::string_view TAG = ScreenContext::LOG_TAG;
constexpr auto resText = &ScreenContext::resText;
constexpr auto spriteIcon = &ScreenContext::spriteIcon;

// ---- the main page

std::string MainPage::htmlMainMenuBookmark() {
    // Missing tables count as no favourites, and no favourites means no heading either: the
    // section vanishes and htmlMain goes straight on to the applications or the note.
    const auto tables = context_.getPersistence1();
    const std::vector<VornBrowsingEntry> list = tables ? tables->getBookmarkEntries() : std::vector<VornBrowsingEntry>();
    if (list.empty()) {
        return std::string();
    }
    std::string out = "<div class='section-divider mb-2'><div class='section-divider__title'>Favorites</div>"
                      "<div class='section-divider__line'></div><div class='section-divider__buttons'>";
    // This limit and the one in the loop belong together. With 8 favourites there is no "Show All"
    // and no tile is hidden; with 9 the buttons appear and the tile at index 8, the ninth, starts
    // hidden. If one were changed alone, hidden tiles could be left without a button to show them.
    if (list.size() > 8) {
        out += "<div id='starred-all-button' class='btn btn-link fs-12' onclick='showStarredAll();'>Show All</div>"
               "<div id='starred-hide-button' class='btn btn-link fs-12 hidden' onclick='hideStarredAll();'>Hide</div>";
    }
    out += "<div class='btn btn-link' onclick='toggleStarredConfig();'>"
           "<svg><use xlink:href='sprite.svg#icon-settings'></use></svg></div>";
    out += "</div></div><div class='row gy-3 gx-3 mb-3'>";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const VornBrowsingEntry& b = list[i];
        out += "<div class='col-6 col-sm-4 col-md-3 ";
        if (i >= 8) {
            out += " starred-div hidden";
        }
        out += " '>";
        // A favourite with no address still gets its tile, with an empty target; htmlBookmark, by
        // contrast, leaves such an entry out.
        out += "<a class='starred-item bg-dark3 rounded-2 p-2 d-flex align-items-center' " + context_.htmlHref(b.url.value_or("")) +
               " >";
        out += "<div class='starred-item__options hidden'><button class='starred-item__button' " +
               context_.htmlCall(VornCommand::REMOVE_STAR, b.id.value_or("")) +
               "><svg><use xlink:href='sprite.svg#icon-trash'></use></svg></button></div>";
        // A favourite without a picture of its own shows the page mark.
        out += "<div class='starred-item__image me-2'>" +
               (b.image && !b.image->empty() ? context_.htmlImage(b.image, "") : spriteIcon("cube")) + "</div>";
        out += "<div class='w-100'><div class='starred-item__name fs-12 fw-bold'>" +
               HtmlText::escape(b.description.value_or("")) + "</div><div class='fs-8 '>" +
               HtmlText::escape(StringUtils::parseServerAddress(b.url).value_or("")) + "</div></div>";
        out += "</a></div>";
    }
    out += "</div>";
    return out;
}

std::string MainPage::htmlMainMenuIcons() {
    std::string out = "<div class='section-divider mb-2'><div class='section-divider__title'>Workspace Apps</div>"
                      "<div class='section-divider__line'></div></div><div class='row gy-3 gx-3 mb-3'>";
    const auto tables = context_.getPersistence1();
    const auto list = tables ? tables->getServices() : std::vector<std::shared_ptr<VornServiceRecord>>();
    // Two tiles share one outer block, opened at column 0 and closed after column 1. With three
    // drawn services the first two fill a block, the third opens a second one and leaves column at
    // 1, so the check after the loop closes it.
    int column = 0;
    for (const auto& s : list) {
        if (!s || !s->isVisible() || !s->getProviderUrl() || s->getProviderUrl()->empty()) {
            continue;  // takes no place in the pairs
        }
        const std::string address =
            StringUtils::replace(StringUtils::replace(*s->getProviderUrl(), "http://", ""), "https://", "");
        if (column == 0) {
            out += "<div class='col-sm-6 col-md-4 col-lg-3'><div class='row gy-3 gx-3 mb-3'>";
        }
        out += "<div class='col-6'><a data-id='" + HtmlText::escape(s->getName().value_or("")) +
               "' class='workspace-app-item ' " + context_.htmlHref(address) + " >";
        out += "<div class='workspace-app-item__icon bg-dark3 rounded-3 mb-1'>" + context_.htmlImage(s->getImage(), "") + "</div>";
        out += "<div class='workspace-app-item__title fs-12 text-center'>" +
               HtmlText::escape(s->getProviderName().value_or("")) + "</div></a></div>";
        if (column == 1) {
            out += "</div></div>";
        }
        column = column == 1 ? 0 : 1;
    }
    if (column == 1) {
        out += "</div></div>";
    }
    out += "</div>";
    return out;
}

std::string MainPage::htmlMainMenuEmpty() {
    return "<div class='p-2 bg-dark2 rounded-3 text-center mb-4'>"
           "<svg style='max-width:28px; max-height:28px;'><use xlink:href='sprite.svg#icon-cube'></use></svg>"
           "<p class='fs-12 mb-1 mt-2 fw-bold'> Almost there!<br class='hide-desktop'> Waiting for admin approval. </p>"
           "</div><div class='align-center'><a class='btn btn-gradient' " +
           context_.htmlCall(VornCommand::BROWSER_RELOAD) + "><span>Refresh</span></a></div>";
}

std::string MainPage::htmlMain() {
    std::string out = "<div id='main-normal'>";
    const auto tables = context_.getPersistence1();
    // This counts stored records, hidden ones included, so the note appears for an empty list or
    // missing tables and not for a list whose services are all invisible.
    const bool services = tables && !tables->getServices().empty();
    if (menuParts_) {
        out += menuParts_->htmlMainMenuBookmark();
        out += services ? menuParts_->htmlMainMenuIcons() : menuParts_->htmlMainMenuEmpty();
    } else {
        out += htmlMainMenuBookmark();
        out += services ? htmlMainMenuIcons() : htmlMainMenuEmpty();
    }
    out += "</div>";
    out += "<div id='main-search' class='hidden d-flex justify-content-center'>";
    out += "</div>";
    return out;
}

// ---- search panel

namespace {

// The limit holds for each group separately and counts rows drawn, not entries examined.
constexpr std::size_t kSearchRows = 6;

// Only the stored text is lowered here, so the caller must pass a needle already in lower case, as
// searchQuery delivers it. A missing text holds nothing, while an empty needle is found in every
// text that is present.
bool holds(const std::optional<std::string>& text, const std::string& lowered) {
    return text && AsciiCase::lower(*text).find(lowered) != std::string::npos;
}

// The typed text of the panel's address ("q", percent-decoded, "+" a blank),
// in lower case; none without one or when it cannot be decoded.
std::optional<std::string> searchQuery(const std::string& url) {
    const std::size_t mark = url.find('?');
    if (mark == std::string::npos) {
        return std::nullopt;
    }
    std::string_view query = std::string_view(url).substr(mark + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view piece = query.substr(0, end);
        // Matching at position 0 alone keeps a parameter such as "faq=1" from passing for "q". The
        // first "q" decides: "a=1&q=Foo+Bar&q=x" gives "foo bar" and the last piece is never read.
        if (piece.rfind("q=", 0) == 0) {
            try {
                return AsciiCase::lower(URLDecoder::decode(piece.substr(2)));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
        // The last piece has to end the loop here: npos + 1 wraps round to 0, remove_prefix would
        // then cut nothing and the loop would run for ever.
        if (end == std::string_view::npos) {
            break;
        }
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace

std::string MainPage::htmlMainSearch(const std::string& url) {
    // Three cases follow from this. None switches the filter off; an empty text, from a bare "q=",
    // lets through the records with at least one searched field present; a longer text filters.
    const std::optional<std::string> q = searchQuery(url);
    const auto tables = context_.getPersistence1();
    const auto entryMatches = [&q](const VornBrowsingEntry& b) {
        return !q || (b.description && holds(b.description, *q)) || holds(b.url, *q);
    };
    // Shared by favourites and history. The limit is tested before the match, so once six rows
    // stand the rest of the list is not looked at; the order of the list decides which six are
    // shown.
    const auto entryRows = [&](const std::vector<VornBrowsingEntry>& list) {
        std::string rows;
        std::size_t shown = 0;
        for (const auto& b : list) {
            if (shown == kSearchRows) {
                break;
            }
            if (entryMatches(b)) {
                const std::string row = htmlBookmark(b);
                shown += row.empty() ? 0 : 1;  // one without an address takes no place
                rows += row;
            }
        }
        return rows;
    };
    const std::string bookmarks = entryRows(tables ? tables->getBookmarkEntries() : std::vector<VornBrowsingEntry>());
    const std::string history = entryRows(tables ? tables->getHistoryEntries() : std::vector<VornBrowsingEntry>());
    std::string services;
    std::size_t shown = 0;
    for (const auto& s : tables ? tables->getServices() : std::vector<std::shared_ptr<VornServiceRecord>>()) {
        if (shown == kSearchRows) {
            break;
        }
        if (s && (!q || holds(s->getProviderName(), *q) || holds(s->getProviderUrl(), *q) ||
                  holds(s->getDescription(), *q))) {
            const std::string row = htmlProdvider(*s);
            shown += row.empty() ? 0 : 1;
            services += row;
        }
    }
    std::string out = "<div class='app-sb'>";
    // The message needs a typed text that is not empty. With nothing stored and no text typed, the
    // panel keeps its three headings.
    if (q && !q->empty() && bookmarks.empty() && history.empty() && services.empty()) {
        // A text that finds nothing says so, not three empty headings.
        out += "<div class='app-sb__container'><p class='app-sb__title' id='search-nothing' role='status'>" +
               context_.res(&VornRes::get_nothing_found) + "</p></div></div>";
        return out;
    }
    out += "<div class='app-sb__container'><div class='app-sb__title'>" + context_.res(&VornRes::get_bookmarks) + "</div></div>"
           "<div class='app-sb__divider'></div><div class='app-sb__container'>";
    out += bookmarks;
    out += "</div>";
    out += "<div class='app-sb__divider mt-2'></div>"
           "<div class='app-sb__container'><div class='app-sb__title'>History</div></div>"
           "<div class='app-sb__container'>";
    out += history;
    out += "</div>";
    out += "<div class='app-sb__divider mt-2'></div>"
           "<div class='app-sb__container mt-3'><div class='app-sb__title'>Workspace apps</div></div>"
           "<div class='app-sb__container'>";
    out += services;
    out += "</div>";
    out += "</div>";
    return out;
}

std::string MainPage::htmlBookmark(const VornBrowsingEntry& b) {
    // The empty string tells htmlMainSearch that the entry takes none of the six places. Only a
    // missing address gives it: one that is present but empty still draws a row and is counted.
    if (!b.url) {
        return std::string();
    }
    const std::string address = StringUtils::replace(*b.url, "http://", "");
    std::string out = "<a " + context_.htmlHref(address) + " class='app-sb__item  '>";
    out += "<div class='app-sb__icon'>";
    if (b.image) {
        out += context_.htmlImage(b.image, "");
    }
    out += "</div>";
    out += "<div class='app-sb__name'>" + HtmlText::escape(b.description.value_or(""));
    if (b.count > 1) {
        out += " (" + std::to_string(b.count) + ")";
    }
    out += "</div>";
    out += "<div class='app-sb__desc'>" + HtmlText::escape(StringUtils::parseServerAddress(b.url).value_or("")) +
           "</div></a>";
    return out;
}

std::string MainPage::htmlProdvider(const VornServiceRecord& s) {
    const auto& url = s.getProviderUrl();
    if (!url) {
        return std::string();
    }
    const std::string address = StringUtils::replace(*url, "http://", "");
    std::string out = "<a " + context_.htmlHref(address) + " class='app-sb__item  '>";
    out += "<div class='app-sb__icon'>" + context_.htmlImage(s.getImage(), "") + "</div>";
    out += "<div class='app-sb__name'>" + HtmlText::escape(s.getProviderName().value_or("")) + "</div>";
    out += "<div class='app-sb__desc'>" + HtmlText::escape(StringUtils::parseServerAddress(url).value_or("")) +
           "</div></a>";
    return out;
}

// ---- favourites

void MainPage::addBookmark(const std::optional<std::string>& url, const std::optional<std::string>& description,
                           const std::optional<std::string>& image) {
    const auto tables = context_.getPersistence1();
    // Without tables the favourite is dropped with only a log line; the method returns nothing, so
    // the caller cannot tell.
    if (!tables) {
        Log::d(TAG, "addBookmark: no local tables");
        return;
    }
    tables->addBookmark(RecordedUrl::stripOptional(url), description, image);
}

// ---- the welcome and workspace screens

std::string MainPage::htmlWelcome() {
    // The registry is renewed and the page's buttons made and set up under
    // one hold: a press meanwhile never finds a button half made.
    std::lock_guard lock(context_.guiMutex());
    flow_.cleanButtons();
    std::string out = "<div class='home-template bg-abstract-primary-2'>";
    out += "<div class='home-intro bg-abstract-primary-in mb-4'>";
    out += "<div class='home-intro__main'>";
    out += "<div class='home-intro__slide home-intro__slide--active'>";
    out += "<h1>Hello</h1>";
    out += "</div></div></div>";
    const auto next = context_.addButton(resText(context_.getVornRes(), &VornRes::get_continueKey), 1, nullptr,
                                      std::string("btn btn-gradient  btn-2 "));
    // The task keeps a bare pointer to this page, so the page must outlive its buttons.
    next->setAction([this] { welcomeContinue(); });
    out += next->html();
    out += "<div class='home-template__bottom '>";
    out += "<a href='#' class='btn btn-link text-gradient-primary fs-12 text-uppercase'></a>";
    out += "</div></div>";
    return out;
}

std::string MainPage::htmlWorkspace() {
    std::lock_guard lock(context_.guiMutex());  // as the greeting's
    flow_.cleanButtons();
    std::string out = "<div class='home-template bg-abstract-primary-2'>";
    out += "<div class='home-intro bg-abstract-primary-in mb-4'>";
    out += "<div class='home-intro__top'>";
    out += HtmlText::escape(resText(context_.getVornRes(), &VornRes::get_join_workspace));
    out += "</div>";
    out += "<div class='home-intro__default d-flex align-items-center justify-content-center'>";
    out += "<div id='workspace-div'>";
    out += "<p class='text-e fs-14 text-center'>What\u2019s the name of the workspace you want to join?</p>";
    out += htmlWorkspaceInput();
    const std::optional<std::string> failure = joinFailure_;
    // The reason contains the name as the user typed it, so it is escaped where it enters the
    // markup.
    if (failure) {
        out += "<p class='text-danger fs-14 text-center mt-2' id='workspace-error' role='alert'>" +
               HtmlText::escape(*failure) + "</p>";
    }
    out += "</div></div></div>";
    out += htmlWorkspaceBottom();
    out += "</div>";
    return out;
}

std::string MainPage::htmlWorkspaceInput() {
    std::string out = "<div class='home-intro__inner'><div class='ms-auto me-auto'><div class='input-group mb-3'>";
    out += "<input onfocus='fixFocus(this, event);' onblur='fixBlur(event); return true;' type='url' "
           "class='form-control bg-white text-center' autocomplete='off' id='workspace-input' "
           "data-type='workspace' data-missing='" +
           HtmlText::escape(resText(context_.getVornRes(), &VornRes::get_workspace_name_missing)) + "' placeholder='";
    out += HtmlText::escape(resText(context_.getVornRes(), &VornRes::get_input_workspace));
    // htmlWorkspace calls this while it already holds the GUI lock, so the lock below is a second
    // one on the same thread and the mutex has to allow that. The copy in typed lets the inner
    // hold end before the markup goes on.
    std::string typed;
    {
        // After a failed join the name stays, for correction.
        std::lock_guard lock(context_.guiMutex());
        typed = joinFailure_ ? joinName_.value_or(std::string()) : std::string();
    }
    out += "' value='" + HtmlText::escape(typed) + "'>";
    out += "</div></div><div class='position-relative'>";
    out += "<div class='list-group position-absolute w-100' id='workspace-hints'>";
    out += "</div></div></div>";
    return out;
}

std::string MainPage::htmlWorkspaceBottom() {
    std::string out = "<div class='d-flex align-items-center justify-content-center'>";
    // The visible button is not a registered one: it just runs the page's checkWorkspace(). The
    // cancel and proceed buttons below are registered and start with the class hidden.
    out += "<div  id='check-workspace' class='btn btn-gradient  btn-2 ' onclick='checkWorkspace();'>";
    out += HtmlText::escape(resText(context_.getVornRes(), &VornRes::get_join_workspace));
    out += "</div>";
    const auto cancel = context_.addButton(resText(context_.getVornRes(), &VornRes::get_cancel), 0, nullptr,
                                        std::string("btn btn-outline-gradient  btn-1 hidden  me-3"));
    // Id, type and task come before html(), which returns finished text: what is set later cannot
    // change the markup already appended.
    cancel->setId(std::string("workspace-cancel"));
    cancel->setType(ButtonType::NUMBER);
    cancel->setAction([this] { workspaceBack(); });
    out += cancel->html();
    const auto confirm = context_.addButton("Proceed", 1, nullptr, std::string("hidden btn btn-gradient  btn-1  me-3"));
    confirm->setId(std::string("workspace-confirm"));
    confirm->setType(ButtonType::WORKSPACE);
    confirm->setAction([this] {
        // The buttons are cleared at once, and the join itself is handed to the binding rather
        // than called from the button's task. workspaceJoin then reads the name from the dialog
        // desk.
        flow_.cleanButtons();
        binding_.invokeLater([this] { workspaceJoin(); });
    });
    out += confirm->html();
    out += "</div>";
    return out;
}

void MainPage::welcomeContinue() {
    context_.setScreenType(VornCommand::WORKSPACE);
    flow_.cleanButtons();
    binding_.refreshResources();
}

void MainPage::workspaceBack() {
    flow_.cleanButtons();
    {
        std::lock_guard lock(context_.guiMutex());
        // Clearing the failure is enough to reset the form: both the message and the kept name
        // depend on it. The hold covers just this field and ends before the refresh.
        joinFailure_.reset();
    }
    context_.setScreenType(VornCommand::WELCOME);
    binding_.refreshResources();
}

std::optional<std::string> MainPage::workspaceJoinAddress(const std::optional<std::string>& name) {
    if (!name || name->empty()) {
        return std::nullopt;
    }
    std::string address = *name;
    // Both searches look anywhere in the name. One that holds "https" skips the whole block; one
    // that holds only "kelmar-join" skips the appending and the slash pass and just gets the
    // scheme.
    if (address.find("https") == std::string::npos) {
        if (address.find("kelmar-join") == std::string::npos) {
            // The slash is added without looking at the end of the name, and the pass below
            // removes a double one: "team/" becomes "team//kelmar-join" and then
            // "team/kelmar-join".
            address += "/kelmar-join";
            std::string collapsed;
            collapsed.reserve(address.size());
            for (std::size_t i = 0; i < address.size(); ++i) {
                collapsed.push_back(address[i]);
                if (address[i] == '/' && i + 1 < address.size() && address[i + 1] == '/') {
                    ++i;  // one pass, left to right: "///" becomes "//"
                }
            }
            address = std::move(collapsed);
        }
        // The scheme has to come after the slash pass, which would turn its "//" into "/".
        address = "https://" + address;
    }
    return address;
}

void MainPage::workspaceJoin() {
    const auto name = dialogs_.getAnswerStr();
    const auto address = workspaceJoinAddress(name);
    {
        std::lock_guard lock(context_.guiMutex());
        // The join is recorded before loadPage, so that a failure of the load finds its host in
        // workspaceJoinFailed. An old failure is cleared in the same hold. With no usable name
        // joinHost_ ends up empty and no later failure is taken for a join.
        joinName_ = name;
        joinHost_ = address ? WebAddress::host(*address) : std::nullopt;
        joinFailure_.reset();
    }
    if (address) {
        dialogs_.setAnswerStr(*address);
        flow_.loadPage(*address);
    }
    binding_.refreshResources();
}

bool MainPage::workspaceJoinFailed(const std::string& host, const std::string& reason) {
    {
        std::lock_guard lock(context_.guiMutex());
        // False leaves the state as it was and means the failure is not the join's: no join is
        // waiting, the host is another one, or the setup has passed step 1. Test and update share
        // one hold, so two reports cannot both claim the same join.
        if (!joinHost_ || *joinHost_ != host || flow_.setupStep() > 1) {
            return false;
        }
        // Taking the host away lets a join fail once only: a second report from the same host gets
        // false until workspaceJoin records a new one.
        joinHost_.reset();
        // A "%s" in the resource text is replaced by the typed name, and the reason follows after
        // a blank. The result is stored unescaped; htmlWorkspace escapes it on output.
        joinFailure_ = StringUtils::replace(resText(context_.getVornRes(), &VornRes::get_workspace_not_reached), "%s",
                                            joinName_.value_or(std::string())) +
                       " " + reason;
    }
    // The page that failed is not kept in the tab.
    if (const auto tabs = tabs_.getTabControl()) {
        // This part runs after the hold has ended. A missing tab control or current tab skips the
        // clean-up but not the return to the workspace screen.
        if (const auto tab = tabs->getCurrent()) {
            (void)tab->dropUnconfirmed();
        }
    }
    flow_.setScreen(VornCommand::WORKSPACE);
    context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
    binding_.refreshResources();
    return true;
}

std::optional<std::string> MainPage::getWorkspaceUrl() const {
    // The answer is copied while the lock is held, so the caller never shares the guarded string.
    std::lock_guard lock(context_.guiMutex());
    return workspaceUrl_;
}

void MainPage::setWorkspaceUrl(std::optional<std::string> url) {
    std::lock_guard lock(context_.guiMutex());
    workspaceUrl_ = std::move(url);
}

}  // namespace vorn
