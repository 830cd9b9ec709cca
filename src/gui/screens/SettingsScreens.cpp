// SettingsScreens: the settings screen and the settings record's wrappers.
#include "gui/screens/SettingsScreens.h"

#include "gui/screens/DialogDesk.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/Prefs.h"
#include "env/VornLocalTablesPort.h"
#include "env/VornScreenPort.h"
#include "core/VornCoreChars.h"
#include "core/convertors/VornCoreDecimal.h"
#include "core/ports/VornCoreEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "env/VornCorePublic.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/URLEncoder.h"
#include "foundation/lang/VornRes.h"
#include "transport/LoginProcessor.h"

namespace vorn {

namespace {

// Hands every identity record of the workflow's store to `each`, under the
// store lock; nothing without a store.
void forEachIdentity(const std::shared_ptr<VornScreenPort>& workflow,
                     const std::function<void(const VornCoreIdRecord&)>& each) {
    // A null workflow and a workflow without an environment both end up as a null `env`. The
    // callback then never runs, and the callers return empty lists.
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        return;
    }
    VornCoreStoreEnv& store = env->getStore();
    // The lock is held over the whole walk, each call of `each` included, so a callback should
    // stay short. Both callers only copy strings into a local vector and leave the use of them
    // until the lock is released.
    std::lock_guard guard(store.getStoreLock());
    for (const auto& record : store.peekMemory()) {
        // Empty entries are skipped here, which is why `each` can take a reference and needs no
        // null check.
        if (record) {
            each(*record);
        }
    }
}

}  // namespace

constexpr std::string_view TAG = ScreenContext::LOG_TAG;
constexpr auto resText = &ScreenContext::resText;
constexpr auto spriteIcon = &ScreenContext::spriteIcon;

// ---- settings

