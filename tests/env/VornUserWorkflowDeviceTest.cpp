/*
 * Exercises the user workflow from both ends: what it learns from the device it runs on, and which
 * calls it makes on the web user interface. Most tests build a WorkflowRig, call its workflow and
 * compare the return value or the call record of the rig's fake interface, whose queued answers
 * stand in for the user. Device, Touch ID, Bluetooth and comfort device are process-wide
 * references, so a test installs its fake before using the workflow and sets the reference back to
 * null afterwards. Calls qualified with VornUserWorkflowHtml run that class's own answer instead
 * of the one the rig's workflow would choose.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/CoreTestSupport.h"
#include "EnvTestSupport.h"
#include "WorkflowFakes.h"
#include "core/records/VornCoreOffLineLoginData.h"
#include "core/records/VornCoreVornId.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "env/DeviceIdentification.h"
#include "env/DeviceInfo.h"
#include "foundation/text/Base64.h"
#include "platform/devices/DeviceManager.h"
#include "platform/interfaces/HeadlessBluetooth.h"
#include "platform/devices/HeadlessDeviceManager.h"
#include "platform/interfaces/ITouchId.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/devices/ScriptedComfortFactorDevice.h"
#include "platform/interfaces/ScriptedTouchId.h"

namespace vorn {
namespace {

using test::T;
using test::WorkflowRig;
using Tech = LocalFactorTechnology;

// Resets the process-wide device texts around a test.
class DeviceTextsScope {
public:
    // Resets on entry as well as on exit, so a test neither sees texts left by an earlier one nor
    // leaves its own behind, even when a fatal assertion ends it early.
    DeviceTextsScope() { reset(); }
    ~DeviceTextsScope() { reset(); }

private:
    static void reset() {
        DeviceIdentification::unsetAll();
        // Null rather than an empty string: a null build version drops out of the text altogether,
        // while an empty one still prints as "##buildversion=".
        DeviceIdentification::setBuildVersion(std::nullopt);
        DeviceIdentification::setBuildNumber(std::nullopt);
    }
};

// Gives the identifier and model fixed values, so that the digest and the type text derived from
// them can be written out as literals. Everything else stays as the headless device answers it.
class FixedDevice : public HeadlessDeviceManager {
public:
    std::string getUUID() override { return "abc"; }
    std::string getCurrentDeviceModel() override { return "Desk 1"; }
};

TEST(DeviceIdentification, TheTextWithAbsentParts) {
    DeviceTextsScope texts;
    DeviceIdentification before;
    // Absent parts behave in two ways: manufacturer, model, product and system print the word
    // null, while the two build parts are left out with their separators.
    EXPECT_EQ(before.stringValue(), "manufacturer=null##model=null##product=null##usb=no##os=null");
    DeviceIdentification::setiOS();
    // Set but empty, which has to stay distinguishable from not set: the key then appears with
    // nothing after the equals sign.
    DeviceIdentification::setBuildVersion(std::string(""));
    DeviceIdentification::setBuildNumber(std::string(""));
    // Made before the system was set: the text is computed when it is built.
    EXPECT_EQ(before.stringValue(),
              "manufacturer=null##model=null##product=null##usb=no##os=iOS##buildversion=##buildnumber=");
    auto device = DeviceIdentification::newInstance();
    // Manufacturer, model and product belong to the one instance, whereas system, build version
    // and build number are set on the class and so show up in instances that already exist.
    device.setManufacturer(std::string("Apple"));
    device.setModel(std::string("Desk 1"));
    device.setProduct(std::string("iOS"));
    DeviceIdentification::setBuildVersion(std::string("17.2"));
    DeviceIdentification::setBuildNumber(std::string("21C62"));
    EXPECT_EQ(device.serialize(),
              "manufacturer=Apple##model=Desk 1##product=iOS##usb=no##os=iOS##buildversion=17.2##buildnumber=21C62");
}

TEST(DeviceInfo, FixedWhenFound) {
    // The constructor is given no time. It takes the timestamp from the clock, which is held at
    // 777 here so that the value can be compared exactly.
    test::ClockScope clock(777);
    const DeviceInfo info(std::string("Headset"), Bytes{1, 2}, std::string("0102"), 3);
    EXPECT_EQ(info.getName(), "Headset");
    EXPECT_EQ(info.getUuid(), (Bytes{1, 2}));
    EXPECT_EQ(info.getUuidString(), "0102");
    EXPECT_EQ(info.getType(), 3);
    EXPECT_EQ(info.getTimestamp(), 777);
}

TEST(VornUserWorkflowDevice, WhoThisInstallationIs) {
    DeviceTextsScope texts;
    DeviceIdentification::setiOS();
    // Has to be installed before getVornId runs, because the type text takes its model, "Desk 1",
    // from this device.
    DeviceManager::ref.set(std::make_shared<FixedDevice>());
    WorkflowRig rig;
    rig.gui->prefs.appName = "My phone";
    // As a signed 32-bit number this is 0xFFFF0000. The negative value must come back from getRGB
    // unchanged, with the top byte intact.
    rig.gui->prefs.realColor = -65536;
    const auto id = rig.workflow->getVornId();
    // Released before the checks, since the fatal assertion below would leave the function and
    // keep the device installed for later tests. The id already holds its values by now.
    DeviceManager::ref.set(nullptr);
    EXPECT_EQ(id->getVornName(), "My phone");
    ASSERT_TRUE(id->getVornColor());
    EXPECT_EQ(id->getVornColor()->getRGB(), -65536);
    // Only the model comes from the fake device; manufacturer and product follow from the system
    // being iOS. No build parts appear because the scope reset them to null.
    EXPECT_EQ(id->getVornType(), "manufacturer=Apple##model=Desk 1##product=iOS##usb=no##os=iOS");
    EXPECT_EQ(rig.workflow->getVornTechnology(), VornTechnology::CN1);
    EXPECT_EQ(rig.workflow->getDefaultSecurity(), 2);
}

TEST(VornUserWorkflowDevice, TheHardwareIdentifierIsTheDigestOfTheDeviceIdentifier) {
    // Opened before any digest is made, so that the log searched at the end covers both ways of
    // making one.
    test::LogScope log;
    DeviceManager::ref.set(std::make_shared<FixedDevice>());
    WorkflowRig rig;
    // SHA-1("abc"), a published test vector.
    const Bytes expected{0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                         0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    EXPECT_EQ(rig.workflow->getHwIdentification(0), expected);
    DeviceManager::ref.set(nullptr);

    // The platform-neutral answer digests the disc's token identification.
    rig.disc->setTokenIdentification(test::bytesOf("abc"));
    // The qualified name bypasses the virtual call, so the device's override is not used. The
    // token identification holds the same three bytes as the device identifier, hence the same
    // expected digest.
    EXPECT_EQ(rig.workflow->VornUserWorkflowHtml::getHwIdentification(0), expected);
    // Without a token identification the result is null, not the digest of empty input, which
    // would look like a real identifier shared by all such installations.
    rig.disc->setTokenIdentification(std::nullopt);
    EXPECT_EQ(rig.workflow->VornUserWorkflowHtml::getHwIdentification(0), std::nullopt);
    // The digest must not be written to the log. Its first six hex digits are searched for in both
    // letter cases, because find distinguishes them.
    EXPECT_EQ(log.all().find("A9993E"), std::string::npos);
    EXPECT_EQ(log.all().find("a9993e"), std::string::npos);
}

TEST(VornUserWorkflowDevice, ComfortTechnologiesTheDeviceOffers) {
    // Differs from the headless Bluetooth only in claiming support, which is enough for the
    // technology to be offered.
    class Bluetooth : public HeadlessBluetooth {
    public:
        bool isSupported() override { return true; }
    };
    struct Case {
        const char* label;
        std::optional<ScriptedTouchId::Script> touch;  // none: no native side
        bool bluetooth;
        // Compared as a vector, so order counts: the biometric technology comes before Bluetooth.
        std::vector<Tech> offered;
    } cases[] = {
        {"nothing", std::nullopt, false, {}},
        {"Touch ID", ScriptedTouchId::Script{true, ITouchId::TOUCH_ID, 1, 0}, false,
         {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID}},
        {"Face ID and Bluetooth", ScriptedTouchId::Script{true, ITouchId::FACE_ID, 1, 0}, true,
         {Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE}},
        {"biometrics not supported", ScriptedTouchId::Script{false, ITouchId::TOUCH_ID, 1, 0}, true,
         {Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE}},
        {"an unknown biometry type", ScriptedTouchId::Script{true, 3, 1, 0}, false, {}},
    };
    for (const auto& c : cases) {
        // A row without a script leaves the reference null, which is a different case from a
        // native side that reports biometrics as unsupported. Both end up offering no biometric
        // technology.
        if (c.touch) {
            ITouchId::ref.set(std::make_shared<ScriptedTouchIdLookup>(*c.touch));
        }
        if (c.bluetooth) {
            IBluetooth::ref.set(std::make_shared<Bluetooth>());
        }
        WorkflowRig rig;
        // Bluetooth is decided independently of biometrics: in the unsupported row it is still
        // offered by itself. Biometry type 3 matches neither known type and yields nothing instead
        // of falling back to one of them.
        EXPECT_EQ(rig.workflow->getAvailableComfortFactorTechnology(9), c.offered) << c.label;
        // Cleared in every round, because the next row sets only what it needs and would otherwise
        // inherit this row's fakes. The check above is non-fatal, so this point is reached after a
        // mismatch too.
        ITouchId::ref.set(nullptr);
        IBluetooth::ref.set(nullptr);
    }
}

#ifdef VORN_TEST_HOOKS
TEST(VornUserWorkflowDevice, TheSimulatorPathOnlyWhenATestSelectsIt) {
    WorkflowRig rig;
    rig.workflow->setSimulator(true);
    // No Touch ID, Bluetooth or comfort device is installed here, so the full list can only come
    // from the simulator switch.
    EXPECT_EQ(rig.workflow->getAvailableComfortFactorTechnology(0),
              (std::vector<Tech>{Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID,
                                 Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG}));
    EXPECT_EQ(rig.workflow->modelName(), "Emulator");
    // The first dialog asks whether the check succeeded: answer 1 gives result 1 at once. After a
    // 0 the second answer decides, where 1 gives 0 (cancelled) and 0 gives -1 (failed).
    struct Case {
        std::deque<std::int32_t> answers;
        std::int32_t result;
    } cases[] = {{{1}, 1}, {{0, 1}, 0}, {{0, 0}, -1}};
    for (const auto& c : cases) {
        // The rig is shared by the rows, so the old calls must go first; otherwise front() would
        // return the first row's dialog every time.
        rig.gui->clear();
        rig.gui->answers = c.answers;
        EXPECT_EQ(rig.workflow->getLocalFactorFingerprintTouchId(std::string("r"), std::nullopt, std::nullopt),
                  c.result);
        // The confirming button says "Yes".
        EXPECT_EQ(rig.gui->calls().front(),
                  "verifyDialog(Apple touch id simulation|Verified finger or not?|Yes|No)");
    }
    // Switching back must restore the real lookup, which finds nothing on this rig.
    rig.workflow->setSimulator(false);
    EXPECT_TRUE(rig.workflow->getAvailableComfortFactorTechnology(0).empty());
}
#else
TEST(VornUserWorkflowDevice, TheSimulatorPathOnlyWhenATestSelectsIt) {
    // Keeps the test's name in the results as skipped, so a build without the hooks does not
    // silently lose it.
    GTEST_SKIP() << "the simulator path is built only with VORN_TEST_HOOKS";
}
#endif

TEST(VornUserWorkflowDevice, WhatTheApplicationWiresIn) {
    WorkflowRig rig;
    // Before any hooks are set the questions still have answers: not visible, no token, no icon.
    EXPECT_FALSE(rig.workflow->isBtDeviceVisible(0));
    EXPECT_EQ(rig.workflow->getPushToken(), std::nullopt);
    EXPECT_EQ(rig.workflow->getWarningIcon(), std::nullopt);
    // The stored help text is what the visibility hook receives as its argument, which askedWith
    // proves below.
    rig.storage->write("bt-help.dat", test::bytesOf("help"));
    std::optional<std::string> askedWith;
    auto resources = std::make_shared<MemoryResourceLoader>();
    resources->put("warning.png", "PNG");
    // The first hook writes to askedWith by reference, so it may run only while this test's locals
    // exist. The members are given by position and must keep the order of the DeviceHooks
    // declaration.
    rig.workflow->setDeviceHooks({[&](const VornUserWorkflow::Text& help) {
                                      askedWith = help;
                                      return true;
                                  },
                                  [] { return VornUserWorkflow::Text("push-1"); }, resources, nullptr});
    EXPECT_TRUE(rig.workflow->isBtDeviceVisible(0));
    EXPECT_EQ(askedWith, "help");
    EXPECT_EQ(rig.workflow->getPushToken(), "push-1");
    EXPECT_EQ(rig.workflow->getWarningIcon(), test::bytesOf("PNG"));
}

TEST(VornUserWorkflowDevice, AnInstalledComfortDeviceAnswersTheDeviceQuestions) {
    // Three verdicts are scripted but four checks are made below, so the last one shows what
    // happens when the script has run out.
    auto device = std::make_shared<ScriptedComfortFactorDevice>(ScriptedComfortFactorDevice::Script{
        {Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE},
        {ComfortFactorDevice::Verdict::PASSED, ComfortFactorDevice::Verdict::FAILED,
         ComfortFactorDevice::Verdict::CANCELLED},
        {},
        true});
    ComfortFactorDevice::ref.set(device);
    {
        // Lives in an inner block so that the workflow is gone before the comfort device is
        // uninstalled.
        WorkflowRig rig;
        // Bluetooth comes from the Bluetooth support, not from the comfort device.
        EXPECT_EQ(rig.workflow->getAvailableComfortFactorTechnology(0), std::vector<Tech>{Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID});
        std::vector<std::int32_t> results;
        for (int i = 0; i < 4; ++i) {
            results.push_back(rig.workflow->getLocalFactorFingerprintTouchId(std::string("why"), std::nullopt, std::nullopt));
        }
        // Passed maps to 1, failed to -1 and cancelled to 0. The fourth check finds no verdict
        // left and also counts as 0, so an exhausted script never passes.
        EXPECT_EQ(results, (std::vector<std::int32_t>{1, -1, 0, 0}));
        // The reason text reaches the device on every check, including the one without a verdict.
        EXPECT_EQ(device->reasons(), (std::vector<std::string>(4, "why")));
        EXPECT_TRUE(rig.workflow->isBtDeviceVisible(0));  // no hook of the application: the device answers
        // With a comfort device installed the checks need no dialog of the web interface.
        EXPECT_TRUE(rig.gui->calls().empty());
    }
    ComfortFactorDevice::ref.set(nullptr);

    WorkflowRig headless;  // nothing installed and no native side: nothing offered or checked
    EXPECT_TRUE(headless.workflow->getAvailableComfortFactorTechnology(0).empty());
    // A check that cannot be made returns 0, the same value as a cancelled one, so a caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(headless.workflow->getLocalFactorFingerprintTouchId(std::string("why"), std::nullopt, std::nullopt), 0);
    EXPECT_FALSE(headless.workflow->isBtDeviceVisible(0));
}

TEST(VornUserWorkflowDevice, ABiometricCheckWaitsForTheMainFormBeforeItAnswers) {
    auto device = std::make_shared<ScriptedComfortFactorDevice>(ScriptedComfortFactorDevice::Script{
        {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID},
        {ComfortFactorDevice::Verdict::FAILED, ComfortFactorDevice::Verdict::PASSED},
        {},
        false});
    ComfortFactorDevice::ref.set(device);
    {
        WorkflowRig rig;
        std::vector<std::size_t> checksWhenShown;
        VornUserWorkflowDevice::DeviceHooks hooks;
        // Notes how many prompts the device has had at the moment the hook runs. The device
        // records a reason for each prompt, so the size of that list serves as the counter.
        hooks.mainFormShown = [&] { checksWhenShown.push_back(device->reasons().size()); };
        rig.workflow->setDeviceHooks(std::move(hooks));
        // The first verdict is a failure on purpose: the wait for the main form applies to failed
        // checks as well as passed ones.
        EXPECT_EQ(rig.workflow->getLocalFactorFingerprintTouchId(std::string("a"), std::nullopt, std::nullopt), -1);
        EXPECT_EQ(rig.workflow->getLocalFactorFingerprintTouchId(std::string("b"), std::nullopt, std::nullopt), 1);
        // Once per check, after the prompt was answered.
        EXPECT_EQ(checksWhenShown, (std::vector<std::size_t>{1, 2}));
    }
    ComfortFactorDevice::ref.set(nullptr);
}

// --- the HTML workflow's mapping onto the web user interface

TEST(VornUserWorkflowHtml, EachGuiOperationIsOneCall) {
    // One row per operation. Strings are wrapped in std::string and bytes in OptBytes because
    // several operations are overloaded: guiPrepareConfirmation with bytes shows a non-blocking
    // icon dialog, with a second string a blocking one that puts the heading first.
    struct Case {
        const char* label;
        std::function<void(VornUserWorkflowHtml&)> call;
        // The complete record in order, so an extra, missing or swapped call fails the row.
        // Setting a message, for example, must update the status before it refreshes the
        // resources. Bytes are recorded in Base64: the single byte 1 becomes "AQ==".
        std::vector<std::string> calls;
    } cases[] = {
        {"emergency warning", [](VornUserWorkflowHtml& w) { w.guiDisplayEmergencyWarning(std::string("m")); },
         {"displayWarning(" + T("warning") + "|m|null)"}},
        {"general error", [](VornUserWorkflowHtml& w) { w.guiSetupDisplayGeneralError(std::string("m")); },
         {"displayWarning(" + T("error") + "|m|null)"}},
        {"network error is the general one", [](VornUserWorkflowHtml& w) { w.guiSetupDisplayNetworkError(std::string("m")); },
         {"displayWarning(" + T("error") + "|m|null)"}},
        {"unknown provider", [](VornUserWorkflowHtml& w) { w.guiDisplayUSP(); },
         {"displayWarning(" + T("error") + "|" + T("message_usp") + "|null)"}},
        {"static message", [](VornUserWorkflowHtml& w) { w.guiDisplayStaticMessage(std::string("t"), std::string("g")); },
         {"displayNonBlockingDialog(t|g)"}},
        {"error", [](VornUserWorkflowHtml& w) { w.guiDisplayError(std::string("e")); }, {"errorBlockingDialog(e)"}},
        {"message", [](VornUserWorkflowHtml& w) { w.guiDisplayMessage(std::string("t"), std::string("d")); },
         {"setMainStatus(t|d)", "refreshResources()"}},
        {"message, second text unused",
         [](VornUserWorkflowHtml& w) { w.guiDisplayMessage(std::string("t"), std::string("x"), std::string("d")); },
         {"setMainStatus(t|d)", "refreshResources()"}},
        {"finished", [](VornUserWorkflowHtml& w) { w.guiAuthenticationFinished(false, std::string("https://r")); },
         {"setMainStatus(" + T("error") + "|https://r)", "authenticationFinished(https://r)"}},
        {"icon confirmation, non-blocking", [](VornUserWorkflowHtml& w) { w.guiPrepareConfirmation(std::string("t"), OptBytes(Bytes{1})); },
         {"displayIconConfirmationNonBlocking(t|b64:AQ==)"}},
        {"code confirmation, blocking",
         [](VornUserWorkflowHtml& w) { w.guiPrepareConfirmation(std::string("1234"), std::string("heading")); },
         {"displayIconBlockingDialog(heading|1234)"}},
        {"hide confirmation", [](VornUserWorkflowHtml& w) { w.guiHideConfirmation(); }, {"hideDialog()"}},
        {"hide waiting dialog", [](VornUserWorkflowHtml& w) { w.guiHideCancelReplicaDialog(); }, {"cleanup()"}},
        {"QR caption unused",
         [](VornUserWorkflowHtml& w) { w.guiDisplayQRCode(std::string("q"), std::string("caption"), [] {}); },
         {"displayQRCode(q)"}},
        {"hide QR", [](VornUserWorkflowHtml& w) { w.guiHideQRCode(); }, {"hideQRCode()"}},
        {"replica story", [](VornUserWorkflowHtml& w) { w.guiGetReplicaStory(2, 2, std::vector<OptBytes>(4)); },
         {"getReplicaStory(2|2|4)"}},
        {"new replica story", [](VornUserWorkflowHtml& w) { w.guiCreateReplicaStory(2, 2, std::vector<OptBytes>(4)); },
         {"createReplicaStory(2|2|4)"}},
        {"replica use", [](VornUserWorkflowHtml& w) { w.guiSignalReplicaUse(VornCoreMessageCode::CONFIRM_REPLICA); },
         {"signalReplicaUse(CONFIRM_REPLICA)"}},
        {"replica cancelled", [](VornUserWorkflowHtml& w) { w.guiCancelReplicaUse(); }, {"cancelReplicaUse()"}},
        {"replica finished", [](VornUserWorkflowHtml& w) { w.guiSignalReplicaFinish(); }, {"signalReplicaFinish()"}},
        {"wipe", [](VornUserWorkflowHtml& w) { w.wipe(); }, {"wipe()"}},
        {"login message",
         [](VornUserWorkflowHtml& w) { w.displayLocalLoginMessage(std::string("user"), std::string("pass")); },
         {"displayOneTimePassword(" + T("otp_login") + "|user|pass)"}},
        {"browser control without its id",
         [](VornUserWorkflowHtml& w) {
             // Of these arguments the third, "id", is the one that must not appear in the recorded
             // call.
             w.updateBrowserControl(VornCoreChars::fromUtf8("sp"), std::string("v"), std::string("id"),
                                    std::string("https://u"), 0);
         },
         {"updateBrowserControl(sp|v|https://u)"}},
        {"home server", [](VornUserWorkflowHtml& w) { w.enforceHomeVux(VornCoreChars::fromUtf8("sp"), std::string("https://h"), 0); },
         {"enforceHomeVux(sp|https://h)"}},
        {"Bluetooth with a help text",
         [](VornUserWorkflowHtml& w) { w.getLocalFactorBt(std::string("h"), std::string("t"), std::string("x"), std::string("n")); },
         {"htmlBluetoothConfirm(h|t|x|n)"}},
        {"Bluetooth without one",
         [](VornUserWorkflowHtml& w) { w.getLocalFactorBt(std::nullopt, std::string("t"), std::string("x"), std::string("n")); },
         {"htmlBluetoothSelector()"}},
    };
    for (const auto& c : cases) {
        // A new rig per row keeps the record free of calls from earlier rows.
        WorkflowRig rig;
        c.call(*rig.workflow);
        EXPECT_EQ(rig.gui->calls(), c.calls) << c.label;
    }
}

TEST(VornUserWorkflowHtml, AnswersOfTheDialogs) {
    WorkflowRig rig;
    // Used up from the front, one per dialog. Only 1 counts as yes: 1 gives true, while 0 and 2
    // both give false. The last two, 5 and 6, go to the calls that return the raw number.
    rig.gui->answers = {1, 0, 2, 5, 6};
    EXPECT_TRUE(rig.workflow->guiVerifyAction(std::string("t"), std::string("h")));
    EXPECT_FALSE(rig.workflow->guiVerifyAction(std::string("t"), std::string("h")));
    EXPECT_FALSE(rig.workflow->guiVerifyAction(std::string("t"), std::string("h")));
    EXPECT_EQ(rig.workflow->guiVerifyDialog(std::string("t"), OptBytes()), 5);
    EXPECT_EQ(rig.workflow->guiVerifyAction(std::string("m"), std::string("t"), std::string("y"), std::string("n")), 6);
    // All five queued answers are spent by now, so this true does not come from one of them.
    EXPECT_TRUE(rig.workflow->guiShowCancelReplicaDialog(std::string("t"), OptBytes()));
    EXPECT_EQ(rig.workflow->sendSms(std::nullopt, std::nullopt, 0), VornReturnCode::VUX_RC_STN);
    // The base answers are null or empty. The device workflow replaces them, for instance with CN1
    // as technology and 2 as default security.
    EXPECT_EQ(rig.workflow->VornUserWorkflowHtml::getVornTechnology(), std::nullopt);
    EXPECT_EQ(rig.workflow->VornUserWorkflowHtml::getDefaultSecurity(), std::nullopt);
    EXPECT_TRUE(rig.workflow->VornUserWorkflowHtml::getAvailableComfortFactorTechnology(0).empty());
}

TEST(VornUserWorkflowHtml, ServerMarkupReachesADialogOnlyThroughTheTagFilter) {
    WorkflowRig rig;
    rig.gui->answers = {1};
    // Mixes plain tags, an existing entity, a script, a link and a tag with an attribute. Bare b,
    // br and closing p tags come through as markup; the script, the link and the p with onclick
    // turn into visible text. The entity &amp; is kept and not escaped a second time.
    const std::string server =
        "<b>Pay</b> 10 &amp; more<br><script>location='vorndirective://vorndirective?button=1'</script>"
        "<a href='vorndirective://x'>ok</a><p onclick='x'>p</p>";
    // The first argument does not reach the dialog; the result is true because the queued answer
    // is 1.
    EXPECT_TRUE(rig.workflow->confirmGenericTransaction(VornCoreChars::fromUtf8("ignored"), server));
    rig.workflow->showGenericMessage(server);
    const std::string filtered =
        "<b>Pay</b> 10 &amp; more<br>&lt;script&gt;location=&#39;vorndirective://vorndirective?button=1&#39;&lt;/"
        "script&gt;&lt;a href=&#39;vorndirective://x&#39;&gt;ok&lt;/a&gt;&lt;p onclick=&#39;x&#39;&gt;p</p>";
    // Both routes, the confirmation and the plain message, must show the identical filtered text.
    EXPECT_EQ(rig.gui->calls(), (std::vector<std::string>{"verifyHtmlDialog(" + filtered + ")",
                                                          "displayBlockingHtmlDialog(" + filtered + ")"}));
}

TEST(VornUserWorkflowHtml, OffLineLoginData) {
    // Each row fills in some of the three values. Two kinds of login data make a dialog with a
    // mode button, while a user number alone or nothing at all makes a plain warning.
    struct Case {
        const char* label;
        std::optional<std::string> user;
        std::optional<std::string> pass;
        std::optional<std::string> word;
        // Answer 0 switches the mode and 1 closes. With 0, 0, 1 the dialog shows the word, then
        // the numbers, then the word again, which makes three calls.
        std::deque<std::int32_t> answers;
        std::vector<std::string> calls;
    } cases[] = {
        {"word and numbers: mode switches, ok ends", "1", "2", "w", {0, 0, 1},
         {"verifyDialog(" + T("offline_label_loginword") + " w|Offline|" + T("ok") + "|" + T("mode") + ")",
          "verifyDialog(" + T("offline_label_login") + " 1\n" + T("offline_label_password") + " 2|Offline|" + T("ok") +
              "|" + T("mode") + ")",
          "verifyDialog(" + T("offline_label_loginword") + " w|Offline|" + T("ok") + "|" + T("mode") + ")"}},
        {"a user number alone", "1", std::nullopt, std::nullopt, {},
         {"displayWarning(Offline|" + T("offline_label_login") + " 1\n|null)"}},
        {"nothing at all", std::nullopt, std::nullopt, std::nullopt, {}, {"displayWarning(Offline||null)"}},
    };
    for (const auto& c : cases) {
        WorkflowRig rig;
        rig.gui->answers = c.answers;
        auto data = std::make_shared<VornCoreOffLineLoginData>();
        data->setUserNumber(c.user);
        data->setPassNumber(c.pass);
        data->setLoginWord(c.word);
        rig.workflow->displayOffLineAuthData(data);
        EXPECT_EQ(rig.gui->calls(), c.calls) << c.label;
    }
    WorkflowRig rig;
    // Null data is accepted and shows nothing, unlike an empty data object, which still produces a
    // warning with an empty body.
    rig.workflow->displayOffLineAuthData(nullptr);
    EXPECT_TRUE(rig.gui->calls().empty());
}

TEST(VornUserWorkflowHtml, AnOffLineTemplateFilledFromItsValues) {
    WorkflowRig rig;
    rig.gui->answers = {1};
    // Each value is enclosed in braces and fills the placeholder with its position: "10" goes to
    // {0} and "EUR" to {1}, giving "Pay 10 EUR?". The first argument does not appear in the
    // dialog.
    EXPECT_TRUE(rig.workflow->confirmGenericOffLineTransaction(std::string("x"), std::string("{10}{EUR}"),
                                                               std::string("Pay {0} {1}?")));
    EXPECT_EQ(rig.gui->calls(), std::vector<std::string>{"verifyDialog(Pay 10 EUR?|)"});
    rig.workflow->setWebGui(nullptr);
    // With neither an interface nor any texts the call must still return, and the transaction
    // counts as not confirmed.
    EXPECT_FALSE(rig.workflow->confirmGenericOffLineTransaction(std::nullopt, std::nullopt, std::nullopt));
}

TEST(VornUserWorkflowHtml, TheBluetoothHelperDigest) {
    // printf '' | openssl dgst -sha256 -binary | base64
    EXPECT_EQ(VornUserWorkflowHtml::doHexDigest(Bytes{}), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    // Null stays null, whereas empty input has a digest of its own. Despite the method's name the
    // digest is in Base64: 32 bytes make 44 characters, the last one padding.
    EXPECT_EQ(VornUserWorkflowHtml::doHexDigest(std::nullopt), std::nullopt);
    const test::TestLocalProfile profile;
    // The general form takes the profile as an argument and has to agree with the one above.
    EXPECT_EQ(VornUserWorkflow::doHexDigest(Bytes{}, profile), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
}

}  // namespace
}  // namespace vorn
