#pragma once

#include <atomic>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/run/VornCoreInput.h"
#include "../core/RecordingIOEnv.h"

#include "platform/run/SleepInterrupt.h"

namespace vorn::test {

// The user-workflow callbacks of an object test: the core's recording
// workflow, whose dialogs of consent and selection answer from the script and
// whose messages, SMS and displays the objects produce are recorded.
class RecordingWorkflow : public RecordingIOEnv {
public:
    struct Dialog {
        std::optional<std::string> spid;
        Text message;
        std::vector<std::string> choices;  // empty for a plain confirmation
    };
    struct Sms {
        Text phoneNumber;
        Text text;
        std::int32_t index;
    };

    // --- the script
    bool agrees = true;
    // The provider the user chooses; none cancels the selection.
    Text selection;
    VornReturnCode smsAnswer = VornReturnCode::VUX_RC_STN;

    // --- what was shown and sent
    std::vector<Dialog> dialogs;
    std::vector<Sms> sms;
    std::vector<std::string> deletedProviders;
    std::vector<std::string> shownProviders;
    // Pushed browser controls: "spid id value url".
    std::vector<std::string> browserControls;
    // Withdrawn servers' commands: "spid", with " last" when none of the server's stays.
    std::vector<std::string> withdrawnControls;

    static std::string spidText(const OptChars& spId) { return VornCoreChars::toUtf8(spId).value_or("(none)"); }

    bool confirmGenericTransaction(const OptChars& spId, const Text& message) override {
        dialogs.push_back({VornCoreChars::toUtf8(spId), message, {}});
        return agrees;
    }
    Text confirmGenericTransactionWithSelection(const OptChars& spId, const Text& message,
                                                const std::vector<std::string>& choices) override {
        dialogs.push_back({VornCoreChars::toUtf8(spId), message, choices});
        return selection;
    }
    VornReturnCode sendSms(const Text& phoneNumber, const Text& text, std::int32_t index) override {
        sms.push_back({phoneNumber, text, index});
        return smsAnswer;
    }
    // --- the local link
    // The story the user makes or enters; none gives up.
    OptBytes story;
    // The user recalled the link (answer of the recall question); another
    // thread may set it through `recallNow`, which also wakes the link's pauses
    // when `recallWakes` is set.
    std::atomic<bool> recall{false};
    bool recallWakes = false;
    SleepInterrupt recallWake;
    void recallNow() {
        recall = true;
        recallWake.raise();
    }
    SleepInterrupt* getRecallInterrupt() override { return recallWakes ? &recallWake : nullptr; }
    // The user confirms the link (answer of the confirmation dialog).
    bool confirmsLink = true;
    struct ReplicaDialog {
        VornCoreMessageCode code;
        OptBytes shown;
        OptBytes value;
    };
    std::vector<ReplicaDialog> replicaDialogs;
    std::vector<VornCoreInput> codes;
    std::int32_t localCommunicationsFinished = 0;
    std::vector<bool> recallSettings;
    std::int32_t storyQuestions = 0;

    void setRecallConfirmReplica(bool value) override { recallSettings.push_back(value); }
    bool confirmReplica(VornCoreMessageCode code, const OptBytes& shown, std::int32_t, const OptBytes& value) override {
        replicaDialogs.push_back({code, shown, value});
        if (code == VornCoreMessageCode::RECALL_LOCAL_LINK) {
            return recall;
        }
        return code == VornCoreMessageCode::CONFIRM_REPLICA ? confirmsLink : false;
    }
    OptBytes getFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override {
        ++storyQuestions;
        return story;
    }
    OptBytes createFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override {
        ++storyQuestions;
        return story;
    }
    // Each change of the working display's word that the code is entered on the other device.
    std::vector<bool> otherCodeWaits;
    void displayOtherCodeWait(bool waiting) override { otherCodeWaits.push_back(waiting); }
    void startLocalCommunication(const VornCoreInput& input) override { codes.push_back(input); }
    void finishLocalCommunication() override { ++localCommunicationsFinished; }

    void deleteDisplaySP(const OptChars& spId, std::int32_t /*index*/) override {
        deletedProviders.push_back(spidText(spId));
    }
    void showDisplay(const OptChars& spId, const Text& /*guiControl*/, std::int32_t /*index*/) override {
        shownProviders.push_back(spidText(spId));
    }
    void updateBrowserControl(const OptChars& spId, const Text& value, const Text& id, const Text& url,
                              std::int32_t /*index*/) override {
        browserControls.push_back(spidText(spId) + " " + id.value_or("") + " " + value.value_or("") + " " +
                                  url.value_or(""));
    }
    void browserControlsWithdrawn(const OptChars& spId, bool lastOfServer, std::int32_t /*index*/) override {
        withdrawnControls.push_back(spidText(spId) + (lastOfServer ? " last" : ""));
    }
};

}  // namespace vorn::test