std::string SettingsScreens::htmlSettings() {
    // Old buttons go first, because the name's confirm and the two buttons of each server are
    // registered further down. Cleaning after that would drop buttons whose markup is already in
    // `out`.
    flow_.cleanButtons();
    // Kept as text because it is pasted into the script call as a bare literal, for example
    // showSettings(3, true).
    const std::string cam = binding_.hasCamera() ? "true" : "false";
    const std::optional<std::string> home = binding_.getMyVornAddress();
    // The number has to match the id "settings-page-N" written by `pageHead` or by
    // htmlServersPage, as the page script finds the page by it. `text` goes in as markup, without
    // escaping, so it is meant for strings of the text table.
    const auto pageLink = [&](int page, std::string_view css, const std::string& text) {
        return "<li class='app-nav-section__item'><a href='#' class='" + std::string(css) +
               "'  onclick='showSettings(" + std::to_string(page) + ", " + cam + "); return false'>" + text +
               "</a></li>";
    };
    // Unlike `pageLink`, this entry does not switch pages in the script: its click carries a
    // command to the program.
    const auto commandItem = [&](VornCommand command, const std::string& text) {
        return "<li class='app-nav-section__item'><a class='fs-14' href='#' " + context_.htmlCall(command) + ">" + text +
               "</a></li>";
    };
    // The section's div is left open so that a list can follow inside it. Each use must add the
    // closing div itself, either at once, as the scan and code entries do, or after its list.
    const auto sectionHead = [&](const std::string& link, std::string_view icon, const std::string& text) {
        return "<div class='app-nav-section'><a class='app-nav-section__link' " + link +
               "><div class='app-nav-section__icon2'>" + spriteIcon(icon) + "</div><span>" + text + "</span></a>";
    };

    std::string out = "<div class='page-container'><div class='header'>";
    const std::optional<std::string> last = binding_.getLastUrl();
    // The back link calls the same script function with page -1 and the last address. The address
    // is URL-encoded and then escaped for the handler, since it sits in a double-quoted script
    // string inside a single-quoted attribute. With no last address the script receives the text
    // "null".
    out += "<a href='#' class='clickable header__back'  onclick='showSettings(-1, \"" +
           (last ? HtmlText::handlerString(URLEncoder::encode(*last)) : std::string("null")) + "\"); return false'>" +
           spriteIcon("chevron-left") + "</a>";
    out += "<div class='header__title'>" + context_.res(&VornRes::get_settings) + "</div></div>";
    out += "<div class='page-template page-template--settings'><div class='page-template__inner'>";
    out += "<div id='settings-left' class='page-template__aside'><div class='app-nav'>";
    if (binding_.hasCamera()) {
        // A phone points its camera; a desktop reads a picture file or the clipboard.
        const auto scanText = binding_.hasPhoneLayout() ? &VornRes::get_camera_scan_qr_code : &VornRes::get_scan_qr_picture;
        out += sectionHead("href='#' " + context_.htmlCall(VornCommand::SCAN), "qr-code", context_.res(scanText)) + "</div>";
    }
    // A code can also be typed in: its text shows under its picture.
    out += sectionHead("href='#' " + context_.htmlCall(VornCommand::ENTER_CODE), "qr-code", context_.res(&VornRes::get_enter_code)) +
           "</div>";
    // The setup step decides where BACKUP is offered. At step 2 it is "Sync" in a devices section
    // of its own; at step 1 it is "Connect to existing Vorn" in the setup list below. At other
    // steps, or without an address, neither entry appears.
    if (home && flow_.setupStep() == 2) {
        out += sectionHead("href='#' " + context_.htmlCall(VornCommand::MYVORN), "mobile-devices", context_.res(&VornRes::get_devices));
        out += "<ul class='app-nav-section__list'>" + commandItem(VornCommand::BACKUP, "Sync") +
               commandItem(VornCommand::MYVORN, "Manage") + "</ul></div>";
    }
    out += sectionHead("href='#' ", "switch", context_.res(&VornRes::get_vorn_setup));
    out += "<ul class='app-nav-section__list'>";
    if (home && flow_.setupStep() == 1) {
        out += commandItem(VornCommand::BACKUP, "Connect to existing Vorn");
    }
    // A store that cannot be read counts as no personal code here, so the warning replaces the
    // link in that case too. Page 1 itself is still written below; it just has no entry in this
    // list.
    if (personalFactorExists()) {
        out += pageLink(1, "fs-14", context_.res(&VornRes::get_personal_code_manage));
    } else {
        out += "<li class='app-nav-section__item'><span class='fs-14 text-warning'>" +
               context_.res(&VornRes::get_personal_code_missing) + "</span></li>";
    }
    // The place in the list is free of the page number: page 6 stands first among these links, and
    // its markup is written between pages 4 and 5.
    out += pageLink(SERVERS_PAGE, "fs-14", context_.res(&VornRes::get_servers));
    out += pageLink(2, "fs-14", context_.res(&VornRes::get_vorn_name));
    out += pageLink(3, "fs-14", context_.res(&VornRes::get_vorn_language));
    out += pageLink(4, "fs-14", context_.res(&VornRes::get_vorn_sound));
    // Only the link depends on the address. Page 5 is written in any case and stays hidden without
    // it.
    if (home) {
        out += pageLink(5, "fs-14", context_.res(&VornRes::get_confirmations));
    }
    out += "<li class='app-nav-section__item'><a href='#' class='fs-14 text-danger' " +
           context_.htmlCall(VornCommand::RECOVER_VORN) + ">" + context_.res(&VornRes::get_vorn_recovery) + "</a></li>";
    out += "</ul></div>";
    out += sectionHead(context_.htmlHref(context_.getSupportAddress()), "question-mark-comment", context_.res(&VornRes::get_help));
    out += "<ul class='app-nav-section__list'>";
    out += "<li class='app-nav-section__item'><a class='fs-14'" + context_.htmlHref(context_.getSupportAddress()) + ">" +
           context_.res(&VornRes::get_guide) + "</a></li>";
    out += "<li class='app-nav-section__item'><a class='fs-14'" + context_.htmlHref(context_.getLicencesAddress()) + ">" +
           context_.res(&VornRes::get_menu_opensource) + "</a></li>";
    out += "<li class='app-nav-section__item'><span class='fs-14' id='settings-version'>" + context_.res(&VornRes::get_version) +
           " " + HtmlText::escape(binding_.getVersion()) + "</span></li>";
    out += "</ul></div>";
    out += "</div></div><div class='page-template__main'><div class='scroll-container'>";

    // Like `sectionHead`, this leaves its outer div open for the page's content, and the caller
    // closes it. The page starts with the class "hidden". Heading and text are inserted unescaped.
    const auto pageHead = [](int page, const std::string& heading, std::string_view text) {
        return "<div id='settings-page-" + std::to_string(page) +
               "' class='p-3 p-lg-4 border-bottom border-dark settings-right hidden'><h1>" + heading + "</h1><p>" +
               std::string(text) + "</p>";
    };
    // An unfinished tag on purpose: each use appends its command call and then the closing
    // bracket.
    const std::string factorButton = "<a href='#' class='btn btn-outline-gradient mb-2 me-lg-2  btn-1 ' ";
    out += pageHead(1, context_.res(&VornRes::get_personal_code_manage), context_.res(&VornRes::get_personal_code_manage_text));
    out += "<div class='d-flex flex-column flex-lg-row'>" + factorButton + context_.htmlCall(VornCommand::CHANGE_PF) + ">" +
           context_.res(&VornRes::get_lf_change) + "</a>" + factorButton + context_.htmlCall(VornCommand::RECOVER_PF) + ">" +
           context_.res(&VornRes::get_lf_recovery) + "</a></div></div>";

    // The device name is the user's own text and lands in an attribute value, so it is escaped,
    // unlike the strings of the text table around it.
    out += pageHead(2, context_.res(&VornRes::get_name_this_vorn), context_.res(&VornRes::get_vorn_name_text));
    out += "<div class='d-flex align-items-center'>"
           "<label class='search-input me-2 search-input--right' style='flex: 0 1 28rem;'>"
           "<input id='vorn-text-input' type='text' class='search-input__input' value='" +
           HtmlText::escape(getName()) + "' ></label>";
    // The callback reads the dialog desk's answer when the button is pressed, not while the page
    // is being built. It captures `this`, so this object has to outlive the registered button.
    const auto confirm = context_.addButton(context_.res(&VornRes::get_confirm), 1, [this] { setName(dialogs_.getAnswerStr()); },
                                   std::string("btn btn-small btn-gradient text-uppercase"));
    // The type is set before html() is called, because `out` receives a finished string and a
    // later change to the button would not reach it.
    confirm->setType(ButtonType::TEXT);
    out += confirm->html();
    out += "</div></div>";

    // The click is handled by the surrounding div and carries the value with the command;
    // `checked` only sets the state at rendering. Radio inputs exclude each other by `group`,
    // which is why both languages pass the same "set-lang-en" there but have ids of their own.
    const auto choice = [&](VornCommand command, const std::string& value, const std::string& group,
                            const std::string& id, bool checked, const std::string& label) {
        return "<div class='form-check' " + context_.htmlCall(command, value) +
               "><input class='form-check-input clickable' type='radio' name='" + group + "' id='" + id + "' " +
               (checked ? "checked" : "") + "><label class='form-check-label link-primary clickable' for='" + id +
               "'>" + label + "</label></div>";
    };
    // A stored language other than "en" or "cz" leaves both radio buttons unchecked.
    const std::string language = getLanguage();
    out += pageHead(3, context_.res(&VornRes::get_vorn_language), context_.res(&VornRes::get_vorn_language_text));
    out += "<div class='form'>";
    out += choice(VornCommand::SET_LANGUAGE, "en", "set-lang-en", "set-lang-en", language == "en",
                  context_.res(&VornRes::get_lang_en));
    out += choice(VornCommand::SET_LANGUAGE, "cz", "set-lang-en", "set-lang-cz", language == "cz",
                  context_.res(&VornRes::get_lang_cz));
    out += "</div></div>";

    // The switch flips itself in the page; its click only tells the program.
    out += pageHead(4, context_.res(&VornRes::get_vorn_sound), context_.res(&VornRes::get_vorn_sound_text));
    out += "<div class='form'><div class='form-check form-switch'><input class='form-check-input clickable' "
           "type='checkbox' role='switch' id='set-sound' " +
           std::string(isSoundSwitch() ? "checked " : "") + context_.htmlCall(VornCommand::SOUND_SWITCH) +
           "><label class='form-check-label link-primary clickable' for='set-sound'>" + context_.res(&VornRes::get_vorn_sound) +
           "</label></div></div></div>";

    out += htmlServersPage();

    const std::int32_t level = getSecurtyLevel();
    out += pageHead(5, context_.res(&VornRes::get_security_level_title), context_.res(&VornRes::get_confirmations_text));
    out += "<div class='form'>";
    // The levels run from 0 to 2. With level 1 stored, "set-confirm-1" is checked; a stored value
    // outside the range checks none of the three.
    for (std::int32_t n = 0; n <= 2; ++n) {
        const std::string number = std::to_string(n);
        out += choice(VornCommand::CONFIRMATION, number, "set-confirm", "set-confirm-" + number, level == n,
                      HtmlText::escape(getSecurityLevelStr(n)));
    }
    out += "</div></div>";
    // These five closings end, from the inside out, the scroll container, the main column, the
    // inner template, the page template and the page container. A div added above without its own
    // end would shift them all.
    out += "</div></div></div></div></div>";
    return out;
}

