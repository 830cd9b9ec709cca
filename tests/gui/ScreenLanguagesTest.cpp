#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../localfactor/PictureBoardFixture.h"
#include "LoginTestSupport.h"
#include "StoreScreens.h"
#include "PageDom.h"
#include "ScriptedUser.h"
#include "core/VornCoreChars.h"
#include "core/records/BrowserControlSet.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "core/protocol/VornCoreTextCoding.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/run/VornCoreEngine.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "objects/VornCoreExtObjectSet.h"
#include "env/VornCoreStore.h"
#include "foundation/lang/LangTables.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"
#include "localfactor/boards/PictureBoardModel.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/ResourceLoader.h"
#include "transport/LoginProcessor.h"

namespace vorn {
namespace {

using test::PageDom;
using Text = std::optional<std::string>;

// Words that stay as they are in every language: those the screens' own
// markup fixes (not the program's text table), and this fixture's data.
const std::set<std::string> KEPT = {
    "Hello", "What\u2019s the name of the workspace you want to join?", "Proceed", "LOCK", "New tab", "Add tab",
    "Favorites", "Show All", "Hide", "Workspace Apps", "History", "Workspace apps", "Reference server",
    "Reference portal", "Bank", "ref-user", "EKGg2931", "Capture password", "Almost there!",
    "Waiting for admin approval.", "Refresh",
    // The table's texts that read the same in every language.
    "OK", "English", "\u010Ce\u0161tina", "Face ID", "Touch ID",
    // The names on the keys the guide tells of.
    "Tab", "Enter", "Escape"};

bool wordy(const std::string& text) {
    int letters = 0;
    for (const char c : text) {
        letters = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? letters + 1 : 0;
        if (letters >= 2) {
            return true;
        }
    }
    return false;
}

bool data(const std::string& text) {
    return text.find(".example") != std::string::npos || text.find("://") != std::string::npos;
}

// Every screen the program draws, in each of its languages: the real
// workflow, store and login processor with the program's texts over a
// headless host; one identity, a service and a favourite, so that lists
// have rows.
class ScreenLanguages : public test::StoreScreens {
protected:
    ScreenLanguages() {
        VornCoreEngine::install();
        VornCoreExtObjectSet::install();
        VornLocalFactorMain::install();
        store->switchOn();
        // The set-up the server finished: the main page, not the welcome.
        auto proofing = std::make_shared<BrowserControlSet>();
        proofing->setBcValue(std::string("{type=\"PROOFING\"}"));
        proofing->setBcId(std::string("proofing"));
        proofing->setBcSpid(VornCoreChars::fromUtf8(std::string_view("peer.example")));
        auto identity = std::make_shared<VornCoreIdRecord>();
        identity->setSpid(VornCoreChars::fromUtf8(std::string_view("peer.example")));
        identity->setVuxUrl(std::string("https://peer.example/VUX/services/R3"));
        identity->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
        {
            std::lock_guard guard(store->getStoreLock());
            store->getMemory().push_back(identity);
            store->getBrowserControl().push_back(proofing);
        }
        auto provider = std::make_shared<VornProviderRecord>();
        provider->setName(std::string("peer.example"));
        provider->setProviderName(std::string("Reference server"));
        tables->insertOrUpdateProvider(provider);
        auto service = std::make_shared<VornServiceRecord>();
        service->setName(std::string("portal"));
        service->setProviderName(std::string("Reference portal"));
        service->setProviderUrl(std::string("https://peer.example/portal"));
        service->setVisibility(1);
        tables->insertOrUpdateService(service);
        tables->addBookmark(std::string("https://bank.example/"), std::string("Bank"), std::nullopt);
        gui->screens().tabStrip().getTabControl()->addTab()->addHistory(std::string("Bank"), std::string("https://bank.example/"),
                                                             true);
    }
    ~ScreenLanguages() override {
        gui->screens().dialogs().closeDialogsForGood();
        if (waiting.valid()) {
            waiting.wait();
        }
        gui->close();
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
    }

    void screen(VornCommand command) {
        gui->screens().setScreen(command);
        gui->refreshResources();
    }
    // A dialog that waits for the user on a thread of its own, as a run's.
    void dialog(std::function<void()> open) { waiting = std::async(std::launch::async, std::move(open)); }
    void answered(const std::string& id) {
        EXPECT_TRUE(user.tapId(id)) << id;
        waiting.get();
    }

