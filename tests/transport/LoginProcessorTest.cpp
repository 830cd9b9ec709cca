/*
 * Checks how the login processor handles launch texts, results and the operations behind the
 * screens, with server reachability scripted through the processor's `down` set. Most tests are
 * tables: a row gets a fresh LoginRig, its state is scripted into the rig, one operation runs, and
 * the outcome is read from the return value, the workflow's errors, the recorded display calls,
 * the sender's requests and the store. Scripting has to come before the operation, which consumes
 * it. Rig and processor live for one row, but the on/off switch, the request record, the clock and
 * the sleeper are reached through static members and are not tied to one processor.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../platform/TempDirectory.h"
#include "LoginTestSupport.h"
#include "platform/storage/DirectoryStorage.h"
#include "foundation/text/Base64.h"
#include "foundation/text/UriHelper.h"
#include "platform/run/FakeClock.h"

namespace vorn {
namespace {

using test::FactorScript;
using test::LoginRig;
using test::T;
using test::TestLoginProcessor;
using RetCode = VornReturnCode;

const std::string kServer = "https%3A%2F%2Fvux.example%2FVUX%2Fservices%2FR3";

// The smallest launch text with an authId and a server. `extra` is appended as it stands, so it
// must bring its own leading "&": launch("&bindingId=AQID") ends in "...%2FR3&bindingId=AQID".
std::string launch(const std::string& extra = "") {
    return "kelmar://callback?authId=QUJD&r3Url=" + kServer + extra;
}

// Result 0 means the request ended here, 1 that it went on to the binding. An empty error list
// with result 0 is a silent refusal, as for a foreign scheme. The last two rows show that the
// switch stops a scanned code but not a launch URL that carries a bindingId.
TEST(LoginProcessor, RequestsThatStopBeforeTheBinding) {
    struct Row {
        const char* name;
        std::string text;
        VornInputType type;
        bool on;
        std::int32_t result;
        std::vector<std::string> errors;
    };
    using T_ = VornInputType;
    const Row rows[] = {
        {"a scheme in capitals", "KELMAR://callback?authId=QUJD&r3Url=" + kServer, T_::VORN_INP_TYPE_IOS_URI_SCHEMA,
         true, 0, {}},
        {"another scheme", "ftp://vux.example/x?authId=QUJD", T_::VORN_INP_TYPE_IOS_URI_SCHEMA, true, 0, {}},
        {"an authId outside ASCII", "kelmar://callback?authId=%C3%A9&r3Url=" + kServer,
         T_::VORN_INP_TYPE_IOS_URI_SCHEMA, true, 0, {"general " + T("qr_error")}},
        {"a server URL that is no web URL", "kelmar://callback?authId=QUJD&r3Url=ftp%3A%2F%2Fvux.example",
         T_::VORN_INP_TYPE_IOS_URI_SCHEMA, true, 0, {"general " + T("qr_error")}},
        {"no server URL", "kelmar://callback?authId=QUJD", T_::VORN_INP_TYPE_IOS_URI_SCHEMA, true, 0,
         {"network " + T("connection_error")}},
        {"a server that does not answer", "kelmar://callback?authId=QUJD&r3Url=https%3A%2F%2Fdown.example%2FR3",
         T_::VORN_INP_TYPE_IOS_URI_SCHEMA, true, 0, {"network " + T("connection_error")}},
        {"a scanned code while switched off", launch(), T_::VORN_INP_TYPE_IOS_QR_CODE, false, 0,
         {"general " + T("reason_failure_vorn_off")}},
        {"a launch URL while switched off", launch("&bindingId=AQID"), T_::VORN_INP_TYPE_IOS_URI_SCHEMA, false, 1,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoginRig rig;
        auto processor = rig.processor();
        // Set for all rows, though only the row that names this server is affected; the other
        // servers count as answering.
        processor->down = {"https://down.example/R3"};
        // The switch is static, so each row sets it explicitly instead of inheriting the value of
        // the row before.
        LoginProcessor::setVornStatus(row.on);
        EXPECT_EQ(processor->startAuthentication(row.text, row.type), row.result);
        EXPECT_EQ(rig.workflow->errors, row.errors);
        // Ties the return value to the effect: a request that returns 0 must have sent nothing,
        // and one that returns 1 must have sent something.
        EXPECT_EQ(processor->sender->requests.empty(), row.result == 0) << "only a request that passed reaches the binding";
    }
}

// A launch text the processor refuses before it reaches the binding: longer
// than the bound, naming nothing, or saying twice where the client connects
// or what it proves; each told as a bad launch text. The edges pass.
TEST(LaunchTextBounds, TheProcessorRefusesWhatNoRealLaunchTextIs) {
    // Read from the production constant, so the edge rows move along when the bound changes.
    const std::size_t bound = UriHelper::LAUNCH_TEXT_BOUND;
    // A launch padded with a parameter nothing reads to `size` bytes.
    const auto padded = [](std::size_t size) {
        // `size` must be at least the length of this prefix, because the subtraction below is
        // unsigned and would wrap to a huge count. The bindingId is there so that a text within
        // the bound gets as far as the binding.
        std::string text = launch("&bindingId=AQID&pad=");
        text.append(size - text.size(), 'p');
        return text;
    };
    struct Row {
        const char* name;
        std::string text;
        bool reachesBinding;
    };
    // A repeated name is refused even when both values agree, as with the two equal bindingKeys or
    // the two equal `url` values. The long and the short name of the server count as different
    // names, so r3Url plus one `url` passes. Repeating a parameter outside this group, such as
    // `gui`, does no harm.
    const Row rows[] = {
        {"at the bound", padded(bound), true},
        {"one byte over the bound", padded(bound + 1), false},
        {"a megabyte", padded(1 << 20), false},
        {"only the scheme", "kelmar://", false},
        {"an empty query", "kelmar://callback?", false},
        {"a query of separators", "kelmar://callback?&&", false},
        {"an https link without a query", "https://vux.example/VUX/services/R3", false},
        {"two server URLs", launch("&bindingId=AQID&r3Url=https%3A%2F%2Fother.example%2FR3"), false},
        {"two server URLs by the short name", "kelmar://callback?authId=QUJD&url=" + kServer + "&url=" + kServer,
         false},
        {"two authIds", launch("&bindingId=AQID&authId=QkNE"), false},
        {"two authIds by the short name", launch("&bindingId=AQID&id=QkNE&id=Q0RF"), false},
        {"two binding ids", launch("&bindingId=AQID&bindingId=BAUG"), false},
        {"two binding keys", launch("&bindingId=AQID&bindingKey=AQID&bindingKey=AQID"), false},
        {"a flag given twice", launch("&bindingId=AQID&gui=a&gui=b"), true},
        {"both names of the server, as older links give them", launch("&bindingId=AQID&url=" + kServer), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoginRig rig;
        auto processor = rig.processor();
        EXPECT_EQ(processor->startAuthentication(row.text, VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA),
                  row.reachesBinding ? 1 : 0);
        // Each refusal gives exactly one error, the same text for a text that is too long, empty
        // or ambiguous; an accepted text gives none.
        EXPECT_EQ(rig.workflow->errors,
                  row.reachesBinding ? std::vector<std::string>{} : std::vector<std::string>{"general " + T("qr_error")});
        EXPECT_EQ(processor->sender->requests.empty(), !row.reachesBinding);
        // Holds in both directions: an accepted text is still on record here because nothing has
        // called UnlockObj yet, and a refused one must not have been entered at all.
        EXPECT_EQ(LoginProcessor::hasBeenRequested(row.text), row.reachesBinding) << "nothing is recorded";
    }
}

// The record does not hold the text as launched but the form in which "%25" has become "%". So
// "n=%2541record" is found as "n=%41record" and not under its own spelling. A caller that asks
// hasBeenRequested must therefore pass the collapsed form.
TEST(LoginProcessor, TheRecordKeepsRequestsUntilTheyAreUnlocked) {
    LoginRig rig;
    auto processor = rig.processor();
    const std::string text = launch("&bindingId=AQID&n=%2541record");
    const std::string collapsed = launch("&bindingId=AQID&n=%41record");
    // Asked before the launch, so that the later true can only come from this request and not from
    // an entry that was already there.
    EXPECT_FALSE(LoginProcessor::hasBeenRequested(collapsed));
    ASSERT_EQ(processor->startAuthentication(text, VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA), 1);
    EXPECT_TRUE(LoginProcessor::hasBeenRequested(collapsed));
    EXPECT_FALSE(LoginProcessor::hasBeenRequested(text));
    // UnlockObj takes no argument: it removes the request the processor remembers as its last one.
    processor->UnlockObj();
    EXPECT_FALSE(LoginProcessor::hasBeenRequested(collapsed));

    // A communication failure forgets which request was the last one.
    const std::string other = launch("&bindingId=AQID&n=forgotten");
    ASSERT_EQ(processor->startAuthentication(other, VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA), 1);
    // The processor no longer knows its last request after this message, so the UnlockObj that
    // follows finds nothing to remove and the entry stays. Swapping the two calls would remove the
    // entry and turn the last expectation false.
    processor->doDisplayMessage(RetCode::VORN_RC_NTE);
    processor->UnlockObj();
    EXPECT_TRUE(LoginProcessor::hasBeenRequested(other));
}

// An error is recorded as its kind, a space and the text. The three communication codes NER, SCE
// and NTE share one "network" text, while the other codes listed are told as "general", and only
// NTD has a text of its own there.
TEST(LoginProcessor, ABindingOutcomeTellsTheUserWhy) {
    struct Row {
        RetCode code;
        std::string error;
    };
    const Row rows[] = {
        {RetCode::VORN_RC_NTD, "general " + T("no_activity")},
        {RetCode::VORN_RC_NER, "network " + T("reason_failure_comm_error")},
        {RetCode::VORN_RC_SCE, "network " + T("reason_failure_comm_error")},
        {RetCode::VORN_RC_NTE, "network " + T("reason_failure_comm_error")},
        {RetCode::VUX_RC_BTO, "general " + T("reason_failure_general_error")},
        {RetCode::VORN_RC_ERR, "general " + T("reason_failure_general_error")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.code.getValue()));
        LoginRig rig;
        rig.processor()->doDisplayMessage(row.code);
        EXPECT_EQ(rig.workflow->errors, std::vector<std::string>{row.error});
    }
}

TEST(LoginProcessor, TheReturnUrlOfAResult) {
    // The authId bytes A, B, C give the Base64 "QUJD". The key bytes 0xFB 0xEF are useful because
    // their Base64 is "++8=", which holds characters that mean something else in a query; it must
    // appear as "%2B%2B8%3D", or a plus would be read back as a space.
    const auto result = [](std::optional<std::string> name, VornFinalActionType action) {
        auto r = std::make_shared<VornCoreResult>();
        r->setVornReturnName(std::move(name));
        r->setVornFinalAction(action);
        r->setAuthId(Bytes{'A', 'B', 'C'});
        r->setAuthKey(Bytes{0xFB, 0xEF});
        return r;
    };
    using FinalActType = VornFinalActionType;
    struct Row {
        const char* name;
        std::shared_ptr<VornCoreResult> result;
        std::optional<std::string> url;
    };
    // Three things decide the URL: the name must be a web URL, BACK_TO_READER returns it without
    // parameters, and the other actions append the keys. The authKey is appended for https only;
    // over http just the authId goes along. When there is no usable URL the getter returns nullopt
    // rather than an empty string.
    const Row rows[] = {
        {"back to the reader: the bare name", result("https://sp.example/r", FinalActType::BACK_TO_READER), "https://sp.example/r"},
        {"open the URL: the keys appended", result("https://sp.example/r", FinalActType::OPEN_URL),
         "https://sp.example/r?authId=QUJD&authKey=%2B%2B8%3D"},
        {"no return name", result(std::nullopt, FinalActType::OPEN_URL), std::nullopt},
        {"a name that is no web URL", result("javascript:alert(1)", FinalActType::BACK_TO_CALLER), std::nullopt},
        {"plain http keeps the key back", result("http://sp.example/r", FinalActType::BACK_TO_CALLER),
         "http://sp.example/r?authId=QUJD"},
        {"no result", nullptr, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoginRig rig;
        auto processor = rig.processor();
        processor->doApplyResult(row.result, VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA);
        EXPECT_EQ(processor->getReturnUrl(), row.url);
        // The result is kept even when it yields no URL, and a null result is accepted and stays
        // null.
        EXPECT_EQ(processor->getResult(), row.result);
        // Applying a result also writes the finished URL back into its return name, so the name
        // read here already includes the appended keys. Rows without a URL are left out since they
        // promise nothing about the name.
        if (row.result && row.url) {
            EXPECT_EQ(row.result->getVornReturnName(), row.url) << "the result carries the URL the caller opens";
        }
    }
}

TEST(LoginProcessor, TheMainModuleReportsWhetherTheClientIsOn) {
    LoginRig rig;
    auto processor = rig.processor();
    // Asks for the module info anew on each call; an object fetched once before the switch changed
    // could still show the old status.
    const auto statusOf = [&] {
        return processor->getVornModuleInfo()->serialize("moduleInfo")->getElementTextValue("moduleStatus");
    };
    EXPECT_EQ(statusOf(), "active");
    LoginProcessor::setVornStatus(false);
    EXPECT_EQ(statusOf(), "deactivated");
    const auto info = processor->getVornModuleInfo()->serialize("moduleInfo");
    EXPECT_EQ(info->getElementTextValue("technologyName"), "KELMAR");
    EXPECT_EQ(info->getElementTextValue("moduleName"), "VORN");
    EXPECT_EQ(info->getElementTextValue("moduleVersion"), "V2.5");
}

// The steps build on one processor and their order matters: no request yet, then a request without
// an authId, then one that has it. Only the last leaves something to report, which is why the
// count at the end is exactly one.
TEST(LoginProcessor, TheErrorReportCarriesTheDecodedAuthId) {
    LoginRig rig;
    auto processor = rig.processor();
    processor->sendErrorMessage();
    EXPECT_TRUE(processor->reports.empty()) << "no request, no report";
    // The bindingId lets this launch reach the binding without an authId, so the missing report is
    // due to the missing authId and not to a refused request.
    ASSERT_EQ(processor->startAuthentication("kelmar://callback?r3Url=" + kServer + "&bindingId=AQID",
                                             VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA),
              1);
    processor->sendErrorMessage();
    EXPECT_TRUE(processor->reports.empty()) << "no authId, no report";
    ASSERT_EQ(processor->startAuthentication(launch("&bindingId=AQID"), VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA), 1);
    processor->sendErrorMessage();
    ASSERT_EQ(processor->reports.size(), 1U);
    // A report is recorded as the server URL, a space and the message. The trailing space in the
    // prefix makes sure that the URL ends there and is not just the start of a longer one.
    EXPECT_TRUE(processor->reports[0].starts_with("https://vux.example/VUX/services/R3 "));
    EXPECT_NE(processor->reports[0].find("<authId>QUJD</authId>"), std::string::npos) << processor->reports[0];
}

// --- the screens' operations

std::shared_ptr<VornLocalFactorMemRecord> factorsAt(const std::vector<std::string>& spids) {
    // Builds one memory record with one factor that lists all the given providers. A provider gets
    // only its spid here; the server address comes from the identity with the same spid, so a test
    // that needs a reachable provider must also call addIdentity.
    auto factor = std::make_shared<VornLocalFactorBaseRecord>();
    for (const std::string& spid : spids) {
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setSpid(VornCoreChars::fromUtf8(std::string_view(spid)));
        factor->getSpRecordList().push_back(provider);
    }
    auto memory = std::make_shared<VornLocalFactorMemRecord>();
    memory->getLFRecord().push_back(factor);
    return memory;
}

// Puts an active identity straight into the store's memory. Its URL is the address that the
// connection test uses for providers with this spid.
void addIdentity(LoginRig& rig, const std::string& spid, const std::string& url) {
    auto record = VornCoreIdRecord::newIdRecord();
    record->setSpid(VornCoreChars::fromUtf8(std::string_view(spid)));
    record->setVuxUrl(url);
    record->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
    rig.store->getMemory().push_back(record);
}

// Looks for one complete recorded call, compared as a whole string. The text must match to the
// last character, and the remaining arguments must be null or -1, so a display with any extra
// argument does not count.
bool shows(const std::vector<std::string>& calls, const std::string& text, const char* colour) {
    const std::string line = "setupDisplay(" + text + "|" + colour + "|null|null|null|-1|null)";
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

// The meaning of the returned bool depends on the operation. For adding and removing a comfort
// factor true means done. For changeLf it does not: OK gives false, while NAU, WLF and SCE give
// true and another code or an exception gives false again. The colour tells success from failure
// in all rows.
TEST(LoginProcessor, FacadeCodesToTextsAndColours) {
    using Operation = bool (LoginProcessor::*)();
    struct Row {
        const char* name;
        Operation operation;
        std::optional<RetCode> code;  // none: the manager raises
        bool result;
        std::string text;
        const char* colour;
        // What the workflow is told in addition to the display; nullopt means that the outcome
        // appears on the screen only.
        std::optional<std::string> error;
    };
    const auto change = &LoginProcessor::changeLf;
    const auto add = &LoginProcessor::addComfortFactor;
    const auto remove = &LoginProcessor::removeComfortFactor;
    const auto recover = &LoginProcessor::recoverPersonalFactor;
    const Row rows[] = {
        {"change: done", change, RetCode::VORN_RC_OK, false, T("lf_change_success"), "Green", std::nullopt},
        {"change: not accepted", change, RetCode::VORN_RC_NAU, true, T("reason_failure_not_accept_user"), "Red",
         std::nullopt},
        {"change: wrong factor", change, RetCode::VORN_RC_WLF, true, T("reason_failure_wrong_personal_factor"), "Red",
         "general " + T("reason_failure_wrong_personal_factor")},
        {"change: synchronisation failed", change, RetCode::VORN_RC_SCE, true,
         T("message_secondary_synchronization_failed"), "Red",
         "general " + T("message_secondary_synchronization_failed")},
        {"change: another code", change, RetCode::VORN_RC_KO, false, T("lf_change_failed"), "Red",
         "general " + T("lf_change_failed")},
        {"change: the manager raises", change, std::nullopt, false, T("lf_change_failed"), "Red",
         "general " + T("lf_change_failed")},
        {"add comfort: done", add, RetCode::VORN_RC_OK, true, T("cf_add_comfort_factor_success"), "Green", std::nullopt},
        {"add comfort: not accepted", add, RetCode::VORN_RC_NAU, false, T("reason_failure_not_accept_user"), "Red",
         std::nullopt},
        {"add comfort: factor locked", add, RetCode::VORN_RC_LLF, false, T("cf_add_comfort_factor_failure"), "Red",
         std::nullopt},
        {"add comfort: the manager raises", add, std::nullopt, false, T("cf_add_comfort_factor_failure"), "Red",
         std::nullopt},
        {"remove comfort: done", remove, RetCode::VORN_RC_OK, true, T("cf_remove_comfort_factor_success"), "Green",
         std::nullopt},
        {"remove comfort: failed", remove, RetCode::VORN_RC_KO, false, T("cf_remove_comfort_factor_failure"), "Red",
         std::nullopt},
        {"recover: failed keeps the store", recover, RetCode::VORN_RC_KO, false, T("reason_failure_general_error"), "Red",
         "general " + T("reason_failure_general_error")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoginRig rig;
        FactorScript& script = rig.scriptFactors(row.code);
        // changeLf goes on to the manager only if a provider's server answers, so the factor's
        // provider and the identity must share the spid. Without this pair the change rows would
        // end with a communication error and no call.
        rig.store->getLf().push_back(factorsAt({"sp.example"}));
        addIdentity(rig, "sp.example", "https://vux.example/R3");
        auto processor = rig.processor();
        EXPECT_EQ(((*processor).*row.operation)(), row.result);
        // Exactly one call, also when the manager raises: a failure is not tried again.
        EXPECT_EQ(script.calls, 1);
        EXPECT_TRUE(shows(rig.calls(), row.text, row.colour)) << ::testing::PrintToString(rig.calls());
        EXPECT_EQ(rig.workflow->errors,
                  row.error ? std::vector<std::string>{*row.error} : std::vector<std::string>{});
        // None of these outcomes may cost the user an identity. This matters most for the failed
        // recovery, since a successful one empties the store.
        EXPECT_EQ(rig.store->getMemory().size(), 1U);
    }
}

// deleteSP returns false when the provider was removed and true when it is still there, the
// reverse of what one might expect from a bool.
TEST(LoginProcessor, RemovingAProvider) {
    struct Row {
        const char* name;
        std::int32_t answer;
        RetCode code;
        bool result;
        std::string text;
        const char* colour;
        bool deleted;
    };
    const Row rows[] = {
        {"removed", 1, RetCode::VORN_RC_OK, false, T("delete_sp_ok"), "Green", true},
        {"refused by the core", 1, RetCode::VORN_RC_NTD, true, T("delete_sp_ko"), "Red", false},
        {"refused by the user", 0, RetCode::VORN_RC_OK, true, T("reason_failure_not_accept_user"), "Red", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoginRig rig;
        rig.scriptFactors(row.code);
        // The single answer to the confirmation: 1 agrees, anything scripted as 0 refuses. In the
        // refusal row the core is scripted to succeed, so only the user's answer can have
        // prevented the removal.
        rig.gui->answers = {row.answer};
        auto provider = std::make_shared<VornProviderRecord>();
        provider->setName(std::string("sp.example"));
        // Two services from different servers, so the test can tell a removal by spid from one
        // that clears the whole table.
        rig.tables->addService("mail", "sp.example");
        rig.tables->addService("shop", "other.example");
        auto processor = rig.processor();
        EXPECT_EQ(processor->deleteSP(provider), row.result);
        EXPECT_TRUE(shows(rig.calls(), row.text, row.colour)) << ::testing::PrintToString(rig.calls());
        EXPECT_EQ(rig.tables->deleted.empty(), !row.deleted);
        // Runs zero times when nothing was deleted; the line above covers that case.
        for (const std::string& spid : rig.tables->deleted) {
            EXPECT_EQ(spid, "sp.example");
        }
        // The services the removed server pushed go with it; another server's stay.
        const std::vector<std::string> left =
            row.deleted ? std::vector<std::string>{"shop"} : std::vector<std::string>{"mail", "shop"};
        EXPECT_EQ(rig.tables->serviceNames(), left);
    }
    // A null provider is ignored: false comes back and nothing is displayed, so false alone does
    // not prove that something was removed.
    LoginRig rig;
    EXPECT_FALSE(rig.processor()->deleteSP(nullptr));
    EXPECT_TRUE(rig.calls().empty());
}

// The message is the outcome text followed by the reason and the server's name. The second
// question comes only when the provider's own server refused or was not reached. If just the home
// server is the obstacle, the user is not asked, as in the row where sp.example is removed but
// home.example is not reached, which still counts as failed.
TEST(ServerRemovalReport, TheScreenNamesTheServersThatRefusedOrWereNotReached) {
    struct Row {
        const char* name;
        RetCode code;
        std::vector<std::string> removed, refused, unreachable;
        std::string text;
        const char* colour;
        bool deleted;
        // Whether the user is asked to remove it from this device alone, and says yes.
        bool asked = false;
        bool forget = false;
    };
    const Row rows[] = {
        {"removed everywhere", RetCode::VORN_RC_OK, {"sp.example"}, {}, {}, T("delete_sp_ok"), "Green", true},
        {"removed, the home server keeps it on its map", RetCode::VORN_RC_OK, {"sp.example"}, {"home.example"}, {},
         T("delete_sp_ok") + " " + T("delete_sp_refused") + " home.example", "Green", true},
        {"the server refused the removal", RetCode::VORN_RC_ERR, {}, {"sp.example"}, {},
         T("delete_sp_ko") + " " + T("delete_sp_refused") + " sp.example", "Red", false, true},
        {"the server was not reached", RetCode::VORN_RC_SCE, {}, {}, {"sp.example"},
         T("delete_sp_ko") + " " + T("delete_sp_unreachable") + " sp.example", "Red", false, true},
        {"removed, the home server not reached", RetCode::VORN_RC_SCE, {"sp.example"}, {}, {"home.example"},
         T("delete_sp_ko") + " " + T("delete_sp_unreachable") + " home.example", "Red", false},
        // The way back from an identity the server no longer takes: removed here alone.
        {"the server refused, removed from this device", RetCode::VORN_RC_ERR, {}, {"sp.example"}, {},
         T("delete_sp_ok") + " " + T("delete_sp_refused") + " sp.example", "Green", true, true, true},
        {"the server not reached, removed from this device", RetCode::VORN_RC_SCE, {}, {}, {"sp.example"},
         T("delete_sp_ok") + " " + T("delete_sp_unreachable") + " sp.example", "Green", true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoginRig rig;
        FactorScript& script = rig.scriptFactors(row.code);
        script.reportRemoval(row.removed, row.refused, row.unreachable);
        // The first answer confirms the removal, the second is for removing it from this device
        // alone. Both are queued for all rows, so an unasked second question leaves one answer
        // over, and the size check further down relies on that.
        rig.gui->answers = {1, row.forget ? 1 : 0};
        auto provider = std::make_shared<VornProviderRecord>();
        provider->setName(std::string("sp.example"));
        // Forgetting the provider locally counts as a removal, so it gives false and a green text
        // although the core's code was a failure; the text still names the server.
        EXPECT_EQ(rig.processor()->deleteSP(provider), !row.deleted);
        EXPECT_TRUE(shows(rig.calls(), row.text, row.colour)) << ::testing::PrintToString(rig.calls());
        EXPECT_EQ(rig.tables->deleted.empty(), !row.deleted);
        // The second question, when asked, took its answer; none was asked otherwise.
        EXPECT_EQ(rig.gui->answers.size(), row.asked ? 0U : 1U);
        // Counts the local removals, so a row in which the server did its part must not forget the
        // provider a second time by this way.
        EXPECT_EQ(script.forgotten, row.forget ? 1 : 0);
    }
}

// Both questions must be answered with 1 before the manager is called, and the store is emptied
// only after the manager reports OK. This order is what protects the identities: once wiped they
// could not be brought back after a failed revocation.
TEST(LoginProcessor, RecoveringThePersonalFactor) {
    struct Row {
        const char* name;
        std::deque<std::int32_t> answers;
        std::optional<RetCode> code;
        bool result;
        int facadeCalls;
        bool erased;
    };
    // The row refused at the first question queues a single 0, because the second question is not
    // reached.
    const Row rows[] = {
        {"done: the container is emptied and written", {1, 1}, RetCode::VORN_RC_OK, true, 1, true},
        {"a failed revocation keeps every identity", {1, 1}, RetCode::VORN_RC_KO, false, 1, false},
        {"the manager raises", {1, 1}, std::nullopt, false, 1, false},
        {"refused at the second question", {1, 0}, RetCode::VORN_RC_OK, false, 0, false},
        {"refused at the first question", {0}, RetCode::VORN_RC_OK, false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoginRig rig;
        FactorScript& script = rig.scriptFactors(row.code);
        addIdentity(rig, "sp.example", "https://vux.example/R3");
        rig.gui->answers = row.answers;
        auto processor = rig.processor();
        EXPECT_EQ(processor->recoverPersonalFactor(), row.result);
        EXPECT_EQ(script.calls, row.facadeCalls);
        EXPECT_EQ(rig.store->getMemory().empty(), row.erased);
        const auto calls = rig.calls();
        // Counted, not just searched for: a success wipes once, and a refusal or failure must not
        // wipe at all, even if the memory happens to look right.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "wipe()"), row.erased ? 1 : 0);
        if (row.facadeCalls == 0) {
            EXPECT_TRUE(shows(calls, T("reason_failure_not_accept_user"), "Red"));
        }
    }
}

// The change proceeds if the home server answers, or else if all providers that have an identity
// can be reached and there is at least one of them. For instance a.example down and b.example up
// stops the change, but the same pair with home.example up lets it through.
TEST(LoginProcessor, ChangingTheFactorNeedsEveryProvidersServerOrTheHomeServer) {
    struct Row {
        const char* name;
        std::vector<std::string> providers;
        std::set<std::string> down;
        bool proceeds;
        std::optional<std::string> home = std::nullopt;
    };
    // The row with the last server down guards against a check that is content with the first
    // server that answers. With only gone.example there is no address to test, and that counts as
    // not reachable, not as nothing to object.
    const Row rows[] = {
        {"every server answers", {"a.example", "b.example"}, {}, true},
        {"one server is down", {"a.example", "b.example"}, {"https://a.example/R3"}, false},
        {"the last one is down", {"a.example", "b.example"}, {"https://b.example/R3"}, false},
        {"a provider without identity does not count", {"a.example", "gone.example"}, {}, true},
        {"no provider has an identity", {"gone.example"}, {}, false},
        // The home server can stand for the others.
        {"one server is down but the home server answers", {"a.example", "b.example"}, {"https://a.example/R3"}, true,
         "https://home.example/R3"},
        {"every server is down but the home server answers", {"a.example", "b.example"},
         {"https://a.example/R3", "https://b.example/R3"}, true, "https://home.example/R3"},
        {"no provider has an identity but the home server answers", {"gone.example"}, {}, true,
         "https://home.example/R3"},
        {"the home server is down too", {"a.example", "b.example"},
         {"https://a.example/R3", "https://home.example/R3"}, false, "https://home.example/R3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoginRig rig;
        FactorScript& script = rig.scriptFactors(RetCode::VORN_RC_OK);
        rig.store->getLf().push_back(factorsAt(row.providers));
        // The home server belongs to the factor's memory record, not to a provider, so it needs no
        // identity in the store to be tested.
        rig.store->getLf().back()->setHomeVuxR3Url(row.home);
        addIdentity(rig, "a.example", "https://a.example/R3");
        addIdentity(rig, "b.example", "https://b.example/R3");
        auto processor = rig.processor();
        processor->down = row.down;
        processor->changeLf();
        // The return value of changeLf is not used here because it would not tell a stopped change
        // from a finished one; the manager's call count does.
        EXPECT_EQ(script.calls, row.proceeds ? 1 : 0);
        if (!row.proceeds) {
            EXPECT_EQ(rig.workflow->errors, std::vector<std::string>{"network " + T("reason_failure_comm_error")});
            EXPECT_TRUE(shows(rig.calls(), T("reason_failure_comm_error"), "Red"));
        }
    }
    // Without any factor record nothing is tested.
    LoginRig rig;
    auto processor = rig.processor();
    // A missing factor record is a different failure from an unreachable server: a general error
    // and no connection test.
    EXPECT_FALSE(processor->changeLf());
    EXPECT_TRUE(processor->tested.empty());
    EXPECT_EQ(rig.workflow->errors, std::vector<std::string>{"general " + T("reason_failure_general_error")});
}

TEST(LoginProcessor, QueriesAndTheSwitch) {
    LoginRig rig;
    // The scripted operation would raise, but the queries read only the three flags set below.
    FactorScript& script = rig.scriptFactors(std::nullopt);
    script.personalFactor = true;
    script.comfortFactor = true;
    script.allowComfortFactor = true;
    auto processor = rig.processor();
    EXPECT_TRUE(processor->isLfAvaible());
    EXPECT_TRUE(processor->allowAddComfortFactor());
    EXPECT_TRUE(processor->allowRemoveComfortFactor());
    EXPECT_TRUE(processor->isVornEmpty());
    // The switch overrides what may be added or removed, but not whether a personal factor exists,
    // which is why the last query stays true.
    LoginProcessor::setVornStatus(false);
    EXPECT_FALSE(processor->allowAddComfortFactor()) << "switched off, whatever the core answers";
    EXPECT_FALSE(processor->allowRemoveComfortFactor());
    EXPECT_TRUE(processor->isLfAvaible());
}

// Another program keeps the store beyond the wait: the request and every
// screens' operation end before anything is sent or any factor is touched,
// and the screen says why. A launch has looked whether its server answers
// first (a connection test, none of the protocol).
TEST(LoginProcessor, WhileAnotherProgramKeepsTheStoreNothingStarts) {
    struct Row {
        const char* name;
        std::function<void(TestLoginProcessor&)> act;
        // The servers whose connection is tested before the store is tried. Only the launch has an
        // entry; the other operations must fail on the store first.
        std::vector<std::string> tested;
    };
    const Row rows[] = {
        {"a launch",
         [](TestLoginProcessor& p) {
             EXPECT_EQ(p.startAuthentication(launch(), VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA), 0);
         },
         {"https://vux.example/VUX/services/R3"}},
        {"a change of the personal factor", [](TestLoginProcessor& p) { EXPECT_FALSE(p.changeLf()); }, {}},
        {"a new comfort factor", [](TestLoginProcessor& p) { EXPECT_FALSE(p.addComfortFactor()); }, {}},
        {"a one-time password", [](TestLoginProcessor& p) { EXPECT_FALSE(p.legacyOTP("vux.example").getAuthKey()); },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoginRig rig;
        const auto clock = std::make_shared<FakeClock>();
        // The wait for the store runs on this clock, and the sleeper advances it instead of
        // pausing, so the full wait passes without real time going by.
        Clock::ref.set(clock);
        VornCoreStore::sleeper.set(std::make_shared<AdvancingSleeper>(clock));
        FactorScript& script = rig.scriptFactors(RetCode::VORN_RC_OK);
        addIdentity(rig, "sp.example", "https://vux.example/R3");
        // The other program's hold of the same store.
        const auto other =
            rig.storage->tryLock(std::string("KELMAR-VORN.dat") + std::string(VornCoreStore::LOCK_SUFFIX));
        // The hold lasts as long as `other` lives, that is to the end of the loop body, and so
        // covers the operation below. Without it the operation would get the store and the row
        // would prove nothing.
        ASSERT_NE(other, nullptr);
        auto processor = rig.processor();
        row.act(*processor);
        EXPECT_EQ(rig.workflow->errors, std::vector<std::string>{"general " + T("store_in_use")});
        EXPECT_EQ(processor->tested, row.tested);
        EXPECT_TRUE(processor->sender->requests.empty());
        EXPECT_EQ(script.calls, 0);
        // Shows that the operation used up the whole wait before it gave up, and did not fail at
        // the first attempt.
        EXPECT_GE(clock->nowMillis(), VornCoreStore::LOCK_WAIT_MILLIS);
        // Both are static and would otherwise carry this row's clock into whatever runs next.
        VornCoreStore::sleeper.set(nullptr);
        Clock::ref.set(nullptr);
    }
}

// A launch whose server does not answer ends with the connection error at
// once, without waiting for (or keeping) the store another program has.
TEST(LoginProcessor, AnUnreachableServerWaitsForNoStore) {
    LoginRig rig;
    const auto clock = std::make_shared<FakeClock>();
    Clock::ref.set(clock);
    VornCoreStore::sleeper.set(std::make_shared<AdvancingSleeper>(clock));
    addIdentity(rig, "sp.example", "https://vux.example/R3");
    const auto other = rig.storage->tryLock(std::string("KELMAR-VORN.dat") + std::string(VornCoreStore::LOCK_SUFFIX));
    ASSERT_NE(other, nullptr);
    auto processor = rig.processor();
    // The same address that `launch` names, in its decoded form, because the connection test sees
    // the decoded URL.
    processor->down = {"https://vux.example/VUX/services/R3"};
    EXPECT_EQ(processor->startAuthentication(launch(), VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA), 0);
    EXPECT_EQ(rig.workflow->errors, std::vector<std::string>{"network " + T("connection_error")});
    // The fake clock moves only when something sleeps, so zero proves that the store was not
    // waited for. If the store were taken before the connection test, this would be at least the
    // lock wait and the error would be the one for a store in use.
    EXPECT_EQ(clock->nowMillis(), 0);
    EXPECT_TRUE(processor->sender->requests.empty());
    VornCoreStore::sleeper.set(nullptr);
    Clock::ref.set(nullptr);
}

// A lock file that cannot be one ends the request and the screens'
// operations before anything is sent, with the text that names it.
TEST(LoginProcessor, ALockFileThatCannotBeUsedEndsTheRequestWithItsText) {
    // Declared before the rig, so it is destroyed after it and the folder outlasts the storage
    // that works in it.
    test::TempDirectory dir;
    const std::string folder = dir.sub("store");
    LoginRig rig(std::make_shared<DirectoryStorage>(folder));
    addIdentity(rig, "sp.example", "https://vux.example/R3");
    const std::string lock = folder + "/KELMAR-VORN.dat.lock";
    // A directory in the place of the lock file makes locking impossible, however long one waits.
    // That is a different case from a lock held by another program and has its own text.
    std::filesystem::create_directory(lock);
    // Built with the production function, so the test checks that the right fault and path are
    // reported and does not repeat the wording.
    const std::string text = VornCoreStore::lockProblemText(*rig.res, {Storage::LockFault::Folder, lock});
    auto processor = rig.processor();
    EXPECT_EQ(processor->startAuthentication(launch(), VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA), 0);
    EXPECT_FALSE(processor->changeLf());
    // One error from the launch and one from the change, in this order; the first failure does not
    // silence the second.
    EXPECT_EQ(rig.workflow->errors, (std::vector<std::string>{"general " + text, "general " + text}));
    EXPECT_TRUE(processor->sender->requests.empty());
    // The obstacle must be left alone: the processor reports the path but does not remove or
    // replace what it finds there.
    EXPECT_TRUE(std::filesystem::is_directory(lock));
}

}  // namespace
}  // namespace vorn