std::vector<SettingsScreens::UserServer> SettingsScreens::userServers() {
    std::vector<UserServer> out;
    // The entries keep the order of the store, and htmlServersPage numbers its buttons by that
    // order. Nothing is merged: two active records of one server give two entries.
    forEachIdentity(binding_.getWorkflow(), [&](const VornCoreIdRecord& record) {
        if (record.getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
            return;
        }
        // A record needs both a readable spid and an address to be listed; one that lacks either
        // is passed over silently.
        const auto spid = VornCoreChars::toUtf8(record.getSpid());
        if (spid && record.getVuxUrl()) {
            out.push_back({*spid, *record.getVuxUrl()});
        }
    });
    return out;
}

// The user's servers, each with its off-line login by one-time password and its removal.
std::string SettingsScreens::htmlServersPage() {
    std::string out = "<div id='settings-page-" + std::to_string(SERVERS_PAGE) +
                      "' class='p-3 p-lg-4 border-bottom border-dark settings-right hidden'><h1>" +
                      context_.res(&VornRes::get_servers) + "</h1><p>" + context_.res(&VornRes::get_servers_text) + "</p>";
    const std::vector<UserServer> servers = userServers();
    if (servers.empty()) {
        out += "<p id='no-servers' class='fs-14'>" + context_.res(&VornRes::get_servers_none) + "</p>";
    }
    // The tables serve only to find a friendlier name. Without them, or without a matching
    // provider, the spid is shown instead and the server stays fully usable.
    const auto tables = context_.getPersistence1();
    // The same count makes the element ids and the button answers. The third server has n = 2, so
    // its buttons are "otp-2" with answer 602 and "remove-2" with answer 702. The two ranges stay
    // apart while n is below 100.
    std::int32_t n = 0;
    for (const auto& server : servers) {
        const auto provider = tables ? tables->getProviderBySpId(server.spid) : nullptr;
        const std::string name = provider && provider->getProviderName() ? *provider->getProviderName() : server.spid;
        // An address that cannot be parsed is shown whole. Name and address come from records and
        // not from the text table, so both are escaped.
        out += "<div class='mb-3 server-entry' id='server-" + std::to_string(n) + "'><h2 class='fs-16 mb-1'>" +
               HtmlText::escape(name) + "</h2><p class='fs-12 mb-2'>" +
               HtmlText::escape(StringUtils::parseServerAddress(server.url).value_or(server.url)) + "</p>";
        out += "<div class='d-flex flex-column flex-lg-row'>";
        // The address is captured by value, as `servers` is gone once this method returns. The
        // click itself only queues the login through invokeLater, so the button's handler does not
        // wait for it. The removal below works the same way with the spid.
        const auto otp = context_.addButton(context_.res(&VornRes::get_otp_login), SERVER_OTP_ANSWER + n,
                                   [this, url = server.url] { binding_.invokeLater([this, url] { runOneTimePassword(url); }); },
                                   std::string("btn btn-outline-gradient mb-2 me-lg-2 btn-1"));
        otp->setId("otp-" + std::to_string(n));
        const auto remove = context_.addButton(context_.res(&VornRes::get_server_remove), SERVER_REMOVE_ANSWER + n,
                                      [this, spid = server.spid] { binding_.invokeLater([this, spid] { removeServer(spid); }); },
                                      std::string("btn btn-outline-gradient mb-2 me-lg-2 btn-1"));
        remove->setId("remove-" + std::to_string(n));
        out += otp->html() + remove->html() + "</div></div>";
        ++n;
    }
    out += "</div>";
    return out;
}