    test::BoardPlace place;
    std::shared_ptr<PictureBoardModel> board;
    std::future<void> waiting;
};

// One screen: how it is brought up, the element that tells it is shown,
// and how it is left again.
struct Screen {
    std::string name;
    std::function<void()> open;
    std::string shownId;  // none: the top bar's field
    std::function<void()> close;
    // A text the screen shows instead of an element, where it has no field.
    std::optional<std::string> (VornRes::*shownText)() const = nullptr;
};

// In Czech and in Slovak no screen shows a text the program added in
// English: every text is the language's own, a text of its table, one the
// screens' markup fixes, or data. The texts are taken as a reader sees them.
TEST_F(ScreenLanguages, EveryScreenSpeaksTheChosenLanguage) {
    const std::vector<Screen> screens = {
        {"main", [this] { screen(VornCommand::MAIN); }, "main-normal", nullptr},
        {"settings", [this] { screen(VornCommand::SETTINGS); }, "settings-left", nullptr},
        {"tab list", [this] { screen(VornCommand::TABS_MOBILE); }, "", nullptr},
        {"scan", [this] { screen(VornCommand::SCAN); }, "", nullptr, &VornRes::get_scan_pick_picture},
        {"welcome",
         [this] {
             prefs->setSetup(0);
             screen(VornCommand::WELCOME);
         },
         "", [this] { prefs->setSetup(2); }},
        {"workspace",
         [this] {
             prefs->setSetup(0);
             screen(VornCommand::WORKSPACE);
         },
         "workspace-input", [this] { prefs->setSetup(2); }},
        {"working page of a run",
         [this] {
             gui->screens().runPages().beginRun();
             screen(VornCommand::AUTH);
         },
         "working-cancel",
         [this] { gui->screens().endRun(Screens::RunEnd::of(true, VornFinalActionType::CLOSE_VORN, "x")); }},
        {"result, done",
         [this] {
             gui->screens().setupDisplay(res(&VornRes::get_lf_change_success), VornProcessStatus::Green, std::nullopt,
                                         std::nullopt, std::nullopt, -1, std::nullopt);
             screen(VornCommand::FINISH);
         },
         "", nullptr},
        {"result, declined",
         [this] {
             gui->screens().setupDisplay(res(&VornRes::get_reason_failure_not_accept_user), VornProcessStatus::Red,
                                         std::nullopt, std::nullopt, std::nullopt, -1, std::nullopt);
             screen(VornCommand::FINISH);
         },
         "", nullptr},
        {"a warning",
         [this] {
             dialog([this] {
                 gui->screens().displayWarning(res(&VornRes::get_warning), res(&VornRes::get_message_pfsp),
                                               std::nullopt);
             });
         },
         "",
         [this] {
             EXPECT_TRUE(user.tapText(res(&VornRes::get_ok)));
             waiting.get();
         }},
        {"the one-time password",
         [this] {
             dialog([this] {
                 gui->screens().displayOneTimePassword(res(&VornRes::get_otp_login), std::string("ref-user"),
                                                       std::string("EKGg2931"));
             });
         },
         "otp-copy",
         [this] {
             EXPECT_TRUE(user.tapText(res(&VornRes::get_done)));
             waiting.get();
         }},
        {"the removal's question",
         [this] {
             auto provider = tables->getProviderBySpId("peer.example");
             dialog([this, provider] { (void)gui->getLoginProcessor()->deleteSP(provider); });
         },
         "",
         [this] {
             EXPECT_TRUE(user.tapText(res(&VornRes::get_cancel)));
             waiting.get();
         }},
        {"the recovery's question",
         [this] { dialog([this] { (void)gui->getLoginProcessor()->recoverPersonalFactor(); }); }, "",
         [this] {
             // The buttons in capitals, by Unicode's rules.
             const std::string cancel = VornCoreTextCoding::toUpperCase(res(&VornRes::get_cancel));
             EXPECT_NE(user.dom().bodyText().find(VornCoreTextCoding::toUpperCase(res(&VornRes::get_reset))),
                       std::string::npos);
             EXPECT_TRUE(user.tapText(cancel));
             waiting.get();
         }},
        {"the lock",
         [this] {
             auto lock = std::make_shared<VornLocalFactorTimeLock>();
             lock->setImplicitFailure();
             (void)lock->isLocked(false, VornLocalFactorBaseRecord(), VornCoreChars::fromUtf8(std::string_view("sp")),
                                  std::nullopt, false);
             dialog([this, lock] { gui->screens().displayLockedLf(lock); });
         },
         "unlock-time",
         [this] {
             EXPECT_TRUE(user.tapText(res(&VornRes::get_back)));
             waiting.get();
         }},
        {"the first code's hint",
         [this] {
             board = place.stored();
             ASSERT_TRUE(board->load(test::BOARD_ID));
             board->setEntryProfile();
             dialog([this] {
                 (void)gui->screens().getPictureBoardStory(*board, res(&VornRes::get_lf_keyboard_create),
                                                           res(&VornRes::get_lf_keyboard_confirm), std::nullopt, 1);
             });
         },
         "cancel",
         [this] {
             user.mark();
             EXPECT_TRUE(user.tapId("create-now"));
             ASSERT_TRUE(user.waitForId("pin-box"));
         }},
        {"the keyboard", nullptr, "pin-box", [this] { answered("cancel"); }},
        {"a typed code", [this] { dialog([this] { gui->screens().codes().enterCode(); }); }, "vorn-text-input",
         [this] { answered("back"); }},
    };
    const auto shownTexts = [&](const Screen& s) {
        SCOPED_TRACE(s.name);
        if (s.open) {  // else the screen the row before left open
            screen(VornCommand::MAIN);  // each from the main page, as a user comes to it
            user.mark();
            s.open();
        }
        const bool shown = user.waitFor([&](const PageDom& page) {
            if (s.shownText) {
                return page.bodyText().find(res(s.shownText)) != std::string::npos;
            }
            return s.shownId.empty() ? page.byId("vorn-search") != nullptr : page.byId(s.shownId) != nullptr;
        });
        EXPECT_TRUE(shown) << "never shown: " << user.dom().bodyText().substr(0, 400) << " screen "
                           << gui->screens().context().getScreenType().toString() << " render: " << [&] {
                                  try {
                                      return gui->screens().renderScreen().substr(0, 300);
                                  } catch (const std::exception& e) {
                                      return std::string("threw ") + e.what();
                                  }
                              }();
        const std::vector<std::string> texts = user.dom().shownTexts();
        if (s.close) {
            s.close();
        }
        return texts;
    };
    const auto allTexts = [&](const std::string& lang) {
        prefs->setLanguage(lang);
        gui->screens().context().getVornRes()->setLang(lang);
        std::vector<std::vector<std::string>> out;
        for (const auto& s : screens) {
            out.push_back(shownTexts(s));
        }
        // The search panel that finds nothing, and a page that did not load.
        out.push_back(PageDom(gui->screens().mainPage().htmlMainSearch("vorn-search?q=zebra")).shownTexts());
        WebHost::LoadError error;
        error.failure = WebHost::LoadFailure::NAME_NOT_FOUND;
        error.url = "https://nosuchhost.example/";
        error.host = "nosuchhost.example";
        out.push_back(PageDom(gui->loadErrorHtml(error)).shownTexts());
        // The local pages of the settings' links: the guide, and the
        // licences' own words (their list and texts are the packages').
        out.push_back(PageDom(gui->localPage("https://" + gui->screens().context().getSupportAddress()).value_or(""))
                          .shownTexts());
        const std::string licences =
            gui->localPage("https://" + gui->screens().context().getLicencesAddress()).value_or("");
        out.push_back(PageDom(licences.substr(0, licences.find("<ul>"))).shownTexts());
        return out;
    };
    const auto english = allTexts("en");
    const LangTables tables = LangTables::loadResource(texts);
    for (const std::string lang : {"cz", "sk"}) {
        SCOPED_TRACE(lang);
        // The language's own texts: a text its table holds as the English
        // table does is one left in English.
        const auto englishTable = tables.getLangTable("en");
        const auto& inEnglish = englishTable->getHashTable();
        // A text the language's table lacks shows as nothing at all.
        const auto& inLanguage = tables.getLangTable(lang)->getHashTable();
        for (const auto& [key, text] : inEnglish) {
            const auto found = inLanguage.find(key);
            EXPECT_TRUE(found != inLanguage.end() && !found->second.empty()) << "no text " << key;
            // A text the language holds as English does is one left in English.
            EXPECT_TRUE(found == inLanguage.end() || found->second != text || !wordy(text) || KEPT.count(text))
                << key << " reads as in English: " << text;
        }
        std::set<std::string> own;
        for (const auto& [key, text] : tables.getLangTable(lang)->getHashTable()) {
            const auto english = inEnglish.find(key);
            if (english == inEnglish.end() || english->second != text) {
                own.insert(text);
            }
        }
        const auto translated = allTexts(lang);
        ASSERT_EQ(translated.size(), english.size());
        for (std::size_t i = 0; i < translated.size(); ++i) {
            const std::vector<std::string> pages = {"search", "error page", "guide", "licences"};
            const std::string name = i < screens.size() ? screens[i].name : pages.at(i - screens.size());
            const std::set<std::string> before(english[i].begin(), english[i].end());
            std::vector<std::string> untranslated;
            for (const auto& text : translated[i]) {
                if (before.count(text) && wordy(text) && !own.count(text) && !KEPT.count(text) && !data(text)) {
                    untranslated.push_back(text);
                }
            }
            EXPECT_TRUE(untranslated.empty()) << name << " shows in English: " << ::testing::PrintToString(untranslated);
            EXPECT_FALSE(translated[i].empty()) << name;
        }
    }
}

}  // namespace
}  // namespace vorn