void SettingsScreens::runOneTimePassword(const std::string& url) {
    // The task is begun before the login so that the outcome asked for below belongs to this run.
    runPages_.beginSettingsTask();
    // The return value is dropped on purpose: what the user sees next is decided by
    // takeOutcomeTold. Without a processor no login takes place, but the steps below still run.
    if (const auto processor = binding_.getLoginProcessor()) {
        (void)processor->legacyOTP(url);
    }
    // Without the password shown, the result page says why.
    if (!runPages_.takeOutcomeTold()) {
        flow_.setScreen(VornCommand::FINISH);
    }
    binding_.refreshResources();
}

void SettingsScreens::removeServer(const std::string& spid) {
    runPages_.beginSettingsTask();
    // The provider is looked up when the task runs, not when the button was made, so it reflects
    // the tables at that moment.
    const auto tables = context_.getPersistence1();
    std::shared_ptr<VornProviderRecord> provider = tables ? tables->getProviderBySpId(spid) : nullptr;
    // An identity can exist for a server that the local tables do not know. A bare record with the
    // spid as its name lets the removal go ahead all the same.
    if (!provider) {
        provider = std::make_shared<VornProviderRecord>();
        provider->setName(spid);
    }
    removeProvider(provider);
}

void SettingsScreens::removeProvider(const std::shared_ptr<VornProviderRecord>& provider) {
    // Without a processor nothing happens at all: the screen stays and nothing is refreshed.
    // Otherwise the screen is set before the refresh, so that the refresh already finds the result
    // page.
    if (const auto processor = binding_.getLoginProcessor()) {
        // The services the removed server pushed go with it (under the removal's hold).
        (void)processor->deleteSP(provider);
        // A removal is no run, so nothing else brings its result up: the
        // result page shows it until the user leaves it.
        flow_.setScreen(VornCommand::FINISH);
        binding_.refreshResources();
    }
}

std::optional<bool> SettingsScreens::storedPersonalFactor() {
    const auto workflow = binding_.getWorkflow();
    const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
    if (!env) {
        return std::nullopt;
    }
    // An exception from the core is logged and turned into "unknown", so it does not reach the
    // code that renders the page. Callers can thus tell a store that holds no code from one that
    // gave no answer.
    try {
        VornCorePublic core(0, *env);
        return core.isLfAvaible(nullptr);
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("isLfAvaible: ") + error.what());
        return std::nullopt;
    }
}

bool SettingsScreens::personalFactorExists() { return storedPersonalFactor().value_or(false); }

// This is not the negation of personalFactorExists. A stored false gives true here and a stored
// true gives false, but an unknown answer gives false in both methods, so no one is told that a
// code is missing when the store could not say.
bool SettingsScreens::lacksPersonalFactor() {
    const auto held = storedPersonalFactor();
    return held && !*held;
}

void SettingsScreens::setLanguage(const std::optional<std::string>& code) {
    // Record and text table are handled apart. With no code the record keeps its language but is
    // still sent to be stored, while the table below goes to "en".
    if (const auto prefs = binding_.getPrefsRecord()) {
        if (code) {
            prefs->setLanguage(*code);
        }
        // The processor and the synchronisation server are asked for when the queued task runs,
        // not at the time of this call.
        binding_.invokeLater([this, prefs] { prefs->storePrefsToBrowserVar(binding_.getLoginProcessor(), binding_.getSyncServer()); });
    }
    // An empty code is written to the record as it is, yet the table treats it like a missing one
    // and takes "en".
    if (const auto table = context_.getVornRes()) {
        table->setLang(code && !code->empty() ? std::optional<std::string_view>(*code)
                                              : std::optional<std::string_view>("en"));
    }
    // Comes last, so that the pages are rendered again with the table already in the new language.
    binding_.refreshResources();
}

void SettingsScreens::setSecurityLevel(std::int32_t level) {
    if (const auto prefs = binding_.getPrefsRecord()) {
        // Only the record gets the level here. Giving it to the providers in the tables is the
        // work of updateSecurityLevel, which this method does not call; the queued task merely
        // hands the providers on.
        prefs->setSecurityLevel(level);
        binding_.invokeLater([this] { storeProvidersTask(); });
    }
}

std::string SettingsScreens::getLanguage() {
    const auto prefs = binding_.getPrefsRecord();
    return prefs ? prefs->getLanguage() : std::string("en");
}

std::string SettingsScreens::getLanguageStr() {
    const std::string language = getLanguage();
    Log::d(TAG, "language " + language);
    return language == "cz" ? "CZ" : "EN";
}

std::int32_t SettingsScreens::getColor() {
    const auto prefs = binding_.getPrefsRecord();
    return prefs ? prefs->getAppColor() : 0;
}

void SettingsScreens::setColor(const std::string& number) {
    if (const auto prefs = binding_.getPrefsRecord()) {
        const std::int32_t n = VornCoreDecimal::parseInt(number);  // throws on a text that is no number
        // Input counts from 1 and the record from 0: "1" is stored as 0 and "3" as 2. The
        // subtraction is done unsigned because the smallest 32-bit number minus one would overflow
        // as a signed value, which is undefined behaviour.
        prefs->setAppColor(static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - 1U));
    }
    // Also reached without a record; the text is then not even parsed, so it cannot throw.
    binding_.refreshResources();
}

std::string SettingsScreens::getName() {
    const auto prefs = binding_.getPrefsRecord();
    const auto name = prefs ? prefs->getAppName() : std::nullopt;
    if (name && !name->empty()) {
        return *name;
    }
    return resText(context_.getVornRes(), &VornRes::get_vorn_not_named);
}

void SettingsScreens::setName(const std::optional<std::string>& name) {
    // Changes the record alone. Unlike setLanguage, it queues no storing and refreshes nothing.
    if (const auto prefs = binding_.getPrefsRecord()) {
        prefs->setAppName(name);
    }
}

std::int32_t SettingsScreens::getSecurtyLevel() {
    const auto prefs = binding_.getPrefsRecord();
    return prefs ? prefs->getSecurityLevel() : 0;
}

std::string SettingsScreens::getSecurityLevelStr(std::int32_t level) {
    const auto table = context_.getVornRes();
    // The text names count from 1 and the levels from 0, so level 1 takes "lev_2" and level 2
    // takes "lev_3". Level 0 and any value out of range share the first text.
    switch (level) {
        case 1:
            return resText(table, &VornRes::get_notification_long_lev_2);
        case 2:
            return resText(table, &VornRes::get_notification_long_lev_3);
        default:
            return resText(table, &VornRes::get_notification_long_lev_1);
    }
}

std::string SettingsScreens::getVisibilityStr(std::int32_t visibility) {
    // Any value from 1 up reads as visible; 0 and negative values read as hidden.
    return resText(context_.getVornRes(), visibility >= 1 ? &VornRes::get_menu_visible : &VornRes::get_menu_hidden);
}

bool SettingsScreens::isOn() {
    const auto prefs = binding_.getPrefsRecord();
    return prefs ? prefs->isOn() : true;
}

void SettingsScreens::setOn(bool on) {
    if (const auto prefs = binding_.getPrefsRecord()) {
        prefs->setOn(on);
    }
    // A static call, so it needs no processor object and takes effect even when the binding has
    // none to give.
    LoginProcessor::setVornStatus(on);
}

bool SettingsScreens::isSoundSwitch() {
    const auto prefs = binding_.getPrefsRecord();
    return prefs && prefs->isSoundSwitch();
}

void SettingsScreens::setSoundAlertOn(bool on) {
    if (const auto prefs = binding_.getPrefsRecord()) {
        prefs->setSound(on);
    }
}

void SettingsScreens::storeProvidersTask() {
    // The tables are fetched at run time because setSecurityLevel queues this method as a task. If
    // there are none by then, the task ends without effect.
    if (const auto tables = context_.getPersistence1()) {
        tables->storeProviders(binding_.getSyncServer());
    }
}

void SettingsScreens::updateSecurityLevel(std::int32_t level) {
    if (const auto tables = context_.getPersistence1()) {
        tables->updateSecurityLevel(level);
    }
}

std::vector<std::string> SettingsScreens::removedServers() {
    std::vector<std::string> out;
    // The counterpart of userServers, but a spid is enough here and no address is needed. A server
    // with both a removed and an active record appears in both lists.
    forEachIdentity(binding_.getWorkflow(), [&](const VornCoreIdRecord& record) {
        if (record.getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_REMOVED) {
            if (const auto spid = VornCoreChars::toUtf8(record.getSpid())) {
                out.push_back(*spid);
            }
        }
    });
    return out;
}

}  // namespace vorn
